#include "frmuser.h"

#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "users/password.h"
#include "users/userlist.h"
#include "users/userstore.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// The password cell's editor hides what is typed.
class PasswordDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setEchoMode(QLineEdit::Password);
            line->setMaxLength(kMaxPasswordLength);
        }
        return editor;
    }
};

QFont buttonFont() {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    return font;
}

const char* const kExplanation = "简单说明:\n"
                                 "  为保证数据的安全性,该系统采用三种用户级别来判定级别.\n"
                                 "\n"
                                 "  超级管理员 : 添加删除用户,修改删除库中数据,查看数据!\n"
                                 "  管理员     : 修改删除数据,查看数据!\n"
                                 "  普通用户   : 查看数据!\n"
                                 "\n"
                                 "(由于系统功能不是很多所以没加入更多的权限设定)";

} // namespace

frmUser::frmUser(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("系统用户设置"));
    setModal(true);
    users_ = new UserListModel(CurrentDb(), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(Frame1);
    auto* layout = new QVBoxLayout(Frame1);

    auto* top = new QHBoxLayout;
    auto* inputs = new QGridLayout;
    inputs->setVerticalSpacing(4);
    const QStringList captions{QStringLiteral("用户名:"), QStringLiteral("用户密码:"),
                               QStringLiteral("在输入一次:"), QStringLiteral("用户级别:")};
    QVector<QLabel*> labels;
    for (int i = 0; i < captions.size(); ++i) {
        auto* label = new QLabel(captions.at(i), Frame1);
        label->setObjectName(QStringLiteral("lbl_%1").arg(i));
        inputs->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        labels << label;
    }
    UsrUserName_ = new QLineEdit(Frame1);
    UsrUserName_->setObjectName(QStringLiteral("UsrUserName"));
    SetTag(UsrUserName_, QStringLiteral("1"));
    inputs->addWidget(UsrUserName_, 0, 1);
    for (int i = 0; i < 2; ++i) {
        txtPws1_[i] = new QLineEdit(Frame1);
        txtPws1_[i]->setObjectName(QStringLiteral("txtPws1_%1").arg(i));
        txtPws1_[i]->setEchoMode(QLineEdit::Password);
        txtPws1_[i]->setMaxLength(kMaxPasswordLength);
        SetTag(txtPws1_[i], QStringLiteral("1"));
        txtPws1_[i]->installEventFilter(this);
        inputs->addWidget(txtPws1_[i], i + 1, 1);
    }
    ComUserLevel_ = new QComboBox(Frame1);
    ComUserLevel_->setObjectName(QStringLiteral("ComUserLevel"));
    ComUserLevel_->setEditable(true);
    ComUserLevel_->setInsertPolicy(QComboBox::NoInsert);
    ComUserLevel_->addItems(
        {QStringLiteral("普通用户"), QStringLiteral("管理员"), QStringLiteral("超级管理员")});
    ComUserLevel_->setEditText(QStringLiteral("普通用户"));
    ComUserLevel_->installEventFilter(this);
    ComUserLevel_->lineEdit()->installEventFilter(this);
    UsrUserName_->installEventFilter(this);
    inputs->addWidget(ComUserLevel_, 3, 1);
    for (int i = 0; i < captions.size(); ++i)
        labels.at(i)->setBuddy(inputs->itemAtPosition(i, 1)->widget());
    top->addLayout(inputs, 1);

    auto* lblLabel1 = new QLabel(QString::fromUtf8(kExplanation), Frame1);
    lblLabel1->setObjectName(QStringLiteral("lblLabel1"));
    lblLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addSpacing(8);
    top->addWidget(lblLabel1);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Frame1);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(buttonFont());
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    IsBAddUser_ = addButton("IsBAddUser", QStringLiteral("添加"));
    IsBDel_ = addButton("IsBDel", QStringLiteral("删除"));
    IsBCancel_ = addButton("IsBCancel", QStringLiteral("取消"));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* hint =
        new QLabel(QStringLiteral("您可以直接修改表格中的密码来更改对应用户的密码!"), Frame1);
    hint->setObjectName(QStringLiteral("lbl_4"));
    layout->addWidget(hint);

    auto* gridCaption = new QLabel(QStringLiteral("系统用户信息设置"), Frame1);
    gridCaption->setObjectName(QStringLiteral("dgUserCaption"));
    gridCaption->setAlignment(Qt::AlignCenter);
    gridCaption->setFrameShape(QFrame::Panel);
    layout->addWidget(gridCaption);
    dgUser_ = new QTableView(Frame1);
    dgUser_->setObjectName(QStringLiteral("dgUser"));
    dgUser_->setModel(users_);
    dgUser_->setItemDelegateForColumn(UserListModel::PasswordColumn, new PasswordDelegate(dgUser_));
    dgUser_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgUser_->setSelectionMode(QAbstractItemView::SingleSelection);
    dgUser_->horizontalHeader()->setStretchLastSection(true);
    dgUser_->horizontalHeader()->setDefaultSectionSize(130);
    dgUser_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    dgUser_->setMinimumHeight(fontMetrics().height() * 8);
    layout->addWidget(dgUser_, 1);

    connect(IsBAddUser_, &QPushButton::clicked, this, &frmUser::IsBAddUser_Click);
    connect(IsBDel_, &QPushButton::clicked, this, &frmUser::IsBDel_Click);
    connect(IsBCancel_, &QPushButton::clicked, this, &frmUser::IsBCancel_Click);
    connect(users_, &UserListModel::writeFailed, this,
            [](const QString& why) { showErrorBox(why); });

    resize(sizeHint().expandedTo(QSize(560, 420)));
    setFixedSize(size());
}

bool frmUser::Load() {
    return showingDbErrors([this] { users_->Load(); });
}

bool frmUser::rightsGranted() {
    if (isSuperAdmin())
        return true;
    showNoRights();
    return false;
}

bool frmUser::testsOnLeaving(QEvent* event) const {
    if (closing_ || !isVisible())
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        reason != Qt::MouseFocusReason)
        return false; // a box opening, the window deactivated, focus set by a test
    // A click on Cancel closes without tests; a click on Add runs them itself.
    const QWidget* next = QApplication::focusWidget();
    return reason != Qt::MouseFocusReason || (next != IsBCancel_ && next != IsBAddUser_);
}

bool frmUser::eventFilter(QObject* watched, QEvent* event) {
    const bool levelBox = watched == ComUserLevel_ || watched == ComUserLevel_->lineEdit();
    const bool passwordBox = watched == txtPws1_[0] || watched == txtPws1_[1];
    if (event->type() == QEvent::KeyPress && (levelBox || passwordBox)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild(); // Enter moves on, as Tab would
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && passwordBox) {
        auto* box = static_cast<QLineEdit*>(watched);
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    if (event->type() == QEvent::FocusOut && testsOnLeaving(event)) {
        if (watched == ComUserLevel_)
            levelTest();
        else if (watched == UsrUserName_)
            nameTest();
    }
    return QDialog::eventFilter(watched, event);
}

void frmUser::levelTest() {
    if (closing_)
        return;
    chosenLevel_ = LevelFromName(ComUserLevel_->currentText());
    if (chosenLevel_ == 0) {
        ShowMsg(QStringLiteral("请选择合法的职位!"), MsgInformation);
        ComUserLevel_->setFocus(Qt::OtherFocusReason);
    }
}

void frmUser::nameTest() {
    if (closing_)
        return;
    nameAccepted_ = false;
    const QString name = UsrUserName_->text();
    QString refusal = UserNameProblem(name);
    const bool tested = showingDbErrors([&] {
        if (refusal.isEmpty() && UserNameExists(CurrentDb(), name))
            refusal = QStringLiteral("库里已经有改用名,请输入新的用户名称!");
    });
    if (!tested)
        return;
    if (!refusal.isEmpty()) {
        ShowMsg(refusal, MsgInformation);
        UsrUserName_->setFocus(Qt::OtherFocusReason);
        return;
    }
    nameAccepted_ = true;
}

void frmUser::IsBAddUser_Click() {
    if (!rightsGranted())
        return;
    if (txtPws1_[0]->text() != txtPws1_[1]->text()) {
        ShowMsg(QStringLiteral("输入的密码二次不一致,请确认!"), MsgInformation);
        txtPws1_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!CheckRequiredFields(this))
        return;
    levelTest();
    if (chosenLevel_ == 0)
        return;
    nameTest();
    if (!nameAccepted_)
        return;
    const std::optional<QString> failure = dbFailureOf([&] {
        AddUser(CurrentDb(), UsrUserName_->text(), txtPws1_[0]->text(), chosenLevel_);
        UsrUserName_->clear();
        txtPws1_[0]->clear();
        txtPws1_[1]->clear();
        users_->Load();
    });
    if (!failure)
        return;
    // Another copy of the program may have added the name since the name test.
    nameTest();
    if (nameAccepted_)
        showErrorBox(*failure);
}

void frmUser::IsBDel_Click() {
    if (!rightsGranted())
        return;
    const int row = dgUser_->currentIndex().row();
    if (row < 0 || row >= users_->rowCount())
        return;
    const QString name = users_->userName(row);
    const QVariant id = users_->userId(row);
    const QString lastAdmin = QStringLiteral("不能删除唯一一个超级管理员!");
    showingDbErrors([&] {
        if (IsLastSuperAdmin(CurrentDb(), id)) {
            ShowMsg(lastAdmin, MsgInformation);
            return;
        }
        if (ShowMsg(QStringLiteral("您确认要删除 用户:") + name + QStringLiteral("的相关信息?"),
                    MsgOkCancelAsk) == AnswerCancel)
            return;
        // Tested again with the deletion: another window may have deleted an administrator.
        if (DeleteUser(CurrentDb(), id) == DeleteUserResult::LastSuperAdmin)
            ShowMsg(lastAdmin, MsgInformation);
        users_->Load();
    });
}

void frmUser::IsBCancel_Click() {
    closing_ = true;
    close();
}

void frmUser::closeEvent(QCloseEvent* event) {
    closing_ = true;
    QDialog::closeEvent(event);
}

void ShowUserWindow(QWidget* parent) {
    if (!isSuperAdmin()) {
        showNoRights();
        return;
    }
    frmUser window(parent);
    if (!window.Load())
        return;
    window.exec();
}

} // namespace juanzi
