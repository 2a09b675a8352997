#include "frmlogin.h"

#include "core/currentdb.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/opendatabase.h"
#include "gui/common/programend.h"
#include "gui/common/windowhelpers.h"
#include "ui_frmlogin.h"
#include "users/password.h"

#include <QCloseEvent>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QScreen>
#include <QThreadPool>
#include <memory>

namespace juanzi {

namespace {

// The key picture at the left of the window.
QPixmap keyPicture() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 90, 20), 2));
    p.setBrush(QColor(230, 185, 60));
    QPainterPath key;
    key.addEllipse(QRectF(4, 4, 20, 20));
    key.addRect(QRectF(20, 11, 24, 6));
    key.addRect(QRectF(34, 17, 4, 7));
    key.addRect(QRectF(40, 17, 4, 9));
    key = key.simplified();
    key.addEllipse(QRectF(9, 11, 6, 6)); // the ring's hole
    key.setFillRule(Qt::OddEvenFill);
    p.drawPath(key);
    return pixmap;
}

} // namespace

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    Ui::frmLogin ui;
    ui.setupUi(this);
    TxtUser_ = ui.TxtUser;
    txtPws_ = ui.txtPws;
    IsBOK_ = ui.IsBOK;
    ui.imgKey->setPixmap(keyPicture());
    txtPws_->setMaxLength(kMaxPasswordLength);
    txtPws_->installEventFilter(this);  // Enter logs in from the password box only
    TxtUser_->installEventFilter(this); // Enter in the name box moves on to the password
    connect(IsBOK_, &QPushButton::clicked, this, &frmLogin::IsBOK_Click);
    connect(ui.IsBCancel, &QPushButton::clicked, this, &frmLogin::IsBCancel_Click);

    // The remembered user name, "admin" when none is stored.
    TxtUser_->setText(ReadIniValue(QStringLiteral("UserName"), QStringLiteral("admin")));
    setFixedSize(sizeHint().expandedTo(QSize(330, 150)));
}

void frmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once, on the first show: coming back to the window leaves the focus where it was.
    if (loaded_)
        return;
    loaded_ = true;
    Form_Load();
    Form_Activate();
}

void frmLogin::Form_Load() {
    SetTopMost(this, -1);
    StampCaptions();
    // Centred across the whole screen, at a quarter of the free height.
    if (QScreen* screen = screenOf(this))
        centreWindow(this, screen->geometry(), 0.25);
    resolveDatabasePathAsking(this); // may ask for the path or end the program
    // A bank made at the first start has just remembered its administrator's name.
    TxtUser_->setText(ReadIniValue(QStringLiteral("UserName"), TxtUser_->text()));
}

void frmLogin::Form_Activate() {
    if (!TxtUser_->text().isEmpty())
        txtPws_->setFocus();
    else
        TxtUser_->setFocus();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPws_) {
        if (event->type() == QEvent::FocusIn)
            txtPws_->selectAll();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                IsBOK_->click();
                return true;
            }
        }
    }
    if (watched == TxtUser_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtPws_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLogin::IsBOK_Click() {
    if (checking_)
        return; // the attempt before is still being checked
    // A name no user can have is refused before the database is asked; not counted.
    const QString nameProblem = userNameProblem(TxtUser_->text());
    if (!nameProblem.isEmpty()) {
        ShowMsg(nameProblem, MsgInformation);
        TxtUser_->setFocus();
        TxtUser_->selectAll();
        emit attemptFinished();
        return;
    }
    if (!startCheck())
        emit attemptFinished();
}

bool frmLogin::startCheck() {
    StoredLogin stored;
    bool opened = false;
    const bool read = showingDbErrors([&] {
        const clsCurrentDb& db = openedCurrentDb(); // the first use opens the connection
        opened = db.isOpen(); // else opening failed and the program has been ended
        if (opened)
            stored = readStoredLogin(db, TxtUser_->text());
    });
    if (!read || !opened)
        return false;
    setChecking(true);
    // The comparison runs in Qt's global thread pool; its result comes back through the
    // watcher, which goes with the window.
    const QString password = txtPws_->text();
    auto promise = std::make_shared<QPromise<bool>>();
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, stored] {
        watcher->deleteLater();
        // A comparison the pool never ran (the program ending) gives no result: no match.
        passwordCompared(stored, watcher->future().resultCount() > 0 && watcher->result());
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, stored, password] {
        promise->start();
        promise->addResult(passwordMatches(stored, password));
        promise->finish();
    });
    return true;
}

void frmLogin::passwordCompared(const StoredLogin& stored, bool matches) {
    setChecking(false);
    if (leaving_)
        return; // cancelled meanwhile
    Authentication login;
    if (showingDbErrors(
            [&] { login = finishLogin(CurrentDb(), stored, txtPws_->text(), matches); })) {
        if (login.outcome == Authentication::Accepted) {
            LoginOk = true;
            CurrentUserLevel = QString::number(login.level);
            CurrentUserName = TxtUser_->text();
            CurrentUserId = login.userId;
            leaving_ = true;
            close(); // its Unload opens the main window
        } else if (login.outcome == Authentication::Failed) {
            loginFailed();
        } else {
            ShowMsg(login.message, MsgInformation);
            focusPassword();
        }
    }
    emit attemptFinished();
}

void frmLogin::setChecking(bool checking) {
    checking_ = checking;
    TxtUser_->setReadOnly(checking);
    txtPws_->setReadOnly(checking);
    IsBOK_->setEnabled(!checking);
}

void frmLogin::loginFailed() {
    ++failures_;
    if (failures_ >= kMaxFailures) {
        ShowMsg(QStringLiteral("连续10没输入正确的用户名或密码,请重新开启程序运行,若在次无法成功"
                               "登入,请与管理员联系!"),
                MsgInformation);
        endProgram();
        return;
    }
    ShowMsg(QStringLiteral("您输入的用户或密码不正确,请重新输入!\r\n还有%1机会!")
                .arg(kMaxFailures - failures_),
            MsgInformation);
    txtPws_->clear(); // the next try is typed afresh, not after the wrong one
    focusPassword();
}

void frmLogin::focusPassword() {
    txtPws_->setFocus();
    txtPws_->selectAll();
}

void frmLogin::IsBCancel_Click() {
    leaving_ = true;
    close();
    endProgram();
}

void frmLogin::Form_Unload() {
    if (!LoginOk)
        return;
    const Status written = WriteIniValue(QStringLiteral("UserName"), TxtUser_->text());
    if (!written)
        showErrorBox(written.message()); // the login stands; only the name is not remembered
    emit succeeded();
}

void frmLogin::reject() {}

void frmLogin::closeEvent(QCloseEvent* event) {
    // Only the two buttons leave the window. The main window is shown while this one is
    // still visible, so that the program never finds itself without a window.
    if (!leaving_) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

} // namespace juanzi
