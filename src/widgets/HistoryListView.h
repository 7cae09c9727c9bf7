#pragma once

#include "platform/ShellNamespace.h"

#include <QListView>

#include <functional>

class HistoryListModel;
class HistoryStore;
class LinkedBrowser;

// The history as a list of folders: periods, in each the sites, in each the
// pages. Enter or a double-click opens a folder or chooses a page, which
// raises OnURLSelected; Backspace goes back up, and beeps at the top.
class THistoryListView : public QListView
{
    Q_OBJECT

public:
    explicit THistoryListView(HistoryStore &history, QWidget *parent = nullptr);

    LinkedBrowser *BrowserHost = nullptr;
    std::function<void(THistoryListView *sender, const QString &url)> OnURLSelected;
    // The owner's handlers, run before the list's own.
    std::function<void(THistoryListView *sender, QKeyEvent *event)> OnKeyDown;
    std::function<void(THistoryListView *sender)> OnDblClick;

    // Shows the top of the history; until then the list is empty.
    void Loaded();
    bool isLoaded() const { return !m_path.isEmpty(); }
    // Shows a folder's contents, the first row selected.
    void Browse(const ShellNamespace::Item &folder);
    // One level up; false (and a beep) at the top.
    bool GoUp();
    // Lists the folder shown again, as the history is now.
    void Refresh();

    int depth() const { return int(m_path.size()) - 1; }
    const ShellNamespace::Item &currentFolder() const { return m_path.last(); }
    HistoryListModel *historyModel() const { return m_model; }
    QString columnCaption() const { return tr("History"); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override { return {200, 300}; }

private:
    void chooseRow();
    void showFolder(const ShellNamespace::Item &folder);

    HistoryStore &m_history;
    HistoryListModel *m_model = nullptr;
    QList<ShellNamespace::Item> m_path; // from the top folder to the one shown
};
