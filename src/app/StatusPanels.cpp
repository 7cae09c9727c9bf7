/*
 * Builds a status bar with one stretching strip that holds five sunken plain-text labels. The
 * labels sit left to right at their own widths and take the strip's full height. placePanels runs
 * at construction, after each width change, and on every resize of the strip.
 */
#include "StatusPanels.h"

#include <QEvent>
#include <QLabel>

StatusPanels::StatusPanels(QWidget *parent)
    : QStatusBar(parent)
    , m_strip(new QWidget(this))
{
    static constexpr std::array<int, kCount> kWidths = {500, 50, 50, 70, 50};
    setSizeGripEnabled(false);
    // Font height plus 6 leaves room for the sunken frame around one line of text.
    m_strip->setMinimumSize(0, fontMetrics().height() + 6);
    m_strip->installEventFilter(this);
    addWidget(m_strip, 1);
    for (int i = 0; i < kCount; ++i) {
        auto *label = new QLabel(m_strip);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->resize(kWidths[size_t(i)], m_strip->minimumHeight());
        if (i == 1)
            label->setAlignment(Qt::AlignCenter);
        m_panels[size_t(i)] = label;
    }
    placePanels();
}

QString StatusPanels::text(int index) const
{
    return m_panels[size_t(index)]->text();
}

void StatusPanels::setText(int index, const QString &text)
{
    m_panels[size_t(index)]->setText(text);
}

void StatusPanels::setPanelWidth(int index, int width)
{
    // A negative width becomes 0. Re-placing then shifts the later panels left.
    m_panels[size_t(index)]->resize(std::max(0, width), m_panels[size_t(index)]->height());
    placePanels();
}

void StatusPanels::placePanels()
{
    int x = 0;
    for (QLabel *label : m_panels) {
        // Each panel starts where the previous one ends: with widths 500 and 50, the third panel
        // starts at x 550.
        label->setGeometry(x, 0, label->width(), m_strip->height());
        x += label->width();
    }
}

bool StatusPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_strip && event->type() == QEvent::Resize)
        placePanels();
    return QStatusBar::eventFilter(watched, event);
}
