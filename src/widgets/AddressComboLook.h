#pragma once

#include "AddressIcons.h"

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QStyledItemDelegate>

#include <functional>

class QPainter;

enum class TThemes { tmNone, tmXP, tmSilver, tmSoil };

// How the address box draws its flat frame, drop-down button and arrow.
namespace AddressComboLook {

struct ThemeColors
{
    QColor border; // invalid: no border colour, the frame takes the background
    QColor arrow;
    QColor button;
    QColor buttonPressed;
};
ThemeColors ThemeColorsFor(TThemes theme);

struct Frame
{
    QRect client;
    QColor background;
    ThemeColors colors;
    bool listOpen = false;
    int buttonWidth = 16; // the scroll bar's thumb width
};
// The frame, the button (pressed while the list is open) and its arrow.
void PaintFrame(QPainter &painter, const Frame &frame);
// Where the edit field goes in a box of size.
QRect EditRect(const QSize &size);
// The box's shape: all of it, or without the drop-down button's strip.
QRegion WindowShape(const QRect &rect, bool hasDropDown, int stripWidth);

constexpr int kIconSize = 16;

// Draws the list's rows: the row's icon, then its text. Reports the icon of
// the highlighted row.
class ItemDelegate : public QStyledItemDelegate
{
public:
    using IconFor = std::function<AddressIcon(const QString &text)>;
    using Highlighted = std::function<void(const AddressIcon &icon)>;
    ItemDelegate(IconFor iconFor, Highlighted highlighted, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    IconFor m_iconFor;
    Highlighted m_highlighted;
};

} // namespace AddressComboLook
