#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace WindowFrame {

// The frame the window manager will draw around the window, asked for before
// the window is shown (_NET_REQUEST_FRAME_EXTENTS), so that a window can be
// given its client size at once rather than resized once it is framed.
// Makes the native window of the top-level widget. Nothing where the desktop
// is not X11, or where the window manager does not answer within a moment.
std::optional<QMargins> expected(QWidget *window);

} // namespace WindowFrame
