// The commands of the main window's menu and action bar: one handler per command
// number, bound into the main window's message table.
#pragma once

namespace app {

class MainWindow;

// Binds every command handler of this file into the window's message table.
void BindMainCommands(MainWindow& w);

// 501: closes an open legend, else opens one; the check mark follows.
void ToggleLegend(MainWindow& w);

}  // namespace app
