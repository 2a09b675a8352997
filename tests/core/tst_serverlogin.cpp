#include "core/currentdb.h"
#include "core/engine.h"
#include "core/schema.h"
#include "gui/common/opendatabase.h"
#include "support/dberrors.h"
#include "support/files.h"
#include "support/pgcluster.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace juanzi;
using juanzi::test::failureOf;
using juanzi::test::valueOf;

namespace {

// A role the server asks for its password; every other login is trusted.
const QString kTeacher = QStringLiteral("teacher");
const QString kPassword = QStringLiteral("pw-秘密-1");

test::PgCluster& cluster() {
    static test::PgCluster server;
    return server;
}

// The teacher's bank, and a database that holds no bank.
QString bankLocation() {
    return cluster().uri(QStringLiteral("bank")).replace("postgres@", kTeacher + "@");
}
QString emptyLocation() {
    return cluster().uri(QStringLiteral("empty"));
}

using Answers = QList<std::optional<QString>>;

// Reads what the terminal shows until `enough` says so or the program ends (10 s at most
// without output); false when it did not come.
bool readTerminal(int terminal, QByteArray* shown, const std::function<bool()>& enough) {
    char buffer[4096];
    while (!enough()) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0)
            return false;
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0) // the program has ended
            return enough();
        shown->append(buffer, got);
    }
    return true;
}

// Runs the tool on a terminal of its own, without PGPASSWORD, typing each answer once its
// password question shows. What the terminal showed, and the exit code in *exitCode.
QByteArray runOnTerminal(const QStringList& args, const QList<QByteArray>& answers, int* exitCode) {
    QList<QByteArray> bytes{QByteArray(JUANZI_CLI)};
    for (const QString& a : args)
        bytes << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::unsetenv("PGPASSWORD");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    QByteArray shown;
    const QByteArray question = QStringLiteral("的密码:").toUtf8();
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (!readTerminal(terminal, &shown, [&] { return shown.count(question) > i; }))
            break;
        ::write(terminal, answers[i] + "\n", answers[i].size() + 1);
    }
    readTerminal(terminal, &shown, [] { return false; });
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(OpenFailure)

class TestServerLogin : public QObject {
    Q_OBJECT

    // Opens at start-up as the program does, the location typed into the input box, then
    // the password boxes answered in turn.
    clsCurrentDb& startUp(test::TestEnvironment& env, const Answers& passwords,
                          const QString& location = bankLocation()) {
        env.messages().queueInput(location);
        for (const auto& answer : passwords)
            env.messages().queueInput(answer);
        return openedCurrentDb();
    }

private slots:
    // A server that cannot start fails the whole program: these tests never skip.
    void initTestCase() {
        cluster().requirePasswordFor({kTeacher});
        QVERIFY2(cluster().start(), qPrintable(cluster().error()));
        QVERIFY2(cluster().createRole(kTeacher, kPassword), qPrintable(cluster().error()));
        QVERIFY2(cluster().createDatabase("bank"), qPrintable(cluster().error()));
        QVERIFY2(cluster().createDatabase("empty"), qPrintable(cluster().error()));
        {
            auto admin = valueOf(clsCurrentDb::openNew(cluster().uri("bank")));
            QVERIFY(admin);
            admin->executeUnprepared("GRANT ALL ON SCHEMA public TO " + quotedName(kTeacher));
        }
        rememberServerPassword(bankLocation(), kPassword);
        auto teacher = valueOf(clsCurrentDb::openNew(bankLocation()));
        QVERIFY(teacher);
        createSchema(*teacher);
    }
    void cleanupTestCase() { QVERIFY2(cluster().stop(), qPrintable(cluster().error())); }
    void init() { forgetServerPasswords(); }

    // At start-up the password is asked in the masked box naming server and user, asked
    // again while wrong; Cancel ends the program without a further box.
    void startUpAsksForPassword_data() {
        QTest::addColumn<Answers>("passwords");
        QTest::addColumn<bool>("opened");
        QTest::newRow("right") << Answers{kPassword} << true;
        QTest::newRow("wrong, then right") << Answers{"wrong", kPassword} << true;
        QTest::newRow("cancelled") << Answers{std::nullopt} << false;
        QTest::newRow("wrong, then cancelled") << Answers{"wrong", std::nullopt} << false;
    }
    void startUpAsksForPassword() {
        QFETCH(Answers, passwords);
        QFETCH(bool, opened);
        test::TestEnvironment env;
        clsCurrentDb& db = startUp(env, passwords);

        const auto& boxes = env.messages().passwordBoxes;
        QCOMPARE(boxes.size(), passwords.size());
        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY2(boxes[i].prompt.contains(cluster().socketFolder() + "/bank") &&
                         boxes[i].prompt.contains("用户 teacher 的密码"),
                     qPrintable(boxes[i].prompt));
            QCOMPARE(boxes[i].prompt.startsWith("密码不正确"), passwords.value(i - 1) == "wrong");
        }
        QCOMPARE(env.messages().boxes.size(), 0);
        QCOMPARE(db.isOpen(), opened);
        QCOMPARE(env.programEnds(), opened ? 0 : 1);
        const QByteArray settings = test::ReadFileBytes(env.folder() + "UserDefault.ini");
        QVERIFY(settings.contains("teacher@"));
        QVERIFY(!settings.contains("pw-") && !settings.contains("wrong"));
        if (opened)
            QCOMPARE(db.CountRecords("tblUser"), 0);
    }

    // The password typed once serves every later connection of the run, and only that run.
    void typedPasswordServesLaterConnections() {
        OpenFailure why = OpenFailure::Other;
        const auto missing = clsCurrentDb::open(bankLocation(), &why);
        QVERIFY(!missing);
        QCOMPARE(why, OpenFailure::PasswordMissing);
        QVERIFY2(missing.message().contains("~/.pgpass"), qPrintable(missing.message()));

        rememberServerPassword(bankLocation(), kPassword);
        QVERIFY(valueOf(clsCurrentDb::open(bankLocation())));
        // The same user on the same server, whatever further settings the address carries.
        QVERIFY(valueOf(clsCurrentDb::open(bankLocation() + "&application_name=copy")));
        forgetServerPasswords();
        QVERIFY(!clsCurrentDb::open(bankLocation()));
    }

    void environmentPasswordServesWithoutAsking() {
        qputenv("PGPASSWORD", kPassword.toUtf8());
        test::TestEnvironment env;
        clsCurrentDb& db = startUp(env, {});
        qunsetenv("PGPASSWORD");
        QVERIFY(db.isOpen());
        QCOMPARE(env.messages().passwordBoxes.size(), 0);
    }

    // As for a file that cannot be opened: the error box names the server and the reason,
    // then the program ends.
    void unreachableServerEndsAtStartUp() {
        test::TestEnvironment env;
        clsCurrentDb& db = startUp(env, {}, "postgresql://teacher@/bank?host=/nonexistent-folder");
        QCOMPARE(env.programEnds(), 1);
        QCOMPARE(env.messages().passwordBoxes.size(), 0);
        QCOMPARE(env.messages().boxes.size(), 1);
        const QString shown = env.messages().boxes.first().prompt;
        QVERIFY2(shown.contains("连接不上数据库服务器 /nonexistent-folder/bank"),
                 qPrintable(shown));
        QVERIFY(!db.isOpen());
    }

    // Each way a server cannot serve is said naming the server, with what to do.
    void refusalsAreExplained_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("password");
        QTest::addColumn<OpenFailure>("kind");
        QTest::addColumn<QString>("expected");
        const QString folder = cluster().socketFolder();
        QTest::newRow("no socket in the folder")
            << "postgresql://teacher@/bank?host=/nonexistent-folder" << QString()
            << OpenFailure::Other << "连接不上数据库服务器 /nonexistent-folder/bank";
        QTest::newRow("wrong port") << bankLocation() + "&port=1" << QString() << OpenFailure::Other
                                    << "连接不上数据库服务器";
        QTest::newRow("wrong password")
            << bankLocation() << "wrong" << OpenFailure::PasswordWrong << "密码不正确";
        QTest::newRow("no password")
            << bankLocation() << QString() << OpenFailure::PasswordMissing << "要求密码";
        QTest::newRow("database without a bank")
            << emptyLocation() << QString() << OpenFailure::Other
            << "服务器上的这个数据库里没有题库";
        QTest::newRow("';' in a setting") << bankLocation() + "&application_name=a%3Bb" << kPassword
                                          << OpenFailure::Other << "含有分号";
    }
    void refusalsAreExplained() {
        QFETCH(QString, location);
        QFETCH(QString, password);
        QFETCH(OpenFailure, kind);
        QFETCH(QString, expected);
        rememberServerPassword(location, password);
        OpenFailure why = OpenFailure::Other;
        const auto refused = clsCurrentDb::open(location, &why);
        QVERIFY(!refused);
        const QString& error = refused.message();
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(error.contains("数据库服务器"), qPrintable(error));
        QCOMPARE(why, kind);
    }

    // A connection the server ends inside a write: the transaction's rows are absent, the
    // user is told, and the next statement works on a new connection.
    void lostConnectionLeavesNothingAndReconnects() {
        rememberServerPassword(bankLocation(), kPassword);
        QString error;
        auto db = valueOf(clsCurrentDb::open(bankLocation()));
        QVERIFY(db);
        auto admin = valueOf(clsCurrentDb::openNew(cluster().uri("bank")));
        QVERIFY(admin);
        const int before = admin->CountRecords("课程");

        error = failureOf([&] {
            db->inWriteTransaction([&] {
                db->insertRow("课程", {"课程名称"}, {"数学"});
                const QString pid = db->LookupFirstValue("SELECT pg_backend_pid()");
                admin->LookupFirstValue("SELECT pg_terminate_backend(?)", {pid.toInt()});
                db->insertRow("课程", {"课程名称"}, {"语文"});
            });
        });
        QVERIFY2(error.contains("数据库服务器 " + cluster().socketFolder() + "/bank") &&
                     error.contains("中断") && error.contains("没有写入任何数据"),
                 qPrintable(error));
        QCOMPARE(admin->CountRecords("课程"), before);

        db->inWriteTransaction([&] { db->insertRow("课程", {"课程名称"}, {"英语"}); });
        QCOMPARE(admin->CountRecords("课程"), before + 1);

        // Lost under a model that reads the connection itself.
        const QString pid = db->LookupFirstValue("SELECT pg_backend_pid()");
        admin->LookupFirstValue("SELECT pg_terminate_backend(?)", {pid.toInt()});
        QVERIFY(!QSqlQuery(db->database()).exec("SELECT 1"));
        QCOMPARE(db->CountRecords("课程"), before + 1);
    }

    // On a terminal the tool asks without showing what is typed, again while it is wrong.
    void toolAsksOnTerminal() {
        int exitCode = -1;
        const QString shown = QString::fromUtf8(runOnTerminal(
            {"papers", "--db", bankLocation()}, {"wrong-typed", kPassword.toUtf8()}, &exitCode));
        QCOMPARE(exitCode, 0);
        QVERIFY2(shown.contains("数据库服务器 " + cluster().socketFolder() +
                                "/bank 要求用户 teacher 的密码") &&
                     shown.contains("密码不正确"),
                 qPrintable(shown));
        QVERIFY2(!shown.contains("wrong-typed") && !shown.contains(kPassword), qPrintable(shown));
        QVERIFY2(shown.contains("试卷名称"), qPrintable(shown));
    }

    // Without a terminal the tool cannot ask: it says where the password goes.
    void toolWithoutTerminalPointsToPasswordFile_data() {
        QTest::addColumn<QByteArray>("environmentPassword");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("none") << QByteArray() << 1;
        QTest::newRow("PGPASSWORD") << kPassword.toUtf8() << 0;
    }
    void toolWithoutTerminalPointsToPasswordFile() {
        QFETCH(QByteArray, environmentPassword);
        QFETCH(int, exitCode);
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("PGPASSWORD");
        if (!environmentPassword.isEmpty())
            environment.insert("PGPASSWORD", QString::fromUtf8(environmentPassword));
        tool.setProcessEnvironment(environment);
        tool.start(JUANZI_CLI, {"papers", "--db", bankLocation()});
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished());
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exitCode);
        if (exitCode != 0)
            QVERIFY2(err.contains("~/.pgpass") && err.contains("PGPASSWORD"), qPrintable(err));
    }
};

QTEST_MAIN(TestServerLogin)
#include "tst_serverlogin.moc"
