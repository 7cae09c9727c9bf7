#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Navigation;
class Pages;
class QAction;
class QComboBox;
class QMenu;
class QWidget;

// URL groups: files in the Groups folder that list the locations of a set
// of pages, saved from the open pages and opened again as new pages.
class UrlGroups : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QWidget *window = nullptr;
        QComboBox *addressBox = nullptr;
        // "Groups": four fixed items (hidden "Organize Groups...", "Save
        // Windows As Group...", "Add to Group", a separator), then one per group.
        QMenu *groupsMenu = nullptr;
        QMenu *addToGroupMenu = nullptr;
    };
    static constexpr int kFixedItems = 4;

    UrlGroups(const Controls &controls, Pages &pages, Navigation &navigation, QObject *parent = nullptr);

    // The Groups folder beside the program.
    static QString groupsFolder();
    // Whether a file's extension names a group file (".cgp", ".ugp" or ".txp", any case).
    static bool isGroupFile(const QString &fileName);
    static const QString kSaveFilter;

    // The file the last "Save Windows As Group..." chose; Save All writes it again.
    QString CurrentGroupFile;

    // "Save Windows As Group...": asks for a file in the Groups folder and saves every page to it.
    void SaveWindowsAsGroup();
    // Writes every page's location to CurrentGroupFile; throws GroupFile::Error
    // ("Error saving group ...") when it cannot.
    void SaveGroup();
    // One new page per entry of the file, the last one active; throws the
    // first address that could not be opened once every entry has its page.
    void OpenGroup(const QString &fileName);
    // Appends every page's location to an existing group file.
    void AddPagesToGroup(const QString &fileName);
    // The group items of the Groups menu and of "Add to Group", from the folder.
    void BuildGroupsMenu();

    // Larger groups open only after the user says so.
    static constexpr int kPagesWithoutAsking = 50;

private:
    QStringList pageLocations() const;
    // The group's lines; none, after telling the user, when it cannot be read.
    std::optional<QStringList> readGroup(const QString &fileName) const;
    void addGroupItem(QMenu *menu, const QString &caption, const QString &fileName, bool open);

    Controls m_controls;
    Pages &m_pages;
    Navigation &m_navigation;
};
