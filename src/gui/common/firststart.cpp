/*
 * Leads a user without a question bank to one: creating it, pointing to an existing one, or
 * importing an Access bank. offerFirstStart runs the loop; it shows the choice, opens the
 * follow-up dialogs for the chosen way and returns to the choice when one of them is cancelled or
 * fails. New and imported banks go to the same path in the user folder, whereas opening an
 * existing bank only reports the choice and leaves the question of where to the caller. The path
 * dialogs share their browse rows and button bars through the local helpers.
 */
#include "firststart.h"

#include "accessconversion.h"
#include "filechooser.h"
#include "messageservice.h"

#include "compose/newbank.h"
#include "core/currentdb.h"
#include "core/settings.h"
#include "users/password.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// done(way) closes the dialog and makes `way` the return value of exec(), which is how
// offerFirstStart learns the choice.
QPushButton* wayButton(QDialog* dialog, const QString& name, const QString& text, int way) {
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, way] { dialog->done(way); });
    return button;
}

// No separator is inserted, so this relies on UserFolder() ending with one. Creation and import
// must both use this path.
QString bankInUserFolder() {
    return UserFolder() + QStringLiteral("Data.mdb");
}

// A row of a path box and its 浏览… button, which fills the box with what `choose` gives.
QHBoxLayout* pathRow(QLineEdit* box, QPushButton* browse, const std::function<QString()>& choose) {
    // Push buttons in a dialog are auto-default, so a focused browse button would otherwise take
    // Enter away from cmdOK.
    browse->setAutoDefault(false);
    // `choose` is captured by value because the click comes long after this function has returned.
    // With `box` as the context object, the connection ends when the box is destroyed.
    QObject::connect(browse, &QPushButton::clicked, box, [box, choose] {
        // An empty result means the user cancelled; what was typed before then stays.
        if (const QString chosen = choose(); !chosen.isEmpty())
            box->setText(chosen);
    });
    // The row has no parent yet; the caller must add it to a layout, which takes ownership.
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(browse);
    return row;
}

// The dialog's buttons: `okText` (cmdOK, the default) accepts, 取消 (cmdCancel) rejects.
QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okText) {
    auto* buttons = new QDialogButtonBox(dialog);
    auto* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Accepting closes the dialog without looking at the input, so callers have to cope with empty
    // boxes. dlgNewBank builds its own bar for that reason: its button must run a check first.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

dlgOpenBank::dlgOpenBank(const QString& offered, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgOpenBank"));
    setWindowTitle(QStringLiteral("打开已有题库"));
    auto* prompt = new QLabel(QStringLiteral("请输入已有题库的位置: 题库文件（如 Data.mdb）的路径，"
                                             "或以 postgresql:// 开头的服务器地址。"),
                              this);
    prompt->setWordWrap(true);
    txtLocation_ = new QLineEdit(offered, this);
    txtLocation_->setObjectName(QStringLiteral("txtLocation"));
    txtLocation_->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("浏览(&B)…"), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(pathRow(txtLocation_, browse, [this] {
        return chooseExistingFile(this, QStringLiteral("选择题库文件"),
                                  QStringLiteral("题库文件 (*.mdb);;所有文件 (*)"));
    }));
    layout->addWidget(okCancelButtons(this, QStringLiteral("打开")));
    txtLocation_->setFocus();
    // With the offered location selected, typing replaces it at once, while Enter accepts it as it
    // is.
    txtLocation_->selectAll();
}

// Trimmed, so a pasted path with stray blanks works. The result is empty when the box was left
// blank, since the dialog accepts that too.
QString dlgOpenBank::location() const {
    return txtLocation_->text().trimmed();
}

dlgAccessExtras::dlgAccessExtras(const QString& accessBank, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgAccessExtras"));
    setWindowTitle(QStringLiteral("从 Access 题库导入"));
    // The folder that holds the bank, not the bank itself: for /old/Data.mdb the doc folder is
    // looked for at /old/doc and the template right in /old.
    const QDir beside = QFileInfo(accessBank).dir();
    auto* intro = new QLabel(QStringLiteral("原来的程序还把题目文档放在 doc 文件夹中，并有试卷模板"
                                            "（试卷模板.doc）。请指出它们，以便一起导入；"
                                            "没有的可以不填。"),
                             this);
    intro->setWordWrap(true);
    txtDocFolder_ = new QLineEdit(this);
    txtDocFolder_->setObjectName(QStringLiteral("txtDocFolder"));
    txtDocFolder_->setMinimumWidth(360);
    // The box is filled in only when the entry exists, so an untouched dialog doesn't hand a
    // missing path to the import.
    if (beside.exists(QStringLiteral("doc")))
        txtDocFolder_->setText(beside.filePath(QStringLiteral("doc")));
    txtTemplate_ = new QLineEdit(this);
    txtTemplate_->setObjectName(QStringLiteral("txtTemplate"));
    if (beside.exists(QStringLiteral("试卷模板.doc")))
        txtTemplate_->setText(beside.filePath(QStringLiteral("试卷模板.doc")));
    auto* browseDocs = new QPushButton(QStringLiteral("浏览(&D)…"), this);
    browseDocs->setObjectName(QStringLiteral("cmdBrowseDocFolder"));
    auto* browseTemplate = new QPushButton(QStringLiteral("浏览(&T)…"), this);
    browseTemplate->setObjectName(QStringLiteral("cmdBrowseTemplate"));
    auto* form = new QFormLayout;
    // `beside` is copied into the lambda because it is a local of the constructor. Browsing for
    // the folder starts next to the bank, even when the box already holds another path.
    form->addRow(
        QStringLiteral("doc 文件夹(可不填):"), pathRow(txtDocFolder_, browseDocs, [this, beside] {
            return chooseFolder(this, QStringLiteral("选择原来的 doc 文件夹"), beside.path());
        }));
    form->addRow(QStringLiteral("试卷模板(可不填):"), pathRow(txtTemplate_, browseTemplate, [this] {
                     return chooseExistingFile(this, QStringLiteral("选择原来的试卷模板"),
                                               QStringLiteral("Word 文档 (*.doc *.docx)"));
                 }));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this, QStringLiteral("导入")));
}

QString dlgAccessExtras::docFolder() const {
    return txtDocFolder_->text().trimmed();
}

// Empty means that no template is to be imported; docFolder() follows the same convention.
QString dlgAccessExtras::oldTemplate() const {
    return txtTemplate_->text().trimmed();
}

// Two outcomes need telling apart: nullopt when the dialog was cancelled, and a string, possibly
// empty, when it was accepted.
std::optional<QString> askBankLocation(QWidget* window, const QString& offered) {
    dlgOpenBank dialog(offered, window);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.location();
}

// The ways are numbered from 2 because QDialog uses 0 for Rejected and 1 for Accepted. The buttons
// thus end exec() with 2, 3 or 4, while 退出, Esc and the close button all give 0.
dlgFirstStart::dlgFirstStart(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgFirstStart"));
    setWindowTitle(msgCaption());
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("还没有题库。请选择开始的方式:"), this);
    layout->addWidget(intro);
    layout->addWidget(
        wayButton(this, QStringLiteral("cmdNewBank"), QStringLiteral("新建题库(&N)"), NewBank));
    layout->addWidget(wayButton(this, QStringLiteral("cmdOpenBank"),
                                QStringLiteral("打开已有题库(&O)"), OpenBank));
    layout->addWidget(wayButton(this, QStringLiteral("cmdImportAccess"),
                                QStringLiteral("从 Access 题库导入(&I)"), ImportAccess));
    auto* quit = new QPushButton(QStringLiteral("退出(&Q)"), this);
    quit->setObjectName(QStringLiteral("cmdQuit"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(quit);
}

dlgNewBank::dlgNewBank(const QString& location, QWidget* parent)
    : QDialog(parent), location_(location) {
    setObjectName(QStringLiteral("dlgNewBank"));
    setWindowTitle(QStringLiteral("新建题库"));
    txtAdmin_ = new QLineEdit(QStringLiteral("admin"), this);
    txtAdmin_->setObjectName(QStringLiteral("txtAdmin"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("管理员名称:"), txtAdmin_);
    const QString labels[2] = {QStringLiteral("密码:"), QStringLiteral("确认密码:")};
    // Index 0 is the password and index 1 its repetition; create() reads them in that order. The
    // length limit applies to both, so that an overlong password is cut alike in each box and they
    // still match.
    for (int i = 0; i < 2; ++i) {
        txtPws_[i] = new QLineEdit(this);
        txtPws_[i]->setObjectName(QStringLiteral("txtPws%1").arg(i));
        txtPws_[i]->setEchoMode(QLineEdit::Password);
        txtPws_[i]->setMaxLength(kMaxPasswordLength);
        form->addRow(labels[i], txtPws_[i]);
    }
    chkDemo_ = new QCheckBox(QStringLiteral("加入示例试题"), this);
    chkDemo_->setObjectName(QStringLiteral("chkDemo"));
    chkDemo_->setChecked(true);
    form->addRow(QString(), chkDemo_);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("创建"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdCreate"));
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Goes to create() and not to accept(), so the dialog stays open with its input until the bank
    // really exists.
    connect(buttons, &QDialogButtonBox::accepted, this, &dlgNewBank::create);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("题库将保存在 %1").arg(location_), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Runs check, creation and remembering in that order, and only the first two can keep the dialog
// open. The user can then correct the input and press 创建 again.
void dlgNewBank::create() {
    // The name is trimmed but the passwords are not, as blanks may belong to them: " admin "
    // becomes "admin", while a password "a " keeps its blank.
    const NewAdmin admin{txtAdmin_->text().trimmed(), txtPws_[0]->text(), txtPws_[1]->text()};
    if (const QString problem = newAdminProblem(admin); !problem.isEmpty()) {
        // After the message the focus goes to the name box if the name is empty, otherwise to the
        // first password box.
        ShowMsg(problem, MsgInformation);
        (admin.name.isEmpty() ? txtAdmin_ : txtPws_[0])->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The bank comes with its administrator from one call. The repeated password isn't passed on,
    // since newAdminProblem has already seen both.
    if (const auto bank =
            createBankWithAdmin(location_, admin.name, admin.password, chkDemo_->isChecked());
        !bank) {
        showErrorBox(bank.message());
        return;
    }
    // Offered by the login window; the new bank stands whether or not it is remembered.
    (void)WriteIniValue(QStringLiteral("UserName"), admin.name);
    accept();
}

// Each `break` below leaves only the switch, so the loop shows the choice again; the returns are
// the only way out.
bool offerFirstStart(QWidget* window) {
    for (;;) {
        // Built anew in each round, so no result or focus from the previous one remains.
        dlgFirstStart ways(window);
        switch (ways.exec()) {
        case dlgFirstStart::NewBank:
            // Accepted means that create() has succeeded, so the bank file is in place when true
            // is returned.
            if (dlgNewBank(bankInUserFolder(), window).exec() == QDialog::Accepted)
                return true;
            break;
        // Nothing has been opened or checked yet. The caller must still ask for the location, as
        // resolveDatabasePathAsking does with askBankLocation.
        case dlgFirstStart::OpenBank:
            return true;
        case dlgFirstStart::ImportAccess: {
            const QString source =
                chooseExistingFile(window, QStringLiteral("选择 Access 题库"),
                                   QStringLiteral("Access 题库 (*.mdb *.accdb)"));
            // Cancelling the file dialog is no wish to quit, so the ways are offered again.
            if (source.isEmpty())
                break;
            dlgAccessExtras extras(source, window);
            // The order matters: the import starts only once the extras are confirmed, because it
            // needs both paths. If it returns false, the user is back at the choice and may try
            // another bank.
            if (extras.exec() == QDialog::Accepted &&
                importAccessBank(source, bankInUserFolder(), extras.docFolder(),
                                 extras.oldTemplate()))
                return true;
            break;
        }
        // Reached with Rejected, which the caller treats as the wish to end the program.
        default:
            return false;
        }
    }
}

} // namespace juanzi
