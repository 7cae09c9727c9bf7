#pragma once

// The desktop's taskbar, hidden while the browser is in full screen. Linux
// desktops offer no portable way to hide a panel, so this does nothing there;
// a full-screen window already covers the panels.
namespace Taskbar {
void setVisible(bool visible);
}
