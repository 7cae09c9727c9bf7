#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

// While the first page of a start loads, the bars keep the look of the
// window's first frame. Each repaint of a bar recomposes the whole window,
// page and all (the page is drawn through the graphics stack, in software
// where there is no graphics card), and during a start those frames took the
// processor from the page's own renderer: its title came tens of
// milliseconds later. The bars catch up in one frame once the first page has
// loaded, at the user's first key, click, wheel turn or pointer move (one
// before the first frame means no quiet at all), when the window is resized
// or hidden, or after kLongest at most. (The window's caption is not drawn by
// the window: it follows the page at once.)
class QuietStart : public QObject
{
    Q_OBJECT

public:
    QuietStart(QWidget *window, const QList<QWidget *> &bars, QObject *parent = nullptr);

    // The bars are drawn again, with whatever changed meanwhile.
    void end();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kLongest = 1000; // ms

    void begin();

    QWidget *m_window;
    QList<QPointer<QWidget>> m_bars;
    QTimer *m_longest;
    bool m_beginning = false;
    bool m_quiet = false;
    bool m_ended = false;
};
