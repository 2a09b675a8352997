/*
 * Tests the first start of an installed program that has no question bank yet: the dialog offering
 * to create, open or import one, and what each way leaves behind. The dialogs are modal and block
 * the call that opens them, so the clicks are arranged beforehand with whenModal and run inside
 * the dialog's event loop. InstalledLayout, made after TestEnvironment, supplies the user folder
 * where new banks go; without it a location is asked in an input box. An empty path from
 * resolveDatabasePathAsking goes together with the program being ended.
 */
#include "compose/newbank.h"
#include "core/currentdb.h"
#include "core/settings.h"
#include "gui/common/filechooser.h"
#include "gui/common/firststart.h"
#include "gui/common/opendatabase.h"
#include "gui/users/frmlogin.h"
#include "support/installedlayout.h"
#include "support/testenv.h"
#include "users/userstore.h"

#include "../users/logsin.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// Runs `act` on the modal dialog named `name` once it is open (inside its exec()); looks for
// it at the next turns of the event loop, a bounded number of times.
void whenModal(const QString& name, const std::function<void(QWidget*)>& act, int turns = 1000) {
    // Name and function are captured by value, since the caller's arguments are gone when the
    // timer fires. Each look that fails arranges the next one with turns - 1, so 1000 means at
    // most 1000 looks. After the last one act simply never runs, which tests notice by a flag set
    // inside it.
    QTimer::singleShot(0, [name, act, turns] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name)
            act(modal);
        else if (turns > 1)
            whenModal(name, act, turns - 1);
    });
}

// Finds the button by its object name, so the tests do not depend on the text it shows.
void click(QWidget* dialog, const char* button) {
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// The two passwords are separate so that a mismatch can be typed in. The name is fixed here; a
// test that needs another one must set txtAdmin after this call.
void fillNewBank(QWidget* dialog, const QString& first, const QString& second, bool demo) {
    dialog->findChild<QLineEdit*>("txtAdmin")->setText("teacher");
    dialog->findChild<QLineEdit*>("txtPws0")->setText(first);
    dialog->findChild<QLineEdit*>("txtPws1")->setText(second);
    dialog->findChild<QCheckBox*>("chkDemo")->setChecked(demo);
}

// Opens the bank on a connection of its own, apart from CurrentDb(). -1 means that it could not be
// opened, 0 that it holds no 选择题.
int questionCount(const QString& bank) {
    const auto db = clsCurrentDb::open(bank);
    return db ? (*db)->CountRecords(QStringLiteral("选择题")) : -1;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void installedWithoutBankOffersWays();
    void waysTakenWithTheKeyboard();
    void newBankHoldsAdminAndDemo_data();
    void newBankHoldsAdminAndDemo();
    void loginOffersNewAdministrator();
    void newAdminRefusals_data();
    void newAdminRefusals();
    void openExistingAsksForLocation();
    void accessBankImportedIntoUserFolder();
    void workingFolderKeepsThePrompt();
};

void TestFirstStart::installedWithoutBankOffersWays() {
    TestEnvironment env;
    InstalledLayout installed;
    bool offered = false;
    whenModal("dlgFirstStart", [&](QWidget* dialog) {
        offered = true;
        for (const char* way : {"cmdNewBank", "cmdOpenBank", "cmdImportAccess"})
            QVERIFY(dialog->findChild<QPushButton*>(way));
        // Quitting gives no path and ends the program once, as checked below.
        click(dialog, "cmdQuit");
    });
    QCOMPARE(resolveDatabasePathAsking(), QString());
    QVERIFY(offered);
    QCOMPARE(env.programEnds(), 1);
    QVERIFY(env.messages().inputBoxes.isEmpty());
}

// The ways in are taken with the keyboard alone: Tab moves between them, Enter takes one.
void TestFirstStart::waysTakenWithTheKeyboard() {
    TestEnvironment env;
    dlgFirstStart ways;
    ways.show();
    // Keyboard focus belongs to the active window, and showing a window does not by itself make it
    // active.
    QApplication::setActiveWindow(&ways);
    QWidget* first = ways.findChild<QPushButton*>("cmdNewBank");
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ways.findChild<QPushButton*>("cmdOpenBank"));
    // Enter goes to the widget that Tab reached, so the result below proves both steps: OpenBank
    // and not NewBank.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(ways.result(), int(dlgFirstStart::OpenBank));
    QVERIFY(!ways.isVisible());
    // An & in a button's text marks the letter that presses it together with Alt; in these texts
    // it stands in brackets.
    for (const char* way : {"cmdNewBank", "cmdOpenBank", "cmdImportAccess", "cmdQuit"})
        QVERIFY(ways.findChild<QPushButton*>(way)->text().contains("(&"));
}

void TestFirstStart::newBankHoldsAdminAndDemo_data() {
    QTest::addColumn<bool>("demo");
    QTest::newRow("with demo") << true;
    QTest::newRow("empty") << false;
}

void TestFirstStart::newBankHoldsAdminAndDemo() {
    QFETCH(bool, demo);
    TestEnvironment env;
    InstalledLayout installed;
    whenModal("dlgFirstStart", [](QWidget* dialog) { click(dialog, "cmdNewBank"); });
    // Arranged before the first dialog opens. While dlgFirstStart is the active one this keeps
    // looking, and it acts once dlgNewBank has taken its place.
    whenModal("dlgNewBank", [demo](QWidget* dialog) {
        fillNewBank(dialog, "pw-1", "pw-1", demo);
        click(dialog, "cmdCreate");
    });
    const QString bank = installed.user() + "Data.mdb";
    QCOMPARE(resolveDatabasePathAsking(), bank);
    QCOMPARE(env.programEnds(), 0);
    // The demo box decides whether the new bank has questions at all.
    QCOMPARE(questionCount(bank) > 0, demo);
    // The login window offers the new administrator, who logs in.
    QCOMPARE(ReadIniValue("UserName"), QString("teacher"));
    QVERIFY(logsIn("teacher", "pw-1"));
    // A wrong password must fail, or the login above would prove nothing about the one that was
    // typed in.
    QVERIFY(!logsIn("teacher", "pw-2"));
}

// The login window shown after 新建题库 offers the new administrator's name.
void TestFirstStart::loginOffersNewAdministrator() {
    TestEnvironment env;
    InstalledLayout installed;
    whenModal("dlgFirstStart", [](QWidget* dialog) { click(dialog, "cmdNewBank"); });
    whenModal("dlgNewBank", [](QWidget* dialog) {
        fillNewBank(dialog, "pw-123", "pw-123", false);
        click(dialog, "cmdCreate");
    });
    // Nothing asks for the path explicitly here: the login window itself leads to the first-start
    // dialogs, so the clicks must be arranged before it is made. Its name box is then filled with
    // the administrator just created.
    frmLogin login;
    login.show();
    QCOMPARE(login.findChild<QLineEdit*>("TxtUser")->text(), QString("teacher"));
    QCOMPARE(env.programEnds(), 0);
}

void TestFirstStart::newAdminRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("mismatch") << "admin"
                              << "abc"
                              << "abd"
                              << "输入的密码二次不一致,请确认!";
    // The two entries agree, so only their being empty can be the reason for refusal.
    QTest::newRow("empty password") << "admin"
                                    << ""
                                    << ""
                                    << "密码不能为空,请输入密码!";
    // A name of blanks counts as none.
    QTest::newRow("no name") << "  "
                             << "abc"
                             << "abc"
                             << "管理员名称不能为空,请输入管理员名称!";
    // One character over the limit of 256.
    QTest::newRow("too long") << "admin" << QString(257, 'x') << QString(257, 'x')
                              << "密码太长: 最多 256 个字符,请缩短密码!";
}

void TestFirstStart::newAdminRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    // The rule is checked on its own first, then once more through the dialog, which must show the
    // same message.
    QCOMPARE(newAdminProblem({name, first, second}), message);
    if (first.size() > 256)
        return; // the dialog's boxes cannot take it
    TestEnvironment env;
    InstalledLayout installed;
    const QString bank = installed.user() + "Data.mdb";
    dlgNewBank dialog(bank);
    dialog.show();
    fillNewBank(&dialog, first, second, true);
    // Has to follow fillNewBank, which puts "teacher" into this box.
    dialog.findChild<QLineEdit*>("txtAdmin")->setText(name);
    click(&dialog, "cmdCreate");
    QCOMPARE(env.messages().prompts(), QStringList{message});
    QVERIFY(!QFile::exists(bank));
    // Rejected is also the result of a dialog that has not finished, so the next line is needed to
    // show that it is still open for another try.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.isVisible());
}

void TestFirstStart::openExistingAsksForLocation() {
    TestEnvironment env;
    const QString existing = env.createDatabase();
    InstalledLayout installed;
    // The location is asked in a box of its own, found with 浏览…, with no word of the
    // program's folder.
    setNewFileChooser([&](QWidget*) { return existing; });
    // The chooser holds for the whole program, so it is put back by a guard that also runs when a
    // failing check leaves the test early.
    const auto restored = qScopeGuard([] { setNewFileChooser({}); });
    QString prompt;
    whenModal("dlgFirstStart", [&](QWidget* dialog) {
        // Arranged from inside the first dialog, before the click that leads on to the second.
        whenModal("dlgOpenBank", [&](QWidget* open) {
            for (const QLabel* label : open->findChildren<QLabel*>())
                prompt += label->text();
            // Emptied first, so that the location found afterwards can only come from 浏览….
            open->findChild<QLineEdit*>("txtLocation")->clear();
            click(open, "cmdBrowse");
            QCOMPARE(open->findChild<QLineEdit*>("txtLocation")->text(), existing);
            QTest::keyClick(open, Qt::Key_Return); // 打开 is the default button
        });
        click(dialog, "cmdOpenBank");
    });
    QCOMPARE(resolveDatabasePathAsking(), existing);
    QVERIFY(env.messages().inputBoxes.isEmpty());
    QVERIFY(prompt.contains("题库"));
    QVERIFY(!prompt.contains("程序"));
    // The chosen location is written to the settings, not merely returned.
    QCOMPARE(ReadIniValue("DataBaseFilePath"), existing);
}

void TestFirstStart::accessBankImportedIntoUserFolder() {
    TestEnvironment env;
    InstalledLayout installed;
    const QString original = QStringLiteral(LEGACY_FIXTURES "/Data.mdb");
    // Kept to show at the end that importing leaves the original file as it was.
    const QByteArray before = readAll(original);
    setNewFileChooser([&](QWidget*) { return original; });
    const auto restore = qScopeGuard([] { setNewFileChooser(nullptr); });
    // The old program's doc folder comes along when named (the template may stay empty).
    QTemporaryDir old;
    // A document that the bank does not mention. It must be copied too, so the whole folder comes
    // along and not only the documents in use.
    QFile other(old.filePath("其他.docx"));
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("not named by the bank") > 0);
    // Closing writes the buffered text out before the import reads the folder.
    other.close();
    bool asked = false;
    whenModal("dlgFirstStart", [&](QWidget* dialog) {
        whenModal("dlgAccessExtras", [&](QWidget* extras) {
            asked = true;
            QVERIFY(extras->findChild<QLineEdit*>("txtTemplate")->text().isEmpty());
            extras->findChild<QLineEdit*>("txtDocFolder")->setText(old.path());
            click(extras, "cmdOK");
        });
        // The chooser set above answers with the legacy file, after which dlgAccessExtras asks for
        // the old folder and template.
        click(dialog, "cmdImportAccess");
    });
    const QString bank = installed.user() + "Data.mdb";
    // The converted bank goes to the user folder, not beside the original.
    QCOMPARE(resolveDatabasePathAsking(), bank);
    QVERIFY(asked);
    QVERIFY(questionCount(bank) > 0);
    QCOMPARE(readAll(original), before);
    QVERIFY(env.messages().prompts().last().startsWith("Access 题库已导入"));
    QVERIFY(QFile::exists(installed.user() + "doc/其他.docx"));
}

void TestFirstStart::workingFolderKeepsThePrompt() {
    TestEnvironment env;
    bool offered = false;
    // The dialog is not expected here. Should it come, it is closed again so that the test fails
    // on the flag and does not hang.
    whenModal("dlgFirstStart", [&](QWidget* dialog) {
        offered = true;
        dialog->close();
    });
    // No value stands for a cancelled input box, so no path results and the program ends.
    env.messages().queueInput(std::nullopt);
    QCOMPARE(resolveDatabasePathAsking(), QString());
    QCOMPARE(env.messages().inputBoxes.size(), 1);
    QCOMPARE(env.programEnds(), 1);
    QVERIFY(!offered);
}

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
