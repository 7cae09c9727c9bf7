#include "PageAreaPresets.h"

#include "StatusPanels.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>

const QStringList PageAreaPresets::kCaptions = {
    QStringLiteral("1280x1024"), QStringLiteral("1024x768"), QStringLiteral("800x600"), QStringLiteral("640x480"),
    QStringLiteral("320x240"),   QStringLiteral("240x320"),  QStringLiteral("120x160")};

PageAreaPresets::PageAreaPresets(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_menu(new QMenu(controls.window))
{
    m_menu->setObjectName(QStringLiteral("mnuResolution"));
    for (const QString &caption : kCaptions) {
        // No "&": the caption is the data and must always parse.
        QAction *item = m_menu->addAction(caption);
        item->setData(sizeOf(caption));
    }
    connect(m_menu, &QMenu::triggered, this, &PageAreaPresets::mniResClick);
    m_controls.status->installEventFilter(this);
}

QSize PageAreaPresets::sizeOf(const QString &caption)
{
    const qsizetype x = caption.indexOf(QLatin1Char('x'));
    return {caption.left(x).toInt(), caption.mid(x + 1).toInt()};
}

QSize PageAreaPresets::clientSizeFor(const QSize &size) const
{
    int height = size.height() + kEdges;
    // The menu bar is part of a Qt window's client area; the other bars are
    // above and below the page area in any case.
    const QWidget *bars[] = {m_controls.menuBar,  m_controls.toolBar, m_controls.addressBar, m_controls.status,
                             m_controls.tabStrip, m_controls.findBar, m_controls.notices};
    for (const QWidget *bar : bars)
        if (bar && bar->isVisible())
            height += bar->height();
    return {size.width(), height};
}

void PageAreaPresets::mniResClick(QAction *item)
{
    const QSize size = item->data().toSize();
    if (size.isValid())
        m_controls.window->resize(clientSizeFor(size));
}

bool PageAreaPresets::onPageSizePanel(const QPoint &pos) const
{
    // Panel positions count from the first panel's left edge.
    const StatusPanels *status = m_controls.status;
    const int x = status->panel(0)->parentWidget()->mapFrom(status, pos).x();
    int x0 = 0;
    for (int i = 0; i < 3; ++i)
        x0 += status->panel(i)->width();
    constexpr int kPanelWidth = 70;
    return x0 < x && x < x0 + kPanelWidth;
}

bool PageAreaPresets::StatusBarMouseDown(const QPoint &pos, const QPoint &globalPos)
{
    if (!onPageSizePanel(pos))
        return false;
    m_menu->popup(globalPos);
    return true;
}

bool PageAreaPresets::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_controls.status)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        return StatusBarMouseDown(press->position().toPoint(), press->globalPosition().toPoint());
    }
    // A right press on the panel opens the presets, not also the window's
    // context menu.
    if (event->type() == QEvent::ContextMenu) {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        return menu->reason() == QContextMenuEvent::Mouse && onPageSizePanel(menu->pos());
    }
    return false;
}
