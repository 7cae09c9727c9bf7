#pragma once

#include <QObject>
#include <QSize>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;
class StatusPanels;

// Page-area size presets: a press on the status bar's page-size panel (3)
// pops up mnuResolution; a choice sizes the window so that the page area is
// about the chosen width by height. The history panel is not allowed for:
// while it is shown, the page area is narrower by it.
class PageAreaPresets : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QMainWindow *window = nullptr;
        StatusPanels *status = nullptr;
        // Above and below the page area; each counts while it is visible.
        QWidget *menuBar = nullptr;
        QWidget *toolBar = nullptr;
        QWidget *addressBar = nullptr;
        QWidget *tabStrip = nullptr;
        QWidget *findBar = nullptr; // between the page area and the tab strip when open
        QWidget *notices = nullptr; // above the page area while a notice is shown
    };

    static const QStringList kCaptions;
    // Added to the height beside the bars' heights. The page area has no
    // frame of its own here, so it comes out this much taller than asked.
    static constexpr int kEdges = 7;

    PageAreaPresets(const Controls &controls, QObject *parent = nullptr);

    QMenu *mnuResolution() const { return m_menu; }
    // The window's client size that gives a page area of about size.
    QSize clientSizeFor(const QSize &size) const;
    // A preset's size from its caption ("800x600").
    static QSize sizeOf(const QString &caption);

    void mniResClick(QAction *item);
    // A press of any button on the status bar, at pos in its own coordinates.
    // Returns whether it opened the menu.
    bool StatusBarMouseDown(const QPoint &pos, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onPageSizePanel(const QPoint &pos) const;

    Controls m_controls;
    QMenu *m_menu = nullptr;
};
