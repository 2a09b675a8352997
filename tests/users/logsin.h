#pragma once
#include "core/globals.h"
#include "gui/users/frmlogin.h"

#include <QLineEdit>
#include <QPushButton>

namespace juanzi::test {

// Whether the login window admits the user with that password.
inline bool logsIn(const QString& user, const QString& password) {
    LoginOk = false;
    frmLogin login;
    login.show();
    login.findChild<QLineEdit*>("TxtUser")->setText(user);
    login.findChild<QLineEdit*>("txtPws")->setText(password);
    login.findChild<QPushButton*>("IsBOK")->click();
    return LoginOk;
}

} // namespace juanzi::test
