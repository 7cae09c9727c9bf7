#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QtGui/qwindowdefs.h>

#include <optional>

class QTimer;
class QWidget;
class QWindow;

// The window's bounds as the settings file, the styles and full screen keep
// them: the outer rectangle, frame included, so a window placed at the work
// area's corner keeps its title bar on the screen. The frame's size is known
// for sure only once the window manager has framed the window: before the
// window is shown the manager is asked which frame it will draw, and bounds
// set before that are fitted again when the window is on the screen.
class WindowBounds : public QObject
{
    Q_OBJECT

public:
    explicit WindowBounds(QWidget *window);

    QRect bounds() const;
    void setBounds(const QRect &outer);
    // Where the window is going: bounds still waiting for the frame, or
    // the present ones.
    QRect target() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How long the bounds wait for a frame, a moment at a time: a window
    // manager may frame a window anew seconds later on a busy machine.
    static constexpr int kFrameWait = 1000; // ms
    static constexpr int kFrameWaits = 10;

    QMargins frame() const;
    // The frame the window manager says it will draw, while the window is not shown.
    QMargins frameToCome();
    void apply(const QRect &outer);
    void fitPending();
    void frameWaitOver();

    QWidget *m_window;
    QPointer<QWindow> m_watched;
    // Bounds set while the frame's size was not known, fitted again once the
    // window is on the screen.
    std::optional<QRect> m_pending;
    std::optional<QMargins> m_frameToCome;
    WId m_frameToComeFor = 0;
    QTimer *m_frameWait;
    int m_frameWaitsLeft = 0;
};
