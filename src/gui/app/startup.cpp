/*
 * Shows the login window and leaves the rest to its succeeded signal, whose handler builds the
 * main window, registers it, lets the caller wire it and then shows it.
 */
#include "startup.h"

#include "frmmain.h"
#include "gui/common/childform.h"
#include "gui/users/frmlogin.h"

namespace juanzi {

frmLogin* startUp(const std::function<void(frmMain&)>& wire) {
    auto* login = new frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(login, &frmLogin::succeeded, [wire] {
        auto* main = new frmMain;
        main->setAttribute(Qt::WA_DeleteOnClose);
        setMainWindow(main);
        if (wire)
            wire(*main);
        // Opens centred on the screen.
        main->show();
    });
    login->show();
    return login;
}

} // namespace juanzi
