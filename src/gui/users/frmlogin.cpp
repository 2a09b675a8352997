#include "frmlogin.h"

#include "core/currentdb.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/opendatabase.h"
#include "gui/common/programend.h"
#include "gui/common/windowhelpers.h"
#include "users/password.h"
#include "users/userstore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <cmath>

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
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      imgKey_(new QLabel(this)), TxtUser_(new QLineEdit(this)), txtPws_(new QLineEdit(this)),
      IsBOK_(new QPushButton(QStringLiteral("登陆"), this)),
      IsBCancel_(new QPushButton(QStringLiteral("取消"), this)) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登陆"));
    imgKey_->setObjectName(QStringLiteral("imgKey"));
    imgKey_->setPixmap(keyPicture());
    imgKey_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    TxtUser_->setObjectName(QStringLiteral("TxtUser"));
    txtPws_->setObjectName(QStringLiteral("txtPws"));
    txtPws_->setEchoMode(QLineEdit::Password);
    txtPws_->setMaxLength(kMaxPasswordLength);
    txtPws_->installEventFilter(this);
    IsBOK_->setObjectName(QStringLiteral("IsBOK"));
    IsBCancel_->setObjectName(QStringLiteral("IsBCancel"));
    QFont buttonFont(QStringLiteral("Verdana"));
    buttonFont.setPointSizeF(9);
    for (QPushButton* b : {IsBOK_, IsBCancel_}) {
        b->setFont(buttonFont);
        b->setAutoDefault(false); // Enter logs in from the password box only
        b->setMinimumWidth(80);
    }

    auto* lblUser0 = new QLabel(QStringLiteral("用户名:"), this);
    lblUser0->setObjectName(QStringLiteral("lblUser_0"));
    lblUser0->setBuddy(TxtUser_);
    auto* lblUser1 = new QLabel(QStringLiteral("密码:"), this);
    lblUser1->setObjectName(QStringLiteral("lblUser_1"));
    lblUser1->setBuddy(txtPws_);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(10);
    grid->addWidget(imgKey_, 0, 0, 3, 1);
    grid->addWidget(lblUser0, 0, 1);
    grid->addWidget(TxtUser_, 0, 2);
    grid->addWidget(lblUser1, 1, 1);
    grid->addWidget(txtPws_, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(IsBOK_);
    buttons->addWidget(IsBCancel_);
    grid->addLayout(buttons, 2, 1, 1, 2);
    grid->setColumnMinimumWidth(2, 170);
    setTabOrder(TxtUser_, txtPws_);
    setTabOrder(txtPws_, IsBOK_);
    setTabOrder(IsBOK_, IsBCancel_);

    connect(IsBOK_, &QPushButton::clicked, this, &frmLogin::IsBOK_Click);
    connect(IsBCancel_, &QPushButton::clicked, this, &frmLogin::IsBCancel_Click);

    // The remembered user name, "admin" when none is stored.
    TxtUser_->setText(ReadIniValue(QStringLiteral("UserName"), QStringLiteral("admin")));
    setFixedSize(sizeHint().expandedTo(QSize(330, 150)));
}

void frmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    Form_Activate();
}

void frmLogin::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmLogin::Form_Load() {
    SetTopMost(this, -1);
    StampCaptions();
    // Centred across, at a quarter of the free height; halves round to even.
    if (QScreen* s = screen() ? screen() : QApplication::primaryScreen()) {
        const QRect area = s->geometry();
        const QSize size = frameGeometry().size();
        move(area.x() + int(std::nearbyint((area.width() - size.width()) / 2.0)),
             area.y() + int(std::nearbyint((area.height() - size.height()) / 4.0)));
    }
    resolveDatabasePathAsking(); // may ask for the path or end the program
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
    return QDialog::eventFilter(watched, event);
}

frmLogin::Check frmLogin::checkUser() {
    const clsCurrentDb& db = openedCurrentDb(); // the first use opens the connection
    if (!db.isOpen())
        return Check::NoConnection; // opening failed: the program has been ended
    const Recordset rows =
        db.OpenRecordset(QStringLiteral("SELECT \"ID\", \"Password\", \"UserLevel\" FROM "
                                        "\"tblUser\" WHERE \"UserName\" = ?"),
                         {TxtUser_->text()});
    if (rows.RecordCount() != 1)
        return Check::Failed;
    const QVariant stored = rows.value(0, QStringLiteral("Password"));
    if (stored.isNull())
        return Check::Failed;
    const QString storedText = stored.toString();
    const QString typed = txtPws_->text();
    const bool hashed = IsHashedPassword(storedText);
    if (hashed && !HashCostsAcceptable(storedText)) {
        ShowMsg(QStringLiteral("该用户的密码数据已损坏,请与管理员联系!"), MsgInformation);
        return Check::Refused;
    }
    if (hashed ? !VerifyPassword(typed, storedText) : storedText != typed)
        return Check::Failed;
    const QVariant level = rows.value(0, QStringLiteral("UserLevel"));
    const int levelNumber = level.toInt();
    if (level.isNull() || levelNumber < 1 || levelNumber > 3) {
        ShowMsg(QStringLiteral("该用户没有有效的用户级别,无法登陆,请与管理员联系!"),
                MsgInformation);
        return Check::Refused;
    }
    if (!hashed)
        SetUserPassword(db, rows.value(0, QStringLiteral("ID")), typed);
    LoginOk = true;
    CurrentUserLevel = QString::number(levelNumber);
    return Check::Success;
}

void frmLogin::IsBOK_Click() {
    // A name no user can have is refused before the database is asked; not counted.
    const QString nameProblem = UserNameProblem(TxtUser_->text());
    if (!nameProblem.isEmpty()) {
        ShowMsg(nameProblem, MsgInformation);
        TxtUser_->setFocus();
        TxtUser_->selectAll();
        return;
    }
    Check result = Check::Failed;
    if (!showingDbErrors([&] { result = checkUser(); }))
        return;
    if (result == Check::Success) {
        leaving_ = true;
        close(); // its Unload opens the main window
    } else if (result == Check::Failed) {
        loginFailed();
    } else if (result == Check::Refused) {
        focusPassword();
    }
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
    const QString error = WriteIniValue(QStringLiteral("UserName"), TxtUser_->text());
    if (!error.isEmpty())
        showErrorBox(error); // the login stands; only the name is not remembered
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
