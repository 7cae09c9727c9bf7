#include "Taskbar.h"

namespace Taskbar {
void setVisible(bool)
{
}
} // namespace Taskbar
