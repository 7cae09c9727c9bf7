/*
 * Turns the Open, Save and recent-list commands into work on the shared PageList and RecentList.
 * Addresses and files go through OpenAddress, which either selects a tab already showing the
 * target or loads it into the active page or a new one. URL group files are not opened here: they
 * are handed on through openGroupRequested. Saving goes through SavePageAs, which asks for a path
 * and a format and leaves the writing to the page's engine, whose PageSaved signal reaches
 * reportSave. The Open dialog's last folder is kept in m_openDialogFolder, and OpenRecent sets it
 * too, so the next dialog starts there.
 */
#include "FileCommands.h"

#include "widgets/AddFavoriteDialog.h"

#include "PageList.h"
#include "RecentList.h"
#include "browsing/UrlGroups.h"
#include "host/BrowserHost.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// Three filters separated by ";;". The second must read exactly as kUrlGroupsFilter below, because
// Open compares the chosen filter string against it.
const QString FileCommands::kOpenFilter =
    QStringLiteral("Web Pages (*.htm *.html *.mht *.txt);;URL Groups (*.cgp *.ugp *.txp);;All Files (*)");

namespace {
// Groups are saved as ".cgp"; ".ugp" and ".txp" are read the same way.
const QString kUrlGroupsFilter = QStringLiteral("URL Groups (*.cgp *.ugp *.txp)");
} // namespace

FileCommands::FileCommands(PageList &pages, RecentList &recent, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
    , m_recent(recent)
    , m_window(window)
{
}

bool FileCommands::OpenAddress(const QString &text)
{
    QString target = text;
    // Text without "://" is taken as a local path. A relative name is made absolute against the
    // working folder, so "notes.txt" becomes that folder's notes.txt and can be compared with page
    // locations.
    if (!target.contains(QLatin1String("://"))) {
        target = QFileInfo(target).absoluteFilePath();
        // A missing file stops here with a message and a false result. Addresses that carry a
        // scheme are never checked.
        if (!QFileInfo::exists(target)) {
            Messages::show(m_window, target + QStringLiteral(" not found"));
            return false;
        }
    }
    // This is an exact string comparison. A page already showing the same location is brought
    // forward instead of a second copy being loaded.
    for (int i = 0; i < m_pages.PageCount(); ++i) {
        if (m_pages.PageLocation(i) == target) {
            m_pages.SelectTab(i);
            m_pages.ActivatePage();
            return true;
        }
    }
    TBrowserHost *active = m_pages.ActiveEngine();
    const QString location = active->LocationURL().trimmed();
    // The active page is reused only when its location is empty or about:blank and it is not busy.
    // Otherwise a new page is made, and ActiveEngine is read again below because NewPage changes
    // which engine is active.
    if ((!location.isEmpty() && location != QLatin1String("about:blank")) || active->Busy())
        m_pages.NewPage();
    m_pages.ActiveEngine()->Navigate(target);
    // The recent list is given the location as PageList stores it, read back, not the raw
    // argument.
    m_pages.SetActivePageLocation(target);
    m_recent.AddRecent(m_pages.ActivePageLocation());
    m_pages.RebuildTabs();
    m_pages.UpdateCaption();
    return true;
}

void FileCommands::Open()
{
    // Starts in the folder that the last Open or recent entry used; it is empty on first use.
    QFileDialog dialog(m_window, tr("Open"), m_openDialogFolder, kOpenFilter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling, or accepting with nothing picked, changes nothing, not even the remembered
    // folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_openDialogFolder = dialog.directory().absolutePath();
    const QStringList files = dialog.selectedFiles();
    // With the group filter chosen, only the first selected file is opened, and it is opened as a
    // group.
    if (dialog.selectedNameFilter() == kUrlGroupsFilter) {
        emit openGroupRequested(files.constFirst());
        return;
    }
    // Under any other filter, each file is sorted by UrlGroups::isGroupFile, so a mixed selection
    // opens groups and pages side by side. OpenAddress's result is not used here.
    for (const QString &file : files) {
        if (UrlGroups::isGroupFile(file))
            emit openGroupRequested(file);
        else
            OpenAddress(file);
    }
}

void FileCommands::OpenRecent(const QString &entry)
{
    // Remembers the entry's folder before opening it, so the next Open dialog starts beside the
    // entry even if opening fails.
    m_openDialogFolder = QFileInfo(entry).path();
    if (UrlGroups::isGroupFile(entry))
        emit openGroupRequested(entry);
    else
        OpenAddress(entry);
}

void FileCommands::Save()
{
    if (m_pages.ActivePageLocation().isEmpty())
        SavePageAs(m_pages.ActiveTabIndex());
}

void FileCommands::SavePageAs(int index)
{
    TBrowserHost *engine = m_pages.PageEngine(index);
    // A file name cut to fit, with room for its extension.
    const QString suggested = engine->LocationName().trimmed().isEmpty()
                                  ? QStringLiteral("page")
                                  : AddFavoriteDialog::fileNameFor(engine->LocationName());
    const QString complete = tr("Web Page, complete (*.html *.htm)");
    const QString archive = tr("Web Archive, single file (*.mhtml *.mht)");
    // The suggestion sits in the home folder with ".html" added, for example "page.html" when the
    // page has no name.
    QFileDialog dialog(m_window, tr("Save As"), QDir::home().filePath(suggested + QStringLiteral(".html")),
                       complete + QStringLiteral(";;") + archive);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().constFirst();
        // The archive format is used when that filter was picked, or when the path's own extension
        // names an archive. So "x.mht" typed under the complete filter still saves as a single
        // file.
        const bool single = dialog.selectedNameFilter() == archive ||
                            TWebBrowser::pageFormatFor(path) == TWebBrowser::PageFormat::Archive;
        // UniqueConnection stops repeated saves of the same engine from connecting reportSave more
        // than once, which would show each failure several times.
        connect(engine, &TWebBrowser::PageSaved, this, &FileCommands::reportSave, Qt::UniqueConnection);
        engine->SavePageAs(path, single ? TWebBrowser::PageFormat::Archive : TWebBrowser::PageFormat::Complete);
    }
    m_recent.AddRecent(m_pages.PageLocation(index));
    m_pages.RebuildTabs();
    m_pages.UpdateCaption();
}

void FileCommands::reportSave(TWebBrowser *, const QString &path, bool ok, const QString &reason)
{
    // Only failures are reported; a successful save stays silent.
    if (!ok)
        Messages::error(m_window, tr("The page could not be saved as %1: %2").arg(path, reason));
}

void FileCommands::SaveAll()
{
    // Each tab is selected in turn because Save works on the active page. The tab the user was on
    // is selected again once the loop ends.
    const int active = m_pages.ActiveTabIndex();
    for (int i = 0; i < m_pages.PageCount(); ++i) {
        m_pages.SelectTab(i);
        Save();
    }
    m_pages.SelectTab(active);
    // Emitted once every tab has been visited, whatever each Save did.
    emit allPagesSaved();
}
