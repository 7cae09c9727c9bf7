#pragma once

#include <QWidget>

class HistoryStore;
class QToolBar;
class QToolButton;
class THistoryListView;

// The history side panel: a small tool bar with the up button above the
// history list. The history is read when the panel is first shown, and
// read again each time it is shown after that.
class HistoryPanel : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryPanel(HistoryStore &history, QWidget *parent = nullptr);

    THistoryListView *list() const { return m_list; }
    QToolButton *upButton() const { return m_up; }

    // The list's width at first; the splitter changes it after.
    QSize sizeHint() const override { return {200, 300}; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_up = nullptr;
    THistoryListView *m_list = nullptr;
};
