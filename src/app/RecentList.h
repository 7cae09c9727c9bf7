#pragma once

#include <QObject>
#include <QStringList>

#include <array>

class QAction;
class QMenu;

// The ten most recently opened files and addresses, slot 0 the newest, shown
// in two menus that always change together: "File" > "Recent" with the full
// entry, and the "Open" button's drop-down with the file name only (or the
// full entry for an address).
class RecentList : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSlots = 10;

    RecentList(QMenu *fileRecent, QMenu *openDropDown, QObject *parent = nullptr);

    // Puts entry at the top; an empty entry is not added.
    void AddRecent(const QString &entry);
    // The entry of a slot, exactly as it was added; empty for an unused slot.
    QString entry(int slot) const;
    bool isShown(int slot) const;
    // Sets a slot as the settings file restores it.
    void setEntry(int slot, const QString &entry);

    QAction *fileMenuItem(int slot) const { return m_fileItems[size_t(slot)]; }
    QAction *dropDownItem(int slot) const { return m_dropDownItems[size_t(slot)]; }

    // The text the drop-down shows for an entry.
    static QString shortCaption(const QString &entry);

signals:
    void entryChosen(const QString &entry);

private:
    void show(int slot, const QString &entry);

    std::array<QAction *, kSlots> m_fileItems{};
    std::array<QAction *, kSlots> m_dropDownItems{};
};
