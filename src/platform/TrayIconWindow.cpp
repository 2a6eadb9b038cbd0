/*
 * Tells the tray icon's window apart from the program's other top-level widgets by its Qt class
 * name, and lists the others.
 */
#include "platform/TrayIconWindow.h"

#include <QApplication>
#include <QWidget>

namespace TrayIconWindow {

bool holdsTrayIcon(const QWidget *widget)
{
    // A null widget holds no tray icon.
    return widget && widget->inherits("QSystemTrayIconSys");
}

QWidgetList programWindows()
{
    QWidgetList windows = QApplication::topLevelWidgets();
    windows.removeIf([](const QWidget *widget) { return holdsTrayIcon(widget); });
    return windows;
}

} // namespace TrayIconWindow
