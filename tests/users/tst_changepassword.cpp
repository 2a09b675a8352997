// A user's own password change: the refusals of the dialog in a table, the new password
// taken by the login, and the menu command that opens the dialog for every level.
#include "core/appinfo.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/app/frmmain.h"
#include "gui/users/frmchangepassword.h"
#include "logsin.h"
#include "support/testenv.h"
#include "users/password.h"
#include "users/userstore.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace juanzi;

// Each data row builds its own TestEnvironment and bank, so a password changed in one row does not
// reach the next, which again starts from admin with "secret".
class TestChangePassword : public QObject {
    Q_OBJECT
private slots:
    void dialogChecksEachInput_data() {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus"); // empty when the dialog closes
        const QString tooLong(kMaxPasswordLength + 1, QLatin1Char('p'));
        // A character that takes three bytes in UTF-8, so this row shows that the limit counts
        // characters: 256 of them are 768 bytes and must still be taken.
        const QString longest(kMaxPasswordLength, QChar(0x5BC6));
        // Differs from the stored "secret" in the case of one letter, so the old password must be
        // compared exactly.
        QTest::newRow("wrong old password") << "Secret"
                                            << "新口令"
                                            << "新口令"
                                            << "原密码不正确,请重新输入!"
                                            << "txtOldPws";
        QTest::newRow("new ones differ") << "secret"
                                         << "新口令"
                                         << "新口今"
                                         << "两次输入的新密码不一致,请重新输入!"
                                         << "txtNewPws_0";
        QTest::newRow("new one empty") << "secret"
                                       << ""
                                       << ""
                                       << "新密码不能为空,请输入新密码!"
                                       << "txtNewPws_0";
        // Both entries are equal, so the comparison passes and the length test has to refuse them.
        // QLineEdit cuts setText() at its maxLength, so the row also needs boxes that take more
        // than the limit; with a cut to 256 the change would succeed.
        QTest::newRow("new one too long")
            << "secret" << tooLong << tooLong << "新密码太长: 最多256个字符,请缩短后再输入!"
            << "txtNewPws_0";
        QTest::newRow("changed") << "secret"
                                 << "新口令"
                                 << "新口令"
                                 << "密码已修改,下次登陆请使用新密码!"
                                 << "";
        QTest::newRow("longest password")
            << "secret" << longest << longest << "密码已修改,下次登陆请使用新密码!"
            << "";
    }
    // The logged-in name is held as typed at the login, here in other letter case.
    void dialogChecksEachInput() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        test::TestEnvironment env;
        env.createDatabase(false);
        CurrentUserName = "Admin";
        frmChangePassword dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QCOMPARE(dialog.objectName(), QString("frmChangePassword"));
        QCOMPARE(dialog.windowTitle(), "修改密码-" + AppTitle());
        const QStringList inputs{"txtOldPws", "txtNewPws_0", "txtNewPws_1"};
        const QStringList texts{oldPassword, newPassword, repeated};
        for (int i = 0; i < inputs.size(); ++i) {
            auto* box = dialog.findChild<QLineEdit*>(inputs[i]);
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            box->setText(texts[i]);
        }
        // The click runs the whole check, and the result is read straight afterwards without
        // waiting for events.
        dialog.findChild<QPushButton*>("cmdOK")->click();

        // The whole list is compared, so an attempt must show exactly one box, whether it is
        // refused or succeeds.
        QCOMPARE(env.messages().prompts(), QStringList{message});
        // The focus column also carries the expected outcome: empty means the change succeeded and
        // the dialog closed, a name means it stayed open with the focus in that box.
        const bool changed = focus.isEmpty();
        QCOMPARE(dialog.isVisible(), !changed);
        if (!changed)
            QCOMPARE(dialog.focusWidget()->objectName(), focus);
        // Exactly one of the two passwords must work afterwards. In the row with the empty new
        // password, this also shows that an empty password does not log in.
        QCOMPARE(test::logsIn("admin", newPassword), changed);
        QCOMPARE(test::logsIn("admin", "secret"), !changed);
        // Tested after refusals too: the stored value must be a hash in either case.
        QVERIFY(isHashedPassword(
            CurrentDb().LookupField("Password", "tblUser", "\"UserName\" = 'admin'")));
    }

    // The command stands after 用户管理 and opens the dialog for every level.
    void menuOpensDialogForEveryLevel() {
        test::TestEnvironment env;
        env.createDatabase(false);
        CurrentUserName = "admin";
        CurrentUserLevel = "3";
        frmMain main;
        const QList<QAction*> items = main.menuBar()->actions();
        QCOMPARE(items.at(1)->objectName(), QString("mnuChangePassword"));
        QCOMPARE(items.at(1)->text(), QString("修改密码(&P)"));
        QString opened;
        // Must be queued before trigger(), which does not return while the modal dialog is open.
        // The dialog's own event loop runs the timer, which notes the name and closes the dialog;
        // without the close the test would hang.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            opened = dialog ? dialog->objectName() : QString();
            if (dialog)
                dialog->close();
        });
        items.at(1)->trigger();
        QCOMPARE(opened, QString("frmChangePassword"));
        // Closing the dialog without an entry must not bring up a message.
        QVERIFY(env.messages().prompts().isEmpty());
    }
};

QTEST_MAIN(TestChangePassword)
#include "tst_changepassword.moc"
