/*
 * Draws the address box's flat look. ThemeColorsFor picks border, arrow, button and pressed-button
 * colours for a theme, partly fixed and partly from the application palette. PaintFrame draws the
 * frame, drop-down button and arrow from those colours. EditRect and WindowShape give the edit
 * field's place and the widget's shape. ItemDelegate draws each list row as icon then text, and it
 * reports the highlighted row's icon through its callback while painting, so the box learns that
 * icon when the view paints.
 */
#include "AddressComboLook.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace AddressComboLook {

// Each brace list is in ThemeColors order: border, arrow, button, buttonPressed. tmNone falls
// through to the last return, which has a black border and arrow.
ThemeColors ThemeColorsFor(TThemes theme)
{
    const QPalette palette = QApplication::palette();
    const QColor inactiveCaptionText = palette.color(QPalette::Inactive, QPalette::WindowText);
    switch (theme) {
    case TThemes::tmXP:
        return {inactiveCaptionText, QColor(0, 0, 128), QColor(166, 202, 240), inactiveCaptionText};
    case TThemes::tmSilver:
        return {QColor(128, 128, 128), palette.color(QPalette::Shadow), QColor(192, 192, 192),
                palette.color(QPalette::Active, QPalette::Mid)};
    case TThemes::tmSoil:
        return {QColor(128, 0, 0), QColor(128, 0, 0), palette.color(QPalette::ToolTipBase),
                palette.color(QPalette::Midlight)};
    case TThemes::tmNone:
        break;
    }
    return {Qt::black, Qt::black, palette.color(QPalette::Button), palette.color(QPalette::Dark)};
}

void PaintFrame(QPainter &painter, const Frame &frame)
{
    const QRect r = frame.client;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // With an invalid border colour the outline is drawn in the background colour, so the frame
    // blends in.
    painter.setPen(frame.colors.border.isValid() ? frame.colors.border : frame.background);
    painter.setBrush(Qt::NoBrush);
    // A stroked QRect covers its size plus the pen width, so it is shrunk by one to stay inside
    // the client rect.
    painter.drawRect(r.adjusted(0, 0, -1, -1));

    // The button: from the thumb's width plus 3 before the right edge to 1
    // before it, one pixel in from top and bottom.
    const int right = r.right() + 1;
    // For a client 200 wide with buttonWidth 16, right is 200 and the button spans x 181 to 198,
    // one pixel in from top and bottom.
    const QRect button(QPoint(right - frame.buttonWidth - 3, r.top() + 1), QPoint(right - 2, r.bottom() - 1));
    painter.fillRect(button, frame.listOpen ? frame.colors.buttonPressed : frame.colors.button);
    // The button's first five columns are painted back in the background, leaving a gap between
    // the edit area and the button.
    painter.fillRect(QRect(button.left(), button.top(), 5, button.height()), frame.background);
    if (frame.colors.border.isValid()) {
        painter.setPen(frame.colors.border);
        // The separator goes on the fifth column, the last of that gap, so it is drawn only when a
        // border colour exists.
        painter.drawLine(button.left() + 4, button.top(), button.left() + 4, button.bottom());
    }
    // The arrow: three rows narrowing to a point.
    painter.setPen(frame.colors.arrow);
    // With right 200 the rows span x 190–194, 191–193 and 192, at y top+10 to top+12.
    for (int row = 0; row < 3; ++row)
        painter.drawLine(right - 10 + row, r.top() + 10 + row, right - 6 - row, r.top() + 10 + row);
    painter.restore();
}

QRect EditRect(const QSize &size)
{
    constexpr int kIconArea = kIconSize;
    // For a 200×24 box this gives QRect(23, 5, 154, 17), ending short of the button strip.
    return {kIconArea + 7, 5, size.width() - 46, size.height() - 7};
}

QRegion WindowShape(const QRect &rect, bool hasDropDown, int stripWidth)
{
    if (hasDropDown)
        return QRegion(rect);
    // Without a drop-down, the strip is cut off the right edge, so the button area is outside the
    // widget's shape.
    return QRegion(rect.adjusted(0, 0, -stripWidth, 0));
}

ItemDelegate::ItemDelegate(IconFor iconFor, Highlighted highlighted, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_iconFor(std::move(iconFor))
    , m_highlighted(std::move(highlighted))
{
}

void ItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const AddressIcon icon = m_iconFor(text);
    const bool highlighted = option.state & QStyle::State_Selected;
    // The highlighted icon is reported only when a selected row is actually painted.
    if (highlighted && m_highlighted)
        m_highlighted(icon);
    const QPalette &palette = option.palette;
    painter->fillRect(option.rect, highlighted ? palette.highlight() : palette.base());
    int x = option.rect.left() + 4;
    if (!icon.icon.isNull()) {
        const QPixmap pixmap = icon.icon.pixmap(kIconSize, kIconSize);
        // Dividing by devicePixelRatio gives logical pixels, so layout is right on high-DPI
        // screens.
        const int height = int(pixmap.height() / pixmap.devicePixelRatio());
        const int width = int(pixmap.width() / pixmap.devicePixelRatio());
        // Centres the icon vertically; for a row from 0 to 19 and a 16-pixel icon, y is 2.
        painter->drawPixmap(x, (option.rect.top() + option.rect.bottom() + 1 - height) / 2, pixmap);
        x = option.rect.left() + width + 6;
    } else {
        // A row without an icon still reserves the icon's width, so its text lines up with the
        // others.
        x = option.rect.left() + kIconSize + 6;
    }
    painter->setPen(highlighted ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    painter->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Widens the row by the icon and its 6-pixel gap, and keeps it at least as tall as the icon.
    return {size.width() + kIconSize + 6, std::max(size.height(), kIconSize)};
}

} // namespace AddressComboLook
