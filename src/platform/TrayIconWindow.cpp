#include "platform/TrayIconWindow.h"

#include <QWidget>

namespace TrayIconWindow {

bool holdsTrayIcon(const QWidget *widget)
{
    return widget && widget->inherits("QSystemTrayIconSys");
}

} // namespace TrayIconWindow
