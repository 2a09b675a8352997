/*
 * Runs the modal dialog that maintains user accounts. Input boxes feed addUser, while the grid
 * edits stored users through a shared UserListModel and two column delegates. The tests for name
 * and level run when the user leaves a box and again on Add, and leave their results in
 * nameAccepted_ and chosenLevel_. A password typed into the grid travels from its delegate to
 * confirmPassword, which stores it only after a matching second entry. Rights are tested on
 * opening and again before a change, and closing_ silences the tests once the window is going
 * away.
 */
#include "frmuser.h"

#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"
#include "gui/controls/requiredfields.h"
#include "ui_frmuser.h"
#include "users/password.h"
#include "users/userlist.h"
#include "users/userstore.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

namespace juanzi {

namespace {

// The password cell's editor hides what is typed. What it takes is handed on for a second
// entry instead of being stored: the call comes after the editor has closed.
class PasswordDelegate : public QStyledItemDelegate {
public:
    using Typed = std::function<void(const QPersistentModelIndex&, const QString&)>;
    // The parent also serves as the context of the delayed call in setModelData: once it is
    // destroyed, a pending call is dropped.
    PasswordDelegate(Typed typed, QObject* parent)
        : QStyledItemDelegate(parent), typed_(std::move(typed)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The base class picks the editor, so the cast is tested before the line edit's settings
        // are applied.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setEchoMode(QLineEdit::Password);
            line->setMaxLength(kMaxPasswordLength);
        }
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        const QString password = static_cast<QLineEdit*>(editor)->text();
        if (password.isEmpty())
            return; // an editor closed without typing is no new password
        // The lambda holds copies, since the editor is gone when it runs. The persistent index
        // follows its cell if rows move in between, and turns invalid if the row disappears, which
        // confirmPassword tests.
        QTimer::singleShot(0, parent(),
                           [typed = typed_, cell = QPersistentModelIndex(index), password] {
                               typed(cell, password);
                           });
    }

private:
    Typed typed_;
};

// The level cell's editor: the three level names; a choice is stored at once.
class LevelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        // The level number goes in as item data, so setEditorData and setModelData work with
        // numbers and never parse the names. A stored 2 selects index 1; a number outside 1 to 3
        // is not found and selects nothing.
        for (int level = 1; level <= 3; ++level)
            combo->addItem(levelName(level), level);
        // activated comes from a choice by the user, not from setCurrentIndex, so filling the
        // editor in setEditorData does not commit anything.
        connect(combo, &QComboBox::activated, this, &LevelDelegate::commitAndClose);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toInt()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The rights are tested again here, as another administrator may have taken them;
        // a refusal is shown once the editor has closed.
        if (const std::optional<RightsRefusal> refusal = rightsRefusal(kSuperAdminLevel)) {
            QTimer::singleShot(0, model, [why = *refusal] { showRefusal(why); });
            return;
        }
        model->setData(index, static_cast<QComboBox*>(editor)->currentData());
    }

private:
    // Works only as a slot, because sender() tells which cell's combo was used. The commit must
    // come first: the view answers it by calling setModelData, which reads the combo, and
    // closeEditor then lets the editor go.
    void commitAndClose() {
        auto* combo = static_cast<QWidget*>(sender());
        emit commitData(combo);
        emit closeEditor(combo);
    }
};

// The message for a password shorter than the window gives; empty when it is long enough.
QString shortPasswordProblem(const QString& password) {
    if (password.size() >= kMinPasswordLength)
        return {};
    return QStringLiteral("密码太短: 至少要%1个字符(字母、数字或符号均可),请重新输入!")
        .arg(kMinPasswordLength);
}

QFont buttonFont() {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

frmUser::frmUser(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    // The Ui object may end with the constructor: the widgets belong to the window, and only those
    // needed later are kept as members.
    Ui::frmUser ui;
    ui.setupUi(this);
    UsrUserName_ = ui.UsrUserName;
    txtPws1_ = {ui.txtPws1_0, ui.txtPws1_1};
    ComUserLevel_ = ui.ComUserLevel;
    IsBAddUser_ = ui.IsBAddUser;
    IsBCancel_ = ui.IsBCancel;
    dgUser_ = ui.dgUser;

    UsrUserName_->installEventFilter(this);
    for (QLineEdit* box : txtPws1_) {
        box->setMaxLength(kMaxPasswordLength);
        box->installEventFilter(this);
    }
    ComUserLevel_->installEventFilter(this);
    // lineEdit() is null unless the combo is editable, so the form must keep it editable.
    ComUserLevel_->lineEdit()->installEventFilter(this);
    // Verdana at 8.25 point: a size Designer cannot hold (whole points only).
    for (QPushButton* b : {IsBAddUser_, ui.IsBDel, IsBCancel_, ui.cmdClose})
        b->setFont(buttonFont());

    users_ = new UserListModel(CurrentDb(), this);
    dgUser_->setModel(users_);
    dgUser_->setItemDelegateForColumn(
        UserListModel::PasswordColumn,
        new PasswordDelegate([this](const QPersistentModelIndex& cell,
                                    const QString& password) { confirmPassword(cell, password); },
                             this));
    // The view does not take ownership of delegates; their parents free them.
    dgUser_->setItemDelegateForColumn(UserListModel::LevelColumn, new LevelDelegate(dgUser_));
    dgUser_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    dgUser_->setMinimumHeight(fontMetrics().height() * 8);

    connect(IsBAddUser_, &QPushButton::clicked, this, &frmUser::IsBAddUser_Click);
    connect(ui.IsBDel, &QPushButton::clicked, this, &frmUser::IsBDel_Click);
    connect(IsBCancel_, &QPushButton::clicked, this, &frmUser::IsBCancel_Click);
    connect(ui.cmdClose, &QPushButton::clicked, this, &frmUser::IsBCancel_Click);
    // Queued: a box shown while the grid commits an edit would disturb its editor.
    connect(
        users_, &UserListModel::writeFailed, this, [](const QString& why) { showErrorBox(why); },
        Qt::QueuedConnection);
    connect(
        users_, &UserListModel::refused, this,
        [](const QString& why) { ShowMsg(why, MsgInformation); }, Qt::QueuedConnection);

    // The layout's wish counts where it exceeds the minimum, separately for width and height: a
    // hint of 600 by 400 gives 600 by 420. The size is then frozen.
    resize(sizeHint().expandedTo(QSize(560, 420)));
    setFixedSize(size());
}

bool frmUser::Load() {
    return showingDbErrors([this] {
        users_->Load();
        showCurrentRow(0);
    });
}

// With four rows, a request for row 4 gives row 3 and -1 gives row 0. An empty list is skipped, as
// std::clamp needs an upper bound that is not below the lower one.
void frmUser::showCurrentRow(int row) {
    const int last = users_->rowCount() - 1;
    if (last >= 0)
        dgUser_->setCurrentIndex(users_->index(std::clamp(row, 0, last), 0));
}

bool frmUser::rightsGranted() {
    return rightsHeldNow(kSuperAdminLevel);
}

// Expects a FocusOut event, because the cast below is unchecked; eventFilter tests the type first.
bool frmUser::testsOnLeaving(QEvent* event) const {
    if (closing_ || !isVisible())
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        reason != Qt::MouseFocusReason)
        return false; // a box opening, the window deactivated, focus set by a test
    // A click on Cancel closes without tests; a click on Add runs them itself.
    const QWidget* next = QApplication::focusWidget();
    // Qt has already switched focusWidget() to the widget gaining the focus when FocusOut arrives,
    // so it names the one clicked.
    return reason != Qt::MouseFocusReason || (next != IsBCancel_ && next != IsBAddUser_);
}

bool frmUser::eventFilter(QObject* watched, QEvent* event) {
    const bool levelBox = watched == ComUserLevel_ || watched == ComUserLevel_->lineEdit();
    const bool passwordBox = watched == txtPws1_[0] || watched == txtPws1_[1];
    if (event->type() == QEvent::KeyPress && (levelBox || passwordBox)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is swallowed here; passed on, it could reach the dialog and press its
            // default button.
            focusNextChild(); // Enter moves on, as Tab would
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && passwordBox) {
        auto* box = static_cast<QLineEdit*>(watched);
        // Delayed until the event loop runs again, since the mouse press that brought the focus
        // would otherwise clear the selection.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    if (event->type() == QEvent::FocusOut && testsOnLeaving(event)) {
        if (watched == ComUserLevel_)
            levelTest();
        else if (watched == UsrUserName_)
            nameTest();
    }
    // A failed test does not hold the event back: the box still has to process its loss of focus.
    return QDialog::eventFilter(watched, event);
}

void frmUser::levelTest() {
    if (closing_)
        return;
    // Zero stands for no legal level and is what IsBAddUser_Click looks for. The focus goes back
    // with OtherFocusReason, so that the box losing it does not start its own test and a second
    // message.
    chosenLevel_ = levelFromName(ComUserLevel_->currentText());
    if (chosenLevel_ == 0) {
        ShowMsg(QStringLiteral("请选择合法的职位!"), MsgInformation);
        ComUserLevel_->setFocus(Qt::OtherFocusReason);
    }
}

void frmUser::nameTest() {
    if (closing_)
        return;
    // Cleared first, so that a database error leaves the name unaccepted as well. The database is
    // asked only when userNameProblem has no objection.
    nameAccepted_ = false;
    const QString name = UsrUserName_->text();
    QString refusal = userNameProblem(name);
    const bool tested = showingDbErrors([&] {
        if (refusal.isEmpty() && userNameExists(CurrentDb(), name))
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

// Repeats both tests, because a click on Add skips them when the focus leaves. They report only
// through their members, hence the checks after the calls.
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
    if (const QString tooShort = shortPasswordProblem(txtPws1_[0]->text()); !tooShort.isEmpty()) {
        ShowMsg(tooShort, MsgInformation);
        txtPws1_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Copied before the box is cleared, as rowOf needs the name afterwards to select the new row.
    const QString name = UsrUserName_->text();
    const std::optional<QString> failure = dbFailureOf([&] {
        addUser(CurrentDb(), name, txtPws1_[0]->text(), chosenLevel_);
        UsrUserName_->clear();
        txtPws1_[0]->clear();
        txtPws1_[1]->clear();
        users_->Load();
        showCurrentRow(users_->rowOf(name));
    });
    if (!failure)
        return;
    // Another copy of the program may have added the name since the name test.
    nameTest();
    // If the name is now taken, nameTest has already said so and the database's own error stays
    // hidden. If the name is still free, something else failed and that error is shown.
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
        // Asked before the confirmation, so that nobody confirms a deletion that would then be
        // refused.
        if (isLastSuperAdmin(CurrentDb(), id)) {
            ShowMsg(lastAdmin, MsgInformation);
            return;
        }
        if (ShowMsg(QStringLiteral("您确认要删除 用户:") + name + QStringLiteral("的相关信息?"),
                    MsgOkCancelAsk | MsgDefaultSecond) != AnswerOk)
            return;
        // Tested again with the deletion: another window may have deleted an administrator.
        if (deleteUser(CurrentDb(), id) == UserChangeResult::LastSuperAdmin)
            ShowMsg(lastAdmin, MsgInformation);
        // Reloaded even after a refusal, as that means the list on screen no longer matches the
        // table.
        users_->Load();
        showCurrentRow(row); // the row that followed, or the new last row
    });
}

// Called from the event loop after the cell's editor has closed. Every early return leaves the
// stored password as it was.
void frmUser::confirmPassword(const QPersistentModelIndex& cell, const QString& password) {
    if (!cell.isValid())
        return;
    if (const QString tooShort = shortPasswordProblem(password); !tooShort.isEmpty()) {
        ShowMsg(tooShort + QStringLiteral("\n密码没有修改。"), MsgInformation);
        return;
    }
    const std::optional<QString> again = messageService().passwordBox(
        QStringLiteral("请再输入一次用户 %1 的新密码:").arg(users_->userName(cell.row())),
        msgCaption());
    if (!again)
        return;
    if (*again != password) {
        ShowMsg(QStringLiteral("两次输入的密码不一致,密码没有修改!"), MsgInformation);
        return;
    }
    // Tested after the second entry, because the rights may have changed while the box was open.
    if (!rightsHeldNow(kSuperAdminLevel))
        return;
    users_->setData(cell, password);
}

// QDialog would answer Esc through reject(), without setting closing_ first.
void frmUser::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        IsBCancel_Click(); // closes as 取消 does, without the tests on leaving an input
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmUser::IsBCancel_Click() {
    // Set before close(), as closing moves the focus and would otherwise start a test with its
    // message.
    closing_ = true;
    close();
}

void frmUser::closeEvent(QCloseEvent* event) {
    // The title bar's close button arrives here without passing through IsBCancel_Click. The flag
    // is not reset, so a closed window cannot be reused; showUserWindow builds a new one per call.
    closing_ = true;
    QDialog::closeEvent(event);
}

void showUserWindow(QWidget* parent) {
    if (!rightsHeldNow(kSuperAdminLevel))
        return;
    frmUser window(parent);
    // The list is read before the window appears, so a failed read shows its error box and no
    // empty window.
    if (!window.Load())
        return;
    window.exec();
}

} // namespace juanzi
