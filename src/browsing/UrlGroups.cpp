/*
 * Keeps groups of page addresses in files. It writes the open pages' locations to a group file,
 * appends them to one, or opens each entry of one as a new page. It also lists the group files of
 * a folder beside the program in two menus. BuildGroupsMenu rebuilds both menus, and each item
 * carries its file's path and calls OpenGroup or AddPagesToGroup. Reading and writing go through
 * GroupFile, whose errors are either shown at once or thrown again behind a leading message. The
 * save dialog sets CurrentGroupFile, and SaveGroup writes to it.
 */
#include "UrlGroups.h"

#include "Navigation.h"
#include "Pages.h"
#include "host/BrowserHost.h"
#include "platform/AppFolders.h"
#include "platform/GroupFile.h"
#include "platform/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <exception>

const QString UrlGroups::kSaveFilter = QStringLiteral("URL Groups (*.cgp);;All Files (*)");

namespace {
const QString kOpenError = QStringLiteral("Error opening group");
const QString kSaveError = QStringLiteral("Error saving group");

QString withReason(const QString &message, const GroupFile::Error &error)
{
    // The GroupFile error's own text goes on a line of its own under the message, as "Error saving
    // group", a line break, then the reason.
    return message + QStringLiteral("\n") + QString::fromStdString(error.what());
}
} // namespace

UrlGroups::UrlGroups(const Controls &controls, Pages &pages, Navigation &navigation, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_pages(pages)
    , m_navigation(navigation)
{
}

QString UrlGroups::groupsFolder()
{
    return AppFolders::besideProgram(QStringLiteral("Groups"));
}

bool UrlGroups::isGroupFile(const QString &fileName)
{
    // Only the suffix counts, in any case: "Work.CGP" and "a.ugp" are group files, while a bare
    // "cgp" has an empty suffix and is not.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char *groupSuffix : {"cgp", "ugp", "txp"})
        if (suffix.compare(QLatin1String(groupSuffix), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList UrlGroups::pageLocations() const
{
    QStringList locations;
    // One location per open page, in the order PageAt gives them, read from each page's engine.
    for (int i = 0; i < m_pages.PageCount(); ++i)
        locations << m_pages.PageAt(i)->Engine->LocationURL();
    return locations;
}

void UrlGroups::SaveWindowsAsGroup()
{
    const QString folder = groupsFolder();
    // Made first so the dialog starts in the folder even before any group was ever saved there.
    QDir().mkpath(folder);
    QFileDialog dialog(m_controls.window, tr("Save Windows As Group"), folder, kSaveFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Without it a group saved as "Work" would never be listed.
    dialog.setDefaultSuffix(QStringLiteral("cgp"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The chosen name is stored before SaveGroup, which writes to CurrentGroupFile. The menus are
    // rebuilt after it so the new file is listed, but not if SaveGroup throws.
    CurrentGroupFile = dialog.selectedFiles().constFirst();
    SaveGroup();
    BuildGroupsMenu();
}

void UrlGroups::SaveGroup()
{
    try {
        GroupFile::writeLines(CurrentGroupFile, GroupFile::linesFor(pageLocations()));
    } catch (const GroupFile::Error &error) {
        // Thrown again behind "Error saving group" for the caller to show, unlike AddPagesToGroup,
        // which shows its write error itself.
        throw GroupFile::Error(withReason(kSaveError, error));
    }
}

std::optional<QStringList> UrlGroups::readGroup(const QString &fileName) const
{
    try {
        return GroupFile::readLines(fileName);
    } catch (const GroupFile::Error &error) {
        // A read error is shown here and becomes nullopt, so both callers simply return without a
        // second message.
        Messages::error(m_controls.window, withReason(kOpenError, error));
        return std::nullopt;
    }
}

void UrlGroups::OpenGroup(const QString &fileName)
{
    const std::optional<QStringList> lines = readGroup(fileName);
    if (!lines)
        return;
    // Every entry is a page: a group file from elsewhere could ask for
    // thousands of them.
    const QStringList entries = GroupFile::entries(*lines);
    // Only more entries than kPagesWithoutAsking are asked about; a refusal opens none of them.
    if (entries.size() > kPagesWithoutAsking &&
        !Messages::ask(m_controls.window, tr("The group \"%1\" opens %2 pages. Open them all?")
                                              .arg(QFileInfo(fileName).completeBaseName())
                                              .arg(entries.size())))
        return;
    // One address that cannot be opened does not keep the rest of the group
    // from opening; the first failure is told when all are open.
    std::exception_ptr firstFailure;
    for (const QString &location : entries) {
        // The new page comes first and its address box is filled after it, so that GoToAddress
        // takes this entry's address.
        m_pages.NewPage();
        m_controls.addressBox->setEditText(location);
        try {
            m_navigation.GoToAddress();
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

void UrlGroups::AddPagesToGroup(const QString &fileName)
{
    const std::optional<QStringList> read = readGroup(fileName);
    if (!read)
        return;
    // The file's lines are kept as read, and this window's locations follow them; then the whole
    // file is written again.
    const QStringList lines = *read + GroupFile::linesFor(pageLocations());
    try {
        GroupFile::writeLines(fileName, lines);
    } catch (const GroupFile::Error &error) {
        Messages::error(m_controls.window, withReason(kSaveError, error));
    }
}

void UrlGroups::BuildGroupsMenu()
{
    QMenu *groups = m_controls.groupsMenu;
    const QList<QAction *> items = groups->actions();
    // Deleted from the end down to index kFixedItems, so the first kFixedItems actions stay and
    // only earlier listed groups go.
    for (qsizetype i = items.size() - 1; i >= kFixedItems; --i)
        delete items.at(i);
    m_controls.addToGroupMenu->clear();

    // In the order the file system lists them.
    QDirIterator it(groupsFolder(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // Only ".cgp" files are listed, in any case, though isGroupFile also takes "ugp" and
        // "txp".
        if (file.suffix().compare(QLatin1String("cgp"), Qt::CaseInsensitive) != 0)
            continue;
        const QString caption = file.completeBaseName();
        // Each group appears twice: in the groups menu it opens the group, and in the add-to menu
        // it appends the open pages to it.
        addGroupItem(groups, caption, file.absoluteFilePath(), true);
        addGroupItem(m_controls.addToGroupMenu, caption, file.absoluteFilePath(), false);
    }
}

void UrlGroups::addGroupItem(QMenu *menu, const QString &caption, const QString &fileName, bool open)
{
    // The file itself rides in the item: "play.CGP" is opened as it is named,
    // and an "&" in a name is shown, not taken for a hot key.
    QAction *item = menu->addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setData(fileName);
    connect(item, &QAction::triggered, this, Messages::guarded(m_controls.window, [this, fileName, open] {
                if (open)
                    OpenGroup(fileName);
                else
                    AddPagesToGroup(fileName);
            }));
}
