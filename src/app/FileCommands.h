#pragma once

#include <QObject>
#include <QString>

class PageList;
class RecentList;
class QWidget;
class TWebBrowser;

// Opening files and addresses into pages, and saving pages.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    FileCommands(PageList &pages, RecentList &recent, QWidget *window, QObject *parent = nullptr);

    // Opens a file path or an address: selects the page already showing it,
    // else reuses a blank active page or opens a new one. Returns false when
    // a file name names no file (the user has been told).
    bool OpenAddress(const QString &text);

    void Open();                           // the Open dialog
    void OpenRecent(const QString &entry); // a recent-list entry
    void Save();
    // Asks where and how to save the page, then has its engine save it; a
    // failed save is reported when the engine gives up.
    void SavePageAs(int index);
    void SaveAll();

    static const QString kOpenFilter;
    QString openDialogFolder() const { return m_openDialogFolder; }

signals:
    // A URL group file to open.
    void openGroupRequested(const QString &path);
    // After Save All: the group file, if one is current, wants writing again.
    void allPagesSaved();

private:
    void reportSave(TWebBrowser *engine, const QString &path, bool ok, const QString &reason);

    PageList &m_pages;
    RecentList &m_recent;
    QWidget *m_window;
    QString m_openDialogFolder;
};
