/*
 * Drives the program's real login window with QTest and checks what one login, or one refused
 * login, leaves behind. Each test builds a TestEnvironment with its own database, then a Run,
 * which starts the program's login window, fills in its boxes and waits for attemptFinished.
 * Results are read from LoginOk and the other globals, the stored UserName, the message boxes and
 * program ends counted by the environment, and the list of top-level windows. Settings and user
 * rows must be in place before Run is built, and Run is declared after the environment so that its
 * windows go first.
 */
#include "bank/docfolder.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gui/app/frmmain.h"
#include "gui/app/startup.h"
#include "gui/users/frmlogin.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/testenv.h"
#include "users/password.h"
#include "users/userstore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace juanzi;

namespace {

// %1 takes the number of attempts left, so the first failure of ten is expected as kWrong.arg(9).
const QString kWrong = QStringLiteral("您输入的用户或密码不正确,请重新输入!\r\n还有%1机会!");
const QString kDamaged = QStringLiteral("该用户的密码数据已损坏,请与管理员联系!");

// A run started as the program starts it, without wiring, with the login window active.
struct Run {
    // Members are initialised in the order they are declared, so login has to come first: the
    // three lookups below search inside it. The QPointer turns null if the window is deleted
    // elsewhere.
    QPointer<frmLogin> login = startUp(nullptr);
    // The boxes are found by object name, so renaming one in the form makes the lookup give null.
    QLineEdit* user = login->findChild<QLineEdit*>(QStringLiteral("TxtUser"));
    QLineEdit* password = login->findChild<QLineEdit*>(QStringLiteral("txtPws"));
    QPushButton* ok = login->findChild<QPushButton*>(QStringLiteral("IsBOK"));

    Run() {
        login->activateWindow();
        // A widget has the keyboard focus only while its window is active, so the hasFocus checks
        // in the tests depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(login));
    }
    ~Run() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmMain*>(w))
                w->close();
        // Deleting does nothing if the window is already gone, because the QPointer is null by
        // then.
        delete login.data();
        // Objects handed to deleteLater are otherwise destroyed only when an event loop runs.
        // Doing it here keeps a main window of this run from turning up in the next one's window
        // list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One attempt, dealt with in full.
    void attempt(const QString& name, const QString& pw) {
        user->setText(name);
        password->setText(pw);
        // The spy must exist before the click, or a signal sent during the click itself would be
        // missed.
        QSignalSpy done(login.data(), &frmLogin::attemptFinished);
        ok->click();
        // An attempt may end inside click() or later, after work on another thread. The count is
        // looked at first because wait() waits for a further signal and would time out if the only
        // one had already come.
        QVERIFY(done.count() == 1 || done.wait());
    }
    // Gives the first visible main window, or null if there is none; a hidden one does not count.
    static frmMain* mainWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<frmMain*>(w); m && m->isVisible())
                return m;
        return nullptr;
    }
};

} // namespace

// QTest runs each private slot as a test. A slot ending in _data runs before its namesake and
// supplies the rows that QFETCH reads.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void rememberedNameAndFocus_data();
    void rememberedNameAndFocus();
    void reactivationKeepsTheFocus_data();
    void reactivationKeepsTheFocus();
    void attempt_data();
    void attempt();
    void plainPasswordMigratedAndStillWorks();
    void nameWithControlCharacterIsRefusedUncounted_data();
    void nameWithControlCharacterIsRefusedUncounted();
    void fullDiskKeepsSettingsAndLoginStands();
    void tenFailuresEndProgram();
    void enterLogsInOnlyFromPasswordBox();
    void noSecondAttemptWhileChecking_data();
    void noSecondAttemptWhileChecking();
    void cancelEndsProgram();
    void loginSweepsKilledImports();
};

void TestLogin::rememberedNameAndFocus_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("remembered") << "张老师"
                                << "张老师";
    // An empty stored name means that nothing is written to the settings, and the box then falls
    // back to admin.
    QTest::newRow("none stored") << ""
                                 << "admin";
}

void TestLogin::rememberedNameAndFocus() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    test::TestEnvironment env;
    env.createDatabase();
    if (!stored.isEmpty())
        QVERIFY(WriteIniValue(QStringLiteral("UserName"), stored));
    Run run;
    QCOMPARE(run.user->text(), shown);
    QVERIFY(run.password->hasFocus());
    QCOMPARE(run.login->windowTitle(), QStringLiteral("用户登陆-卷子组卷"));
    QVERIFY(run.login->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(run.login->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!currentDbCreated()); // the connection waits for the first click
}

void TestLogin::reactivationKeepsTheFocus_data() {
    QTest::addColumn<bool>("failEmptyName"); // else the user puts the focus into the name
    QTest::newRow("name box chosen") << false;
    QTest::newRow("failed login with empty name") << true;
}

// The focus is placed once, on the first show: coming back from another window (or from a
// box) leaves it where it was.
void TestLogin::reactivationKeepsTheFocus() {
    QFETCH(bool, failEmptyName);
    test::TestEnvironment env;
    env.createDatabase();
    Run run;
    // The first row moves the focus away from the password box, where the first show put it, so
    // placing it again on return would be noticed. The second row leaves it where a failed attempt
    // puts it.
    if (failEmptyName)
        run.attempt(QString(), QStringLiteral("wrong"));
    else
        run.user->setFocus(Qt::MouseFocusReason);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    run.login->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.login));
    if (failEmptyName) {
        QVERIFY(run.password->hasFocus());
        QVERIFY(run.password->text().isEmpty()); // emptied after the failed attempt
    } else {
        QVERIFY(run.user->hasFocus());
    }
}

void TestLogin::attempt_data() {
    // Empty for the database as created, "dup" for a second admin row, or "name:password:level"
    // for one more user, where an empty password or level is stored as NULL.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("level"); // empty: the login fails
    QTest::addColumn<QString>("prompt");
    const QString wrong = kWrong.arg(9);
    QTest::newRow("name in other case") << ""
                                        << "ADMIN"
                                        << "secret"
                                        << "1"
                                        << "";
    QTest::newRow("password case counts") << ""
                                          << "admin"
                                          << "Secret"
                                          << "" << wrong;
    // The prompt and the count are the same as for a wrong password, so the user is not told which
    // of the two was wrong.
    QTest::newRow("unknown user") << ""
                                  << "nobody"
                                  << "secret"
                                  << "" << wrong;
    QTest::newRow("level 2") << "wang:pw:2"
                             << "wang"
                             << "pw"
                             << "2"
                             << "";
    // The typed password is right for the added row, yet a name that matches two rows is refused
    // and counted like a wrong password.
    QTest::newRow("duplicate rows") << "dup"
                                    << "admin"
                                    << "secret"
                                    << "" << wrong;
    // A password of NULL is not matched by an empty box: "zhao::3" splits into zhao, an empty part
    // and 3, and the login fails.
    QTest::newRow("null password") << "zhao::3"
                                   << "zhao"
                                   << ""
                                   << "" << wrong;
    // Hashes whose stored costs are beyond the bounds are never run; not counted.
    QTest::newRow("hash asking for 2 GiB and 8 passes")
        << "sun:$argon2id$v=19$m=2097152,t=8,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
           "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g:3"
        << "sun"
        << "pw"
        << "" << kDamaged;
    // Argon2 states m in KiB, so m=8 is tiny and this row turns on t=9. The row before turns on
    // memory: 2097152 KiB are 2 GiB.
    QTest::newRow("hash asking for 9 passes")
        << "zhou:$argon2id$v=19$m=8,t=9,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
           "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g:3"
        << "zhou"
        << "pw"
        << "" << kDamaged;
    // The password is right here; the missing level alone stops the login, with a prompt of its
    // own.
    QTest::newRow("no level") << "qian:pw:"
                              << "qian"
                              << "pw"
                              << ""
                              << "该用户没有有效的用户级别,无法登陆,请与管理员联系!";
}

void TestLogin::attempt() {
    QFETCH(QString, setup);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, level);
    QFETCH(QString, prompt);
    test::TestEnvironment env;
    env.createDatabase();
    {
        clsCurrentDb& db = CurrentDb();
        if (setup == QLatin1String("dup")) {
            // A table filled by hand may hold the same name twice.
            db.executeUnprepared(QStringLiteral("DROP INDEX \"tblUser_UserName\""));
            // Names match regardless of case, as the ADMIN row shows, so Admin and admin are the
            // same user to the login.
            db.ExeSql(QStringLiteral("INSERT INTO \"tblUser\" (\"UserName\", \"Password\", "
                                     "\"UserLevel\") VALUES ('Admin', 'secret', 1)"));
        } else if (!setup.isEmpty()) {
            // The hash rows contain dollar signs and commas but no colon, so they too split into
            // exactly three parts.
            const QStringList f = setup.split(QLatin1Char(':'));
            db.ExeSql(QStringLiteral("INSERT INTO \"tblUser\" (\"UserName\", \"Password\", "
                                     "\"UserLevel\") VALUES (?, ?, ?)"),
                      {f[0], f[1].isEmpty() ? QVariant() : f[1],
                       f[2].isEmpty() ? QVariant() : QVariant(f[2].toInt())});
        }
        // The rows were added over the program's own connection; closing it lets Run start without
        // one.
        closeCurrentDb();
    }
    Run run;
    run.attempt(name, password);
    QCOMPARE(env.messages().prompts(), prompt.isEmpty() ? QStringList{} : QStringList{prompt});
    QCOMPARE(env.programEnds(), 0);
    if (level.isEmpty()) {
        QVERIFY(!LoginOk);
        QVERIFY(run.login->isVisible());
        QVERIFY(!Run::mainWindow());
        QVERIFY(ReadIniValue(QStringLiteral("UserName")).isEmpty());
        // The first six characters of kWrong come before its %1, so they identify that prompt
        // whatever the count. The other refusals begin differently.
        QVERIFY(run.password->hasFocus());
        // A wrong name or password is typed afresh; a refusal keeps the password, selected.
        if (prompt.startsWith(kWrong.left(6)))
            QVERIFY(run.password->text().isEmpty());
        else
            QCOMPARE(run.password->selectedText(), password);
        return;
    }
    QVERIFY(LoginOk);
    QCOMPARE(CurrentUserLevel, level);
    // The user's ID is kept, for the level to be read again at each privileged action.
    QCOMPARE(storedUserLevel(CurrentDb(), CurrentUserId), level.toInt());
    QCOMPARE(ReadIniValue(QStringLiteral("UserName")), name); // as typed
    QVERIFY(!run.login->isVisible());
    QVERIFY(Run::mainWindow());
}

// The first round logs in against the plain text in the table and must leave a hash in its place;
// the second logs in with the same password against that hash.
void TestLogin::plainPasswordMigratedAndStillWorks() {
    test::TestEnvironment env;
    env.createDatabase();
    const QString select =
        QStringLiteral("SELECT \"Password\" FROM \"tblUser\" WHERE \"UserName\" = 'li'");
    CurrentDb().ExeSql(QStringLiteral("INSERT INTO \"tblUser\" (\"UserName\", \"Password\", "
                                      "\"UserLevel\") VALUES ('li', 'Pw1', 3)"));
    for (int round = 0; round < 2; ++round) {
        // Both rounds share one environment, so a true left by the first would hide a failure of
        // the second.
        LoginOk = false;
        Run run;
        run.attempt(QStringLiteral("li"), QStringLiteral("Pw1"));
        QVERIFY(LoginOk);
        QCOMPARE(CurrentUserLevel, QStringLiteral("3"));
        const QString stored = CurrentDb().LookupFirstValue(select);
        QVERIFY(isHashedPassword(stored));
        // Being a hash is not enough: it must also be a hash of the password that was typed.
        QVERIFY(verifyPassword(QStringLiteral("Pw1"), stored));
    }
    QVERIFY(env.messages().boxes.isEmpty());
}

void TestLogin::nameWithControlCharacterIsRefusedUncounted_data() {
    QTest::addColumn<QString>("name");
    // The name is stored as a line of the settings file, so written as it stands its second half
    // would become a setting of its own.
    QTest::newRow("line break adding a settings line") << "admin\nDataBaseFilePath=/tmp/x.mdb";
    QTest::newRow("carriage return") << "admin\r";
    QTest::newRow("tab") << "ad\tmin";
    // The NUL is added as a QChar because a string literal passed to QString ends at the first
    // NUL.
    QTest::newRow("NUL") << QString("admin") + QChar(0);
    // Unicode classes U+2028 as a line separator, not a control character, so a check for control
    // characters alone would let it through.
    QTest::newRow("line separator") << QString("admin") + QChar(0x2028);
}

void TestLogin::nameWithControlCharacterIsRefusedUncounted() {
    QFETCH(QString, name);
    test::TestEnvironment env;
    env.createDatabase();
    Run run;
    run.attempt(name, QStringLiteral("secret"));
    QCOMPARE(env.messages().prompts(),
             QStringList{QStringLiteral("用户名不能含有换行符、制表符等控制字符,请重新输入!")});
    // A refused name does not use up one of the ten attempts.
    QCOMPARE(run.login->failures(), 0);
    QVERIFY(!LoginOk);
    QVERIFY(run.user->hasFocus());
    QCOMPARE(ReadIniValue(QStringLiteral("UserName")), QString());
    // The same window must still accept a proper login after the refusal.
    run.attempt(QStringLiteral("admin"), QStringLiteral("secret"));
    QVERIFY(LoginOk);
}

// The settings file lies on a full disk: the login still succeeds, the remembered name and
// database path stay as they were, and the user is told.
void TestLogin::fullDiskKeepsSettingsAndLoginStands() {
    test::TestEnvironment env;
    const QString database = env.createDatabase();
    test::FullDisk disk;
    // Where such a disk cannot be mounted the test is skipped with the reason, not failed.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    // Has to come before Run, so that the program finds its settings on the small disk.
    setAppFolder(disk.folder());
    const QString ini = disk.folder() + QStringLiteral("UserDefault.ini");
    const QByteArray before =
        "[UserDefault]\nDataBaseFilePath=" + database.toUtf8() + "\nUserName=admin\n";
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    file.close();
    // Filled only after the settings file is written and closed, since that write needs the space.
    disk.fill();

    Run run;
    // Typed in capitals so that the name to remember differs from the stored admin; with the same
    // spelling, a rewritten file would look just like an untouched one.
    run.attempt(QStringLiteral("ADMIN"), QStringLiteral("secret"));
    QVERIFY(LoginOk);
    QVERIFY(Run::mainWindow());
    QCOMPARE(env.messages().boxes.size(), 1);
    QVERIFY(env.messages().boxes.first().prompt.contains(QStringLiteral("磁盘已满")));
    QVERIFY(env.messages().boxes.first().prompt.contains(ini));
    QCOMPARE(env.messages().boxes.first().style, int(MsgOkOnly));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Comparing all bytes also catches a file that was cut short or emptied by the failed write.
    QCOMPARE(file.readAll(), before);
}

void TestLogin::tenFailuresEndProgram() {
    test::TestEnvironment env;
    env.createDatabase();
    Run run;
    QStringList expected;
    // Nine prompts count down from 9 to 1; the tenth failure brings the closing message instead,
    // which makes ten in all.
    for (int left = 9; left >= 1; --left)
        expected << kWrong.arg(left);
    expected << QStringLiteral("连续10没输入正确的用户名或密码,请重新开启程序运行,若在次无法"
                               "成功登入,请与管理员联系!");
    for (int i = 0; i < 10; ++i) {
        // Checked before each attempt, so an end that comes before the tenth failure is noticed.
        QCOMPARE(env.programEnds(), 0);
        run.attempt(QStringLiteral("admin"), QStringLiteral("wrong"));
    }
    QCOMPARE(env.messages().prompts(), expected);
    QCOMPARE(env.programEnds(), 1);
    QVERIFY(!LoginOk);
    QVERIFY(ReadIniValue(QStringLiteral("UserName")).isEmpty());
}

void TestLogin::enterLogsInOnlyFromPasswordBox() {
    test::TestEnvironment env;
    env.createDatabase();
    Run run;
    // With the right password already in place, only the box in which Enter is pressed decides
    // whether a login starts.
    run.password->setText(QStringLiteral("secret"));
    run.user->setFocus();
    QTest::keyClick(run.user, Qt::Key_Return); // moves on to the password, as Tab would
    QVERIFY(!LoginOk);
    QVERIFY(env.messages().boxes.isEmpty());
    QVERIFY(run.password->hasFocus());
    QTest::keyClick(run.password, Qt::Key_Return);
    // The check goes on after the key press returns, so this keeps handling events until LoginOk
    // is set or the time runs out.
    QTRY_VERIFY(LoginOk);
    QVERIFY(Run::mainWindow());
}

void TestLogin::noSecondAttemptWhileChecking_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password: one failure counted") << "wrong";
    QTest::newRow("right password: one main window") << "secret";
}

// The password is compared off the window's thread: the click returns at once, and neither
// a second click nor Enter starts another attempt meanwhile.
void TestLogin::noSecondAttemptWhileChecking() {
    QFETCH(QString, password);
    test::TestEnvironment env;
    env.createDatabase();
    Run run;
    run.password->setText(password);
    QSignalSpy done(run.login.data(), &frmLogin::attemptFinished);
    run.ok->click();
    QVERIFY(run.login->checking());
    QVERIFY(!LoginOk);
    QVERIFY(!run.ok->isEnabled());
    QVERIFY(run.user->isReadOnly() && run.password->isReadOnly());
    run.ok->click();
    QTest::keyClick(run.password, Qt::Key_Return);
    // Calling the slot directly gets past the disabled button, so the slot itself must turn away a
    // second attempt.
    run.login->IsBOK_Click();
    QVERIFY(done.wait());
    // Whatever else was started has finished and been dealt with.
    QThreadPool::globalInstance()->waitForDone();
    // waitForDone covers only the work in the pool; results posted back to this thread are handled
    // when its events are processed.
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    const bool right = password == QLatin1String("secret");
    QCOMPARE(LoginOk, right);
    QCOMPARE(env.messages().prompts(), right ? QStringList{} : QStringList{kWrong.arg(9)});
    // Counts hidden main windows too, unlike Run::mainWindow(), so a second one that was created
    // but not shown is also found.
    int mainWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        mainWindows += qobject_cast<frmMain*>(w) != nullptr;
    QCOMPARE(mainWindows, right ? 1 : 0);
    if (right)
        return; // the login window has closed
    // One failure for four triggers: the two clicks, Enter and the direct call.
    QCOMPARE(run.login->failures(), 1);
    QVERIFY(!run.login->checking());
    QVERIFY(run.ok->isEnabled());
    QVERIFY(!run.password->isReadOnly());
    QVERIFY(run.password->hasFocus());
}

void TestLogin::cancelEndsProgram() {
    test::TestEnvironment env;
    env.createDatabase();
    Run run;
    run.login->findChild<QPushButton*>(QStringLiteral("IsBCancel"))->click();
    QCOMPARE(env.programEnds(), 1);
    QVERIFY(!LoginOk);
    QVERIFY(!Run::mainWindow());
}

// A killed import's list and its documents are gone once the user is in.
void TestLogin::loginSweepsKilledImports() {
    test::TestEnvironment env;
    env.createDatabase();
    closeCurrentDb();
    QDir().mkpath(docFolder());
    // The token ties the two files together: the list named after it holds one line, a T, a tab
    // and the name of the document, which is the token followed by -1.docx.
    const QString token = QStringLiteral("导入中-999999-1");
    QVERIFY(test::WriteFileBytes(docFolder() + token + QStringLiteral("-1.docx"), "docx"));
    QVERIFY(test::WriteFileBytes(docFolder() + token + QStringLiteral(".list"),
                                 "T\t" + token.toUtf8() + "-1.docx\n"));
    Run run;
    run.attempt(QStringLiteral("admin"), QStringLiteral("secret"));
    QVERIFY(Run::mainWindow());
    // Hidden files are listed as well, so nothing may be left in the folder unseen.
    QCOMPARE(QDir(docFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Supplies main() with a QApplication, which the windows need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
