/*
 * Keeps ten slots in two menus, one QAction per slot in each, created hidden; a slot's entry lives
 * in the "File" menu action's data, which entry() and isShown() read. AddRecent shifts entries
 * down one slot to free slot 0, stopping where the entry already was, so an entry is lifted rather
 * than listed twice.
 */
#include "RecentList.h"

#include "MenuText.h"

#include <QAction>
#include <QMenu>

RecentList::RecentList(QMenu *fileRecent, QMenu *openDropDown, QObject *parent)
    : QObject(parent)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        for (auto [menu, items] : {std::pair{fileRecent, &m_fileItems}, std::pair{openDropDown, &m_dropDownItems}}) {
            QAction *item = menu->addAction(QStringLiteral(" "));
            item->setVisible(false);
            // The slot is captured, not the entry, so the item stays right as entries shift.
            connect(item, &QAction::triggered, this, [this, slot] { emit entryChosen(entry(slot)); });
            (*items)[size_t(slot)] = item;
        }
    }
}

QString RecentList::shortCaption(const QString &entry)
{
    if (entry.contains(QLatin1String("://")))
        return entry;
    // "/home/a/b.txt" gives "b.txt" and "C:notes.txt" gives "notes.txt"; with neither separator
    // the cut is -1 and the whole entry is kept.
    const qsizetype cut = std::max(entry.lastIndexOf(QLatin1Char('/')), entry.lastIndexOf(QLatin1Char(':')));
    return entry.mid(cut + 1);
}

QString RecentList::entry(int slot) const
{
    return m_fileItems[size_t(slot)]->data().toString();
}

bool RecentList::isShown(int slot) const
{
    return m_fileItems[size_t(slot)]->isVisible();
}

void RecentList::show(int slot, const QString &entry)
{
    m_fileItems[size_t(slot)]->setData(entry);
    m_fileItems[size_t(slot)]->setText(menuCaption(entry));
    m_dropDownItems[size_t(slot)]->setData(entry);
    m_dropDownItems[size_t(slot)]->setText(menuCaption(shortCaption(entry)));
}

void RecentList::setEntry(int slot, const QString &entry)
{
    show(slot, entry);
    m_fileItems[size_t(slot)]->setVisible(true);
    m_dropDownItems[size_t(slot)]->setVisible(true);
}

void RecentList::AddRecent(const QString &entry)
{
    // Nothing to open again: a page without a location, saved, gives one.
    if (entry.isEmpty())
        return;
    // Not found, the shift starts at slot 9 and its entry drops out; found at slot 3, slots 0 to 2
    // move to 1 to 3 and slots 4 to 9 stay.
    int top = kSlots - 1;
    for (int i = 0; i < kSlots; ++i) {
        if (isShown(i) && this->entry(i) == entry) {
            top = i;
            break;
        }
    }
    for (int k = top; k >= 1; --k) {
        show(k, this->entry(k - 1));
        // Visibility moves down with the entry, so a hidden slot stays hidden one lower.
        const bool shown = isShown(k - 1);
        m_fileItems[size_t(k)]->setVisible(shown);
        m_dropDownItems[size_t(k)]->setVisible(shown);
    }
    setEntry(0, entry);
}
