// Ends the application. Tests replace the ending, since a real quit outside the main event loop
// would leave every later event loop of the test process unable to run.
#pragma once

#include <functional>

void zv_quit();
// nullptr restores the application's quit.
void zv_set_quit(std::function<void()> quit);
// True once the application was asked to end; a quit asked for before the main event loop runs (while
// the window is still being shown) would otherwise be lost.
bool zv_quit_requested();
