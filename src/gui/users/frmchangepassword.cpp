/*
 * Runs the password dialog: the constructor lays out three masked boxes, and OK passes their texts
 * to changeOwnPassword together with the current database and user name. The returned
 * PasswordChange decides what follows: success closes the dialog, a refusal shows its message and
 * returns the focus to the box to correct. The checking rules themselves are left to that call.
 */
#include "frmchangepassword.h"

#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/windowhelpers.h"
#include "users/userstore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace juanzi {

namespace {

// Created without a parent; the dialog takes the box over when its layout is installed.
QLineEdit* passwordInput(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    box->setMinimumWidth(200);
    return box;
}

QPushButton* button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

frmChangePassword::frmChangePassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      txtOldPws_(passwordInput("txtOldPws")), txtNewPws_0_(passwordInput("txtNewPws_0")),
      txtNewPws_1_(passwordInput("txtNewPws_1")) {
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("修改密码"));
    setModal(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原密码:"), txtOldPws_);
    form->addRow(QStringLiteral("新密码:"), txtNewPws_0_);
    form->addRow(QStringLiteral("确认新密码:"), txtNewPws_1_);

    QPushButton* ok = button(QStringLiteral("确定"), "cmdOK");
    QPushButton* cancel = button(QStringLiteral("取消"), "cmdCancel");
    ok->setDefault(true); // Enter in any box confirms
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Has to follow the layouts, since sizeHint is computed from their contents.
    setFixedSize(sizeHint());

    connect(ok, &QPushButton::clicked, this, &frmChangePassword::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Captions and position are set on showing rather than in the constructor, after the base class
// has handled the event.
void frmChangePassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    StampCaptions();
    centreOnMainWindow(this);
}

void frmChangePassword::cmdOK_Click() {
    PasswordChange change;
    // A database error ends the attempt with the dialog still open and the typed texts kept, so
    // the user can try again.
    if (!showingDbErrors([&] {
            change = changeOwnPassword(CurrentDb(), CurrentUserName, txtOldPws_->text(),
                                       txtNewPws_0_->text(), txtNewPws_1_->text());
        }))
        return;
    // None means that no input was at fault, which is how success is reported.
    if (change.input == PasswordChange::None) {
        ShowMsg(QStringLiteral("密码已修改,下次登陆请使用新密码!"), MsgInformation);
        accept();
        return;
    }
    ShowMsg(change.message, MsgInformation);
    // Anything but a wrong old password leads to the first new-password box, even when the
    // repetition is what differs. Selecting the text lets the next keystroke replace it.
    QLineEdit* wrong = change.input == PasswordChange::OldPassword ? txtOldPws_ : txtNewPws_0_;
    wrong->setFocus(Qt::OtherFocusReason);
    wrong->selectAll();
}

// exec blocks until the dialog closes, so the window can live on the stack and the typed passwords
// go with its boxes.
void showChangePasswordWindow(QWidget* parent) {
    frmChangePassword window(parent);
    window.exec();
}

} // namespace juanzi
