/*
 * Checks the init-db command: the tables, first user and demo content it creates, in a file or on
 * a PostgreSQL server, and that a refused or failed run changes nothing. The tests run the tool,
 * passing a password on standard input where one is given, and then open the bank in this process
 * to see what was stored. Exit code 2 stands for input that is wrong in itself, 1 for a location
 * that can't be used. Tests on the server need the cluster that initTestCase() starts, and help
 * output is checked for the other commands too.
 */
#include "clitest.h"
#include "core/answerforms.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "core/schema.h"
#include "support/resultvalue.h"
#include "users/password.h"
#include "users/userstore.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace juanzi;

using namespace juanzi::test;

// The slots run in the order given here, and those with a _data partner run once for each of its
// rows.
class TestInitDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(cluster().start(), qPrintable(cluster().error())); }
    void cleanupTestCase() { QVERIFY2(cluster().stop(), qPrintable(cluster().error())); }
    void demoDatabaseHasEveryTableAndEnoughQuestions();
    void serverBankServesLoginAndCommands();
    void secondInitDbIsRefusedAndChangesNothing_data();
    void secondInitDbIsRefusedAndChangesNothing();
    void serverFailingMidwayKeepsNoTable();
    void passwordGeneratedWithoutTerminalIsPrintedOnce();
    void fullRightsNotePrintedOnceOnSuccess();
    void existingFileIsNeverOverwritten();
    void badAdminOrPasswordWritesNothing_data();
    void badAdminOrPasswordWritesNothing();
    void longestPasswordIsAccepted();
    void helpListsTheCommand();
    void eachCommandAnswersHelp_data();
    void eachCommandAnswersHelp();
};

void TestInitDb::demoDatabaseHasEveryTableAndEnoughQuestions() {
    QTemporaryDir dir;
    // The folder t doesn't exist yet, so init-db has to create it.
    const QString path = dir.filePath("t/Data.mdb");
    const CliRun run =
        runCli({"init-db", path, "--demo", "--admin", "教务", "--password-stdin"}, "s3cret pass\n");
    QCOMPARE(run.exitCode, 0);
    // A password that came in from outside must not be shown again, unlike a generated one.
    QVERIFY(!run.out.contains("s3cret"));
    auto db = openDb(path);
    QVERIFY(db);

    const Recordset users = db->OpenRecordset("SELECT * FROM \"tblUser\"");
    QCOMPARE(users.RecordCount(), 1);
    QCOMPARE(users.value(0, "UserName").toString(), QStringLiteral("教务"));
    QCOMPARE(users.value(0, "UserLevel").toInt(), 1);
    QCOMPARE(users.value(0, "userID").toInt(), 1);
    // The line break that ends the input is not part of the password, but the space inside it is.
    // The stored value is compared through verifyPassword(), not as text.
    QVERIFY(verifyPassword("s3cret pass", users.value(0, "Password").toString()));

    const Recordset courses = db->OpenRecordset("SELECT \"课程名称\" FROM \"课程\"");
    QVERIFY(courses.RecordCount() >= 3);
    for (int c = 0; c < courses.RecordCount(); ++c) {
        const QString course = courses.value(c, 0).toString();
        // Every course needs every type in all three difficulties, with at least 10 questions
        // each, so that a paper can be composed from any course. The type is put into the SQL as a
        // table name, which can't be a bound value.
        for (const QString& type : questionTypes()) {
            const Recordset rs = db->OpenRecordset(
                QStringLiteral("SELECT DISTINCT \"难易度\" FROM \"%1\" WHERE \"课程\" = ?")
                    .arg(type),
                {course});
            QCOMPARE(rs.RecordCount(), 3); // every difficulty
            QVERIFY(
                db->LookupFirstValue(
                      QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"课程\" = ?").arg(type),
                      {course})
                    .toInt() >= 10);
        }
    }
    QVERIFY(
        db->LookupFirstValue("SELECT count(*) FROM \"填空题\" WHERE \"K1\" <> '' AND \"K2\" <> ''")
            .toInt() > 0);
    const int papers =
        db->LookupFirstValue("SELECT count(DISTINCT \"试卷名称\") FROM \"试卷\"").toInt();
    QVERIFY(papers >= 2 && papers <= 3);

    // Every answer of the new types is stored as the editors store it.
    const Recordset multi = db->OpenRecordset(
        "SELECT \"答案\", \"A\", \"B\", \"C\", \"D\", \"E\", \"F\" FROM \"多选题\"");
    for (int r = 0; r < multi.RecordCount(); ++r) {
        QStringList options;
        for (int c = 1; c <= 6; ++c)
            options << multi.value(r, c).toString();
        const QString answer = multi.value(r, 0).toString();
        // Column 0 is the answer and columns 1 to 6 are options A to F. multiChoiceAnswer() gives
        // the stored form of an answer for that many options, so an answer already in that form
        // must come back unchanged.
        QCOMPARE(multiChoiceAnswer(answer, optionCount(options)), answer);
    }
    const Recordset trueFalse = db->OpenRecordset("SELECT \"答案\" FROM \"判断题\"");
    for (int r = 0; r < trueFalse.RecordCount(); ++r)
        QCOMPARE(trueFalseAnswer(trueFalse.value(r, 0).toString()),
                 trueFalse.value(r, 0).toString());

    // A paper of all seven types composes from a course, in two versions.
    QStringList types;
    for (const QString& type : questionTypes())
        types << "--type" << type + "=2x3";
    // Two questions of each of the seven types make 14 per version, and two versions make the 28
    // that the output names.
    const CliRun composed = runCli(QStringList{"compose", "--db", path, "--name", "七种题型",
                                               "--course", "操作系统", "--versions", "2"} +
                                   types);
    QVERIFY2(composed.exitCode == 0, qPrintable(composed.err));
    QCOMPARE(composed.out, QString("成功生成试卷 七种题型A卷、七种题型B卷 (28 题)\n"));
}

// Without --password-stdin and without a terminal to ask on, the tool makes up a password. Its
// output is the only place where the user can learn it, so it must be there, and just once.
void TestInitDb::passwordGeneratedWithoutTerminalIsPrintedOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.mdb");
    const CliRun run = runCli({"init-db", path});
    QCOMPARE(run.exitCode, 0);
    const QString marker = QStringLiteral("请记下): ");
    const int at = run.out.indexOf(marker);
    QVERIFY(at >= 0);
    // Everything after the marker is taken, so the password has to be the last thing printed. Any
    // text behind it would become part of `password`, and the check against the stored value would
    // fail.
    const QString password = run.out.mid(at + marker.size()).trimmed();
    QVERIFY(password.size() >= 12);
    QCOMPARE(run.out.count(password), 1);
    auto db = openDb(path);
    // No --admin was given, so the user has the default name, stored in capitals.
    QVERIFY(verifyPassword(password, db->LookupFirstValue("SELECT \"Password\" FROM \"tblUser\" "
                                                          "WHERE \"UserName\" = 'ADMIN'")));
}

// The tool has no login: making a bank says once that it acts with full rights and how a
// school restricts it; a refusal says nothing of it.
void TestInitDb::fullRightsNotePrintedOnceOnSuccess() {
    QTemporaryDir dir;
    const QString note = QStringLiteral("juanzi-cli 不用登录");
    const QString path = dir.filePath("Data.mdb");
    const CliRun made = runCli({"init-db", path, "--password-stdin"}, "x\n");
    QCOMPARE(made.exitCode, 0);
    QCOMPARE(made.out.count(note), 1);
    QVERIFY(made.out.contains("为每位老师建一个角色"));
    const CliRun copied = runCli({"copy-db", path, dir.filePath("copy.mdb")});
    QCOMPARE(copied.exitCode, 0);
    QCOMPARE(copied.out.count(note), 1);
    // Both commands run while the list is being built, before the first check. They repeat the two
    // runs above, and are refused because those runs have left their files behind.
    for (const CliRun& refused : {runCli({"init-db", path, "--password-stdin"}, "x\n"),
                                  runCli({"copy-db", path, dir.filePath("copy.mdb")})}) {
        QVERIFY(refused.exitCode != 0);
        QVERIFY(!refused.out.contains(note) && !refused.err.contains(note));
    }
}

void TestInitDb::existingFileIsNeverOverwritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.mdb");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    // Closing writes the text to disk before the tool looks at the file. The same object is opened
    // again below to read what is there now.
    f.close();
    const CliRun run = runCli({"init-db", path, "--password-stdin"}, "x\n");
    QVERIFY(run.exitCode != 0);
    QVERIFY(run.err.contains("不会覆盖"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
}

void TestInitDb::serverBankServesLoginAndCommands() {
    QTemporaryDir dir;
    const QString location = newLocation(true, dir);
    const CliRun run = runCli(
        {"init-db", location, "--demo", "--admin", "教务", "--password-stdin"}, "s3cret pass\n");
    QCOMPARE(run.exitCode, 0);
    // If the address were taken for a path, a folder with this name would appear in the working
    // directory.
    QVERIFY(!QFileInfo::exists("postgresql:")); // no local file named after the address
    QVERIFY2(run.out.startsWith("已创建数据库 数据库服务器上的题库 postgresql://"),
             qPrintable(run.out));
    QVERIFY(run.out.contains("超级管理员: 教务"));
    QVERIFY(!run.out.contains("s3cret"));

    auto db = openDb(location); // refused unless every table and column is there
    QVERIFY(db);
    const Authentication login = authenticate(*db, "教务", "s3cret pass");
    QCOMPARE(login.outcome, Authentication::Accepted);
    QCOMPARE(login.level, 1);
    QVERIFY(db->CountRecords("课程") >= 3);
    for (const QString& type : questionTypes())
        QVERIFY(db->CountRecords(type) >= 30);

    // Shows that another command can work with the bank on the server: the demo papers are listed.
    const CliRun papers = runCli({"papers", "--db", location});
    QCOMPARE(papers.exitCode, 0);
    QVERIFY2(!papers.out.trimmed().isEmpty(), qPrintable(papers.err));
}

void TestInitDb::secondInitDbIsRefusedAndChangesNothing_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

// The second run differs in everything it could leave behind: the password, the user's name and
// the demo content. So each check below would notice a bank that was replaced or added to.
void TestInitDb::secondInitDbIsRefusedAndChangesNothing() {
    QFETCH(bool, server);
    QTemporaryDir dir;
    const QString location = newLocation(server, dir);
    QCOMPARE(runCli({"init-db", location, "--password-stdin"}, "first\n").exitCode, 0);

    const CliRun again =
        runCli({"init-db", location, "--demo", "--admin", "other", "--password-stdin"}, "second\n");
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("不会覆盖"), qPrintable(again.err));
    QVERIFY(again.out.isEmpty());
    QVERIFY(!QFileInfo::exists("postgresql:"));
    auto db = openDb(location);
    QVERIFY(db);
    QCOMPARE(db->CountRecords("tblUser"), 1);
    // The first password still works. The name is typed in small letters though the default is
    // stored as ADMIN, so the login doesn't depend on case.
    QCOMPARE(authenticate(*db, "admin", "first").outcome, Authentication::Accepted);
    // The first run made no courses; any found here would come from the --demo of the second.
    QCOMPARE(db->CountRecords("课程"), 0);
}

void TestInitDb::serverFailingMidwayKeepsNoTable() {
    // An index of another table takes the name of the last index the bank creates, so
    // creating the tables fails at its very end.
    QVERIFY(cluster().createDatabase("midway"));
    const QString location = cluster().uri("midway");
    QString taken;
    // Each table with indexes overwrites the name found before, so the last index of the last such
    // table remains.
    for (const SchemaTable& table : schemaTables())
        if (!table.indexes.isEmpty())
            taken = table.indexes.last().name;
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase("QPSQL", "setup");
        cluster().configure(sql, "midway");
        QVERIFY(sql.open());
        QSqlQuery q(sql);
        QVERIFY(q.exec("CREATE TABLE other (x int)"));
        // In PostgreSQL an index name is unique within the schema, not just within its table, so
        // this one blocks the bank's index although it belongs to another table.
        QVERIFY(q.exec(QStringLiteral("CREATE INDEX \"%1\" ON other (x)").arg(taken)));
    }
    // The block above has destroyed `q` and `sql` by now. Qt requires this before a connection is
    // removed, as they would still be using it.
    QSqlDatabase::removeDatabase("setup");

    const CliRun run = runCli({"init-db", location, "--password-stdin"}, "pw\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.err.isEmpty());
    auto db = valueOf(clsCurrentDb::openNew(location));
    QVERIFY(db);
    // The failure comes after the tables were made, so they are gone only if all of it was one
    // transaction.
    QVERIFY(!holdsAnySchemaTable(*db));
    // Counting works only if the table still exists, so this checks more than the number.
    QCOMPARE(db->CountRecords("other"), 0); // what was there before stays
}

void TestInitDb::badAdminOrPasswordWritesNothing_data() {
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("line break in the name")
        << "admin\nDataBaseFilePath=/tmp/x.mdb" << QByteArray("pw\n") << "控制字符";
    QTest::newRow("tab in the name") << "ad\tmin" << QByteArray("pw\n") << "控制字符";
    QTest::newRow("password the login box cannot take") << "admin" << QByteArray(40000, 'p') + '\n'
                                                        << "密码太长";
    // The shortest password that is refused. longestPasswordIsAccepted() tests the limit itself,
    // so together they fix the border on both sides.
    QTest::newRow("one character too long")
        << "admin" << QByteArray(kMaxPasswordLength + 1, 'p') + '\n'
        << "密码太长";
}

// Name and password have to be checked before the file is created, or a refused run would leave
// one behind and the next try would find the location taken.
void TestInitDb::badAdminOrPasswordWritesNothing() {
    QFETCH(QString, admin);
    QFETCH(QByteArray, password);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.mdb");
    const CliRun run = runCli({"init-db", path, "--admin", admin, "--password-stdin"}, password);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(path));
}

void TestInitDb::longestPasswordIsAccepted() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.mdb");
    // The limit counts characters, not bytes: this password is kMaxPasswordLength characters long
    // but three times as many bytes on standard input.
    const QString longest(kMaxPasswordLength, QChar(0x5BC6)); // 密, three bytes in UTF-8
    const CliRun run = runCli({"init-db", path, "--password-stdin"}, longest.toUtf8() + '\n');
    QCOMPARE(run.exitCode, 0);
    auto db = openDb(path);
    QVERIFY(verifyPassword(longest, db->LookupFirstValue("SELECT \"Password\" FROM \"tblUser\"")));
}

void TestInitDb::helpListsTheCommand() {
    const CliRun run = runCli({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("init-db LOCATION"));
    QVERIFY(runCli({"no-such-command"}).exitCode != 0);
}

void TestInitDb::eachCommandAnswersHelp_data() {
    QTest::addColumn<QStringList>("args");
    for (const char* command :
         {"init-db", "copy-db", "import-mdb", "compose", "papers", "make-doc", "export", "import"})
        QTest::newRow(command) << QStringList{command, "--help"};
    // The bank named here doesn't exist, so the command must see -h before it tries to open one.
    QTest::newRow("-h after other options") << QStringList{"make-doc", "--db", "无此库", "-h"};
}

// Each command prints its own usage on --help, whatever else the line holds, and touches nothing.
void TestInitDb::eachCommandAnswersHelp() {
    QFETCH(QStringList, args);
    const CliRun run = runCli(args);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The space after the command's name makes sure the whole name matched and not just its
    // beginning.
    QVERIFY2(run.out.startsWith("Usage:\n  juanzi-cli " + args.first() + ' '), qPrintable(run.out));
    // A second match would mean that the usage of other commands was printed as well.
    QCOMPARE(run.out.count("juanzi-cli "), 1);
}

QTEST_GUILESS_MAIN(TestInitDb)
#include "tst_initdb.moc"
