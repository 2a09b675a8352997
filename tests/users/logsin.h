#pragma once
#include "core/globals.h"
#include "gui/users/frmlogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace juanzi::test {

// Whether the login window admits the user with that password, once the attempt is done.
inline bool logsIn(const QString& user, const QString& password) {
    LoginOk = false;
    frmLogin login;
    login.show();
    login.findChild<QLineEdit*>("TxtUser")->setText(user);
    login.findChild<QLineEdit*>("txtPws")->setText(password);
    QSignalSpy done(&login, &frmLogin::attemptFinished);
    login.findChild<QPushButton*>("IsBOK")->click();
    return (done.count() == 1 || done.wait()) && LoginOk;
}

} // namespace juanzi::test
