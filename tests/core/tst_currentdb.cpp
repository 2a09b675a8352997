#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "core/schema.h"
#include "core/settings.h"
#include "core/sqlengine.h"
#include "support/testenv.h"

#include <QFile>
#include <QTest>

using namespace juanzi;
using namespace juanzi::test;

class TestCurrentDb : public QObject {
    Q_OBJECT
private slots:
    void createdAtFirstUseOnTheResolvedFile();
    void fileThatIsNoDatabaseShowsWhyClearsKeysAndEnds();
    void semicolonsRemovedByOpenRecordsetOnly();
    void lookupsGiveEmptyTextForNoRowAndNull();
    void namesCompareIgnoringCase();
    void schemaHasEightTablesWithDatabaseIds();
    void statementErrorsReachTheCaller();
    void writeTransactionIsAllOrNothing();
    void lockHeldTooLongIsSaidInPlainWords();
};

void TestCurrentDb::createdAtFirstUseOnTheResolvedFile() {
    TestEnvironment env;
    const QString path = env.createDatabase();
    QVERIFY(!CurrentDbCreated());
    QCOMPARE(CurrentDb().path(), path);
    QVERIFY(CurrentDbCreated());
    QCOMPARE(CurrentDb().CountRecords("tblUser"), 1);
    QCOMPARE(&CurrentDb(), &CurrentDb());
}

void TestCurrentDb::fileThatIsNoDatabaseShowsWhyClearsKeysAndEnds() {
    TestEnvironment env;
    QFile f(env.folder() + "Data.mdb");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    WriteIniValue("SqlUser", "sa");

    clsCurrentDb& db = CurrentDb();
    QCOMPARE(env.programEnds(), 1);
    QCOMPARE(env.messages().boxes.size(), 1);
    QVERIFY(env.messages().boxes.first().prompt.contains("不是可用的数据库"));
    QCOMPARE(env.messages().boxes.first().style, int(MsgOkOnly));
    QCOMPARE(env.messages().boxes.first().caption, QStringLiteral("juanzi"));
    QFile ini(env.folder() + "UserDefault.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    for (const char* key : {"SqlUser", "SqlPSW", "SqlServer"})
        QVERIFY2(text.contains(QByteArray(key) + "=\n"), key); // present and empty
    QVERIFY(!db.isOpen());
    QVERIFY_THROWS_EXCEPTION(DbError, db.CountRecords("tblUser"));
}

void TestCurrentDb::semicolonsRemovedByOpenRecordsetOnly() {
    TestEnvironment env;
    env.createDatabase();
    const clsCurrentDb& db = CurrentDb();
    QCOMPARE(db.LookupFirstValue("  SELECT 'a;b' ;  "), QStringLiteral("ab"));
    QCOMPARE(db.LookupFirstValue("SELECT ?", {"x;y"}), QStringLiteral("x;y"));
    db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('c;d')");
    QCOMPARE(
        db.LookupFirstValue("SELECT \"课程名称\" FROM \"课程\" WHERE \"课程名称\" = ?", {"c;d"}),
        QStringLiteral("c;d"));
}

void TestCurrentDb::lookupsGiveEmptyTextForNoRowAndNull() {
    TestEnvironment env;
    env.createDatabase();
    const clsCurrentDb& db = CurrentDb();
    QCOMPARE(db.CountRecords(kChoice), 0);
    QCOMPARE(db.LookupField("题目", kChoice, "\"ID\" = ?", {1}), QString());
    db.ExeSql("INSERT INTO \"选择题\" (\"题目\", \"答案\") VALUES (?, NULL)", {"1+1=?"});
    QCOMPARE(db.LookupField("答案", kChoice, "\"ID\" = ?", {1}), QString());
    QCOMPARE(db.LookupField("题目", kChoice, "\"ID\" = ?", {1}), QStringLiteral("1+1=?"));
    QCOMPARE(db.CountRecords(kChoice), 1);
    const Recordset rs = db.OpenRecordset("SELECT \"答案\", \"题目\" FROM \"选择题\"");
    QCOMPARE(rs.RecordCount(), 1);
    QVERIFY(rs.value(0, "答案").isNull());
    QCOMPARE(rs.value(0, 1).toString(), QStringLiteral("1+1=?"));
}

void TestCurrentDb::namesCompareIgnoringCase() {
    TestEnvironment env;
    env.createDatabase();
    const clsCurrentDb& db = CurrentDb();
    db.ExeSql(
        "INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", \"题目分值\", \"课程\") "
        "VALUES ('Midterm A', '选择题', 1, 2, 'Math')");
    QCOMPARE(db.LookupField("试卷名称", "试卷", "\"试卷名称\" = ?", {"MIDTERM a"}),
             QStringLiteral("Midterm A"));
    QCOMPARE(db.LookupField("试卷名称", "试卷", "\"课程\" = ?", {"math"}),
             QStringLiteral("Midterm A"));
    QCOMPARE(db.LookupField("UserName", "tblUser", "\"UserName\" = ?", {"ADMIN"}),
             QStringLiteral("admin"));
    QCOMPARE(db.ExeSql("DELETE FROM \"试卷\" WHERE \"试卷名称\" = ?", {"midterm A"}), 1);
}

void TestCurrentDb::schemaHasEightTablesWithDatabaseIds() {
    TestEnvironment env;
    env.createDatabase();
    const clsCurrentDb& db = CurrentDb();
    const Recordset rs = db.OpenRecordset(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    QStringList tables;
    for (int i = 0; i < rs.RecordCount(); ++i)
        tables << rs.value(i, 0).toString();
    tables.sort();
    QStringList expected = QuestionTypes() + QStringList{"试卷", "课程", "tblUser"};
    expected.sort();
    QCOMPARE(tables, expected);
    for (const QString& type : QuestionTypes()) {
        const Recordset cols = db.OpenRecordset(QStringLiteral("SELECT * FROM \"%1\"").arg(type));
        QCOMPARE(cols.columns(), QuestionColumns(type));
    }
    // IDs come from the database and are not reused after the last row is deleted.
    db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('a')");
    db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('b')");
    db.ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = 2");
    db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('c')");
    QCOMPARE(db.LookupField("ID", "课程", "\"课程名称\" = ?", {"c"}), QStringLiteral("3"));
}

void TestCurrentDb::statementErrorsReachTheCaller() {
    TestEnvironment env;
    env.createDatabase();
    QVERIFY_THROWS_EXCEPTION(DbError, CurrentDb().OpenRecordset("SELECT * FROM \"没有\""));
    QVERIFY_THROWS_EXCEPTION(DbError, CurrentDb().ExeSql("DELETE FROM \"没有\""));
}

void TestCurrentDb::writeTransactionIsAllOrNothing() {
    TestEnvironment env;
    env.createDatabase();
    const clsCurrentDb& db = CurrentDb();
    const auto insert = [&] { db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('x')"); };
    QVERIFY_THROWS_EXCEPTION(DbError, db.InWriteTransaction([&] {
        insert();
        db.ExeSql("INSERT INTO \"没有\" VALUES (1)");
    }));
    QCOMPARE(db.CountRecords("课程"), 0);
    db.InWriteTransaction(insert);
    QCOMPARE(db.CountRecords("课程"), 1);
}

void TestCurrentDb::lockHeldTooLongIsSaidInPlainWords() {
    const QString plain =
        sqlengine::describeFailure("database is locked Unable to begin transaction");
    QVERIFY(!plain.contains("locked"));
    QVERIFY(plain.contains("另一个程序"));
    QCOMPARE(sqlengine::describeFailure("no such table: 选择题"), QString("no such table: 选择题"));
}

QTEST_GUILESS_MAIN(TestCurrentDb)
#include "tst_currentdb.moc"
