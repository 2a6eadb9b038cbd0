#pragma once

#include <QWidgetList>

class QWidget;

// The small top-level window through which Qt shows the program's icon on
// an XEmbed tray: the host reparents it into its panel. Hiding it takes the
// icon off the tray for good (the host lets go of a window that unmaps), so
// code that hides "all of the program's windows" leaves this one alone.
namespace TrayIconWindow {

bool holdsTrayIcon(const QWidget *widget);
// The program's top-level widgets, the tray icon's window left out: the
// windows that hiding "all of the program" hides.
QWidgetList programWindows();

} // namespace TrayIconWindow
