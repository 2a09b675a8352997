#pragma once
#include <functional>

namespace juanzi {

class frmLogin;
class frmMain;

// Connects the windows built in other folders to the main window's menus.
void wireMainWindow(frmMain& main);

// Starts a run: shows the login window; after a successful login the main window is made,
// wired by `wire` and shown. Returns the login window (it deletes itself when it closes).
frmLogin* startUp(const std::function<void(frmMain&)>& wire = wireMainWindow);

} // namespace juanzi
