#pragma once

#include <QIcon>
#include <QTabBar>
#include <QTimer>

class Pages;

// The tab strip at the bottom of the window. It draws each tab itself: a grey
// or button-face background, the title after seven blanks, and at the left
// either the page icon or a small progress bar while the page loads. The
// title of a page unloaded to save memory is lighter, and its hint says it
// reloads when selected. It tells when the pointer comes to rest on a tab,
// so that a page can get ready before the click that selects it.
class TabStrip : public QTabBar
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget *parent = nullptr);

    // The pages whose records the tabs are drawn from.
    void setPages(const Pages *pages) { m_pages = pages; }

    // Selects a tab without announcing it as the user's choice.
    void selectQuietly(int index);
    QIcon pageIcon() const { return m_pageIcon; }
    void setPageIcon(const QIcon &icon)
    {
        m_pageIcon = icon;
        update();
    }
    int hoverTabIndex() const { return m_hoverTabIndex; }
    void resetHover();
    // The hint of a tab: the page's title, and for an unloaded page what selecting it does.
    QString hint(int index) const;
    // The colour of a tab's title.
    QColor captionColor(bool discarded) const;

    // Any width: the tabs scroll, so the strip never holds the window (and
    // with it the page area) wider than asked.
    QSize minimumSizeHint() const override;

    static const QColor kUnselectedColor;
    static const QColor kProgressColor;

signals:
    void userSelected(int index);
    void rightPressed(int index, const QPoint &globalPos);
    void middlePressed(int index);
    // The pointer has stayed still on this tab for a moment, no button held: the
    // user is likely to click it. Not sent for a pointer crossing the strip.
    void pointerRested(int index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void drawTab(QPainter &painter, int index);

    const Pages *m_pages = nullptr;
    QIcon m_pageIcon;
    int m_hoverTabIndex = -1;
    QTimer m_rest;
    QPoint m_restPoint;
    bool m_quiet = false;
};
