#include "TabStrip.h"

#include "browsing/Pages.h"
#include "platform/ColorText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

const QColor TabStrip::kUnselectedColor = ColorText::HtmlToColor(QStringLiteral("#B4B0A8"));
const QColor TabStrip::kProgressColor = ColorText::HtmlToColor(QStringLiteral("#2ED331"));

namespace {
constexpr int kIconSize = 16;
// How long the pointer stays still on a tab before it counts as resting
// there: short against the time from stopping on a tab to clicking it.
constexpr int kPointerRestMs = 40;
// Pixels a resting pointer may drift (a hand on the mouse) and still be still.
constexpr int kPointerSlack = 2;

// Halfway between the text's colour and the background's.
QColor halfway(const QColor &text, const QColor &background)
{
    return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                  (text.blue() + background.blue()) / 2);
}
} // namespace

TabStrip::TabStrip(QWidget *parent)
    : QTabBar(parent)
    , m_pageIcon(style()->standardIcon(QStyle::SP_FileIcon))
{
    setShape(QTabBar::RoundedSouth);
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    m_rest.setSingleShot(true);
    m_rest.setInterval(kPointerRestMs);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        if (m_hoverTabIndex >= 0 && m_hoverTabIndex < count())
            emit pointerRested(m_hoverTabIndex);
    });
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_quiet)
            emit userSelected(index);
    });
}

void TabStrip::selectQuietly(int index)
{
    const bool was = m_quiet;
    m_quiet = true;
    setCurrentIndex(index);
    m_quiet = was;
}

void TabStrip::resetHover()
{
    m_hoverTabIndex = -1;
    m_rest.stop();
    setToolTip(QString());
}

void TabStrip::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).adjusted(0, -3, 0, 0).intersects(event->rect()))
            drawTab(painter, i);
}

void TabStrip::drawTab(QPainter &painter, int index)
{
    if (!m_pages || index >= m_pages->PageCount())
        return;
    const QRect r = tabRect(index);
    QRect fill = r;
    fill.setTop(r.top() - 3);
    int x = r.left() + 2;
    int y = r.top() + 1;
    QColor brush = kUnselectedColor;
    if (index == currentIndex()) {
        brush = palette().color(QPalette::Button);
        x += 3;
        y += 4;
    }
    painter.fillRect(fill, brush);

    painter.setPen(captionColor(m_pages->PageAt(index)->Discarded));
    const QFontMetrics metrics(font());
    painter.drawText(QPoint(x, y - 1 + metrics.ascent()), tabText(index));

    const int bar = progressBarWidth(m_pages->PageAt(index)->Progress);
    if (bar < 0) {
        painter.drawPixmap(x + 1, y - 3, m_pageIcon.pixmap(kIconSize, kIconSize));
        return;
    }
    // A white box 17 x 7 pixels with the green bar inside, one pixel in from
    // the left, top and bottom.
    painter.fillRect(QRect(x + 1, y + 2, 17, 7), Qt::white);
    painter.fillRect(QRect(x + 2, y + 3, bar, 5), kProgressColor);
}

void TabStrip::mousePressEvent(QMouseEvent *event)
{
    const int index = tabAt(event->position().toPoint());
    switch (event->button()) {
    case Qt::RightButton:
        emit rightPressed(index, event->globalPosition().toPoint());
        return;
    case Qt::MiddleButton:
        if (index >= 0)
            emit middlePressed(index);
        return;
    default:
        QTabBar::mousePressEvent(event);
    }
}

QColor TabStrip::captionColor(bool discarded) const
{
    QColor color = palette().color(QPalette::ButtonText);
    // Lighter: the page is not loaded, yet it is all there.
    if (discarded)
        color = halfway(color, palette().color(QPalette::Button));
    return color;
}

QString TabStrip::hint(int index) const
{
    if (!m_pages || index < 0 || index >= m_pages->PageCount())
        return {};
    const TMyBrowser *page = m_pages->PageAt(index);
    if (!page->Discarded)
        return page->Title;
    const QString note = tr("Unloaded to save memory: reloads when selected");
    return page->Title.isEmpty() ? note : page->Title + QLatin1Char('\n') + note;
}

void TabStrip::mouseMoveEvent(QMouseEvent *event)
{
    const int index = tabAt(event->position().toPoint());
    const bool entered = index != m_hoverTabIndex;
    if (entered) {
        m_hoverTabIndex = index;
        if (m_pages && index >= 0 && index < m_pages->PageCount())
            setToolTip(hint(index));
    }
    // The wait starts again with each move, so a pointer crossing the strip,
    // however slowly, never counts.
    const QPoint at = event->position().toPoint();
    if (index < 0 || event->buttons() != Qt::NoButton) {
        m_rest.stop();
    } else if (entered || (at - m_restPoint).manhattanLength() > kPointerSlack) {
        m_restPoint = at;
        m_rest.start();
    }
    QTabBar::mouseMoveEvent(event);
}

void TabStrip::leaveEvent(QEvent *event)
{
    resetHover();
    QTabBar::leaveEvent(event);
}

bool TabStrip::event(QEvent *event)
{
    // The page may have been unloaded or brought back since the mouse came,
    // and the tabs rebuilt under it.
    if (event->type() == QEvent::ToolTip)
        setToolTip(hint(tabAt(static_cast<QHelpEvent *>(event)->pos())));
    return QTabBar::event(event);
}

QSize TabStrip::minimumSizeHint() const
{
    return {0, QTabBar::minimumSizeHint().height()};
}
