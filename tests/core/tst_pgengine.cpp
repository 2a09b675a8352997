#include "bank/bankstore.h"
#include "bank/editrecordset.h"
#include "compose/drawstore.h"
#include "compose/paperstore.h"
#include "compose/questionuse.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "core/schema.h"
#include "core/settings.h"
#include "support/dberrors.h"
#include "support/pgcluster.h"
#include "support/resultvalue.h"
#include "users/userstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace juanzi;
using juanzi::test::failureOf;
using juanzi::test::valueOf;

namespace {

const QString kSchema = QStringLiteral("juanzi_engine_test");

// The test program's own server, started once; each test works on a schema of its own,
// emptied before the test.
test::PgCluster& cluster() {
    static test::PgCluster server;
    return server;
}

QString serverLocation() {
    return cluster().uri(QStringLiteral("bank")) + "&options=--search_path%3D" + kSchema;
}

} // namespace

class TestPgEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<clsCurrentDb> db_;
    QTemporaryDir dir_;

    void bothEngines() {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // A connection on the bank of the test row: a new file, or the server's emptied
    // schema. Null when the test is skipped or failed.
    std::unique_ptr<clsCurrentDb> openBank() {
        QFETCH(bool, server);
        if (!server && !QFile::exists(filePath()))
            (void)createDatabaseFile(filePath()); // opening it says why, should that fail
        auto db = clsCurrentDb::open(server ? serverLocation() : filePath());
        if (!db) {
            QTest::qFail(qPrintable(db.message()), __FILE__, __LINE__);
            return nullptr;
        }
        return std::move(*db);
    }
    QString filePath() const { return dir_.filePath("Data.mdb"); }

private slots:
    void locationPicksEngine_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("server");
        QTest::newRow("postgresql") << "postgresql://teacher@school/bank" << true;
        QTest::newRow("postgres, capitals") << "Postgres://teacher@school:5433/bank" << true;
        QTest::newRow("file") << "/home/teacher/Data.mdb" << false;
        QTest::newRow("file named like a server") << "postgresql.mdb" << false;
    }
    void locationPicksEngine() {
        QFETCH(QString, location);
        QFETCH(bool, server);
        const QString exact = Engine::forLocation(location)->holdsExactly("x");
        QCOMPARE(exact.contains("IS NOT DISTINCT FROM"), server);
    }

    void unusableServerIsNamedInChinese_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no server on the socket")
            << "postgresql://teacher@/bank?host=/nonexistent-folder"
            << "连接不上数据库服务器";
        QTest::newRow("password in the address") << "postgresql://teacher:secret@school/bank"
                                                 << "地址里写有密码";
        QTest::newRow("port out of range")
            << "postgresql://teacher@localhost:99999/bank"
            << "题库 postgresql://teacher@localhost:99999/bank。地址的写法有误";
        QTest::newRow("port not a number, password in the address")
            << "postgresql://teacher:secret@localhost:abc/bank"
            << "题库 postgresql://teacher@localhost:abc/bank。地址的写法有误";
        QTest::newRow("port zero") << "postgresql://teacher@localhost:0/bank"
                                   << "题库 postgresql://teacher@localhost:0/bank。地址的写法有误";
        QTest::newRow("port setting not a number") << "postgresql://teacher@localhost/bank?port=x"
                                                   << "端口是 1 到 65535 之间的整数";
    }
    void unusableServerIsNamedInChinese() {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        const auto refused = clsCurrentDb::open(location);
        QVERIFY(!refused);
        const QString& error = refused.message();
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(!error.contains("secret"), qPrintable(error));
    }

    // A server's address is taken as the bank's location and remembered, its password never.
    void serverLocationIsRememberedWithoutPassword() {
        QTemporaryDir folder;
        setAppFolder(folder.path());
        const QString typed =
            "postgresql://teacher:secret@school/bank?password=secret&sslmode=require";
        QStringList answers{typed};
        const DatabaseLocation given =
            ResolveDatabasePath([&](const QString&) -> std::optional<QString> {
                if (answers.isEmpty())
                    return std::nullopt;
                return answers.takeFirst();
            });
        QCOMPARE(given.path, typed);
        QCOMPARE(ResolveDatabasePath().path,
                 QString("postgresql://teacher@school/bank?sslmode=require"));
        setAppFolder(QString());
    }

    // A server that cannot start fails the whole program: these tests never skip.
    void initTestCase() {
        QVERIFY2(cluster().start(), qPrintable(cluster().error()));
        QVERIFY2(cluster().createDatabase(QStringLiteral("bank")), qPrintable(cluster().error()));
    }
    void cleanupTestCase() { QVERIFY2(cluster().stop(), qPrintable(cluster().error())); }

    void init() {
        QFile::remove(filePath());
        db_ = valueOf(clsCurrentDb::openNew(serverLocation()));
        QVERIFY(db_);
        db_->executeUnprepared("DROP SCHEMA IF EXISTS " + quotedName(kSchema) + " CASCADE");
        db_->executeUnprepared("CREATE SCHEMA " + quotedName(kSchema));
        createSchema(*db_);
    }
    void cleanup() { db_.reset(); }

    void createdBankIsComplete() {
        QCOMPARE(schemaShortfall(*db_), QString());
        db_.reset();
        const auto opened = clsCurrentDb::open(serverLocation());
        QVERIFY2(opened, qPrintable(opened.message()));
    }

    void keysAreGivenAndKept() {
        const QVariant first = db_->insertRow("课程", {"课程名称"}, {"数学"});
        QCOMPARE(first.toLongLong(), 1);
        db_->ExeSql("INSERT INTO \"课程\" (\"ID\", \"课程名称\") VALUES (?, ?)", {40, "语文"});
        QCOMPARE(db_->LookupField("课程名称", "课程", "\"ID\" = ?", {40}), QString("语文"));
    }

    // Names differ only in ASCII letter case are one name; other letters keep their case.
    void userNamesFoldAsciiOnly_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ASCII case") << "ADMIN" << true;
        QTest::newRow("same") << "admin" << true;
        QTest::newRow("accented capital") << "ÉCOLE" << false;
    }
    void userNamesFoldAsciiOnly() {
        QFETCH(QString, second);
        QFETCH(bool, refused);
        const QString add = "INSERT INTO \"tblUser\" (\"UserName\") VALUES (?)";
        db_->ExeSql(add, {second == "ÉCOLE" ? "école" : "admin"});
        QCOMPARE(!failureOf([&] { db_->ExeSql(add, {second}); }).isEmpty(), refused);
    }

    void exactValueTest() {
        db_->insertRow("课程", {"课程名称"}, {"Abc"});
        db_->insertRow("课程", {}, {});
        const Engine& e = db_->engine();
        auto count = [&](const QVariant& v) {
            return db_
                ->LookupFirstValue(
                    "SELECT count(*) FROM \"课程\" WHERE " + e.holdsExactly("课程名称"), {v})
                .toInt();
        };
        QCOMPARE(count("Abc"), 1);
        QCOMPARE(count("abc"), 0);
        QCOMPARE(count(QVariant()), 1);
        QCOMPARE(db_->LookupFirstValue("SELECT count(*) FROM \"课程\" WHERE \"ID\" IS NOT "
                                       "DISTINCT FROM ?",
                                       {2})
                     .toInt(),
                 1);
    }

    void distinctTextsJoinsEach() {
        for (const char* name : {"b", "a", "b"})
            db_->insertRow("课程", {"课程名称"}, {QString::fromUtf8(name)});
        const QString joined = db_->LookupFirstValue(
            "SELECT " + db_->engine().distinctTexts("\"课程名称\"") + " FROM \"课程\"");
        QStringList names = joined.split(QChar(0x1f), Qt::SkipEmptyParts);
        names.sort();
        QCOMPARE(names, QStringList({"a", "b"}));
    }

    void writeTransactionIsAllOrNothing() {
        const QString error = failureOf([&] {
            db_->inWriteTransaction([&] {
                db_->insertRow("课程", {"课程名称"}, {"数学"});
                db_->ExeSql("INSERT INTO \"没有的表\" DEFAULT VALUES");
            });
        });
        QVERIFY(!error.isEmpty());
        QCOMPARE(db_->CountRecords("课程"), 0);
        db_->inWriteTransaction([&] { db_->insertRow("课程", {"课程名称"}, {"数学"}); });
        QCOMPARE(db_->CountRecords("课程"), 1);
    }

    // The stores give one answer on a file and on the server: names differ in ASCII letter
    // case only are one name, while "É" and "é" are two.
    void storesFoldAsciiNamesOnBothEngines_data() { bothEngines(); }
    void storesFoldAsciiNamesOnBothEngines() {
        const auto bank = openBank();
        if (!bank)
            return;
        clsCurrentDb& db = *bank;

        db.insertRow(kShortAnswer, {"题目", "课程"}, {"q1", "Math"});
        db.insertRow(kShortAnswer, {"题目", "课程"}, {"q2", "数学É"});
        addPaperRow(db, "Paper", kShortAnswer, 1, 5, "Math");
        addPaperRow(db, "PAPER", kShortAnswer, 2, 7, QVariant());
        addPaperRow(db, "École", kShortAnswer, 2, 3, QVariant());
        addPaperRow(db, "école", kShortAnswer, 1, 3, QVariant());

        QVERIFY(paperExists(db, "pAPER"));
        QVERIFY(paperExists(db, "ÉCOLE"));
        const QVector<PaperSummary> papers = listPapers(db);
        QCOMPARE(papers.size(), 3);
        QCOMPARE(papers[0].name, QString("Paper"));
        QCOMPARE(papers[0].counts.value(kShortAnswer), 2);
        QCOMPARE(papers[0].totalScore, 12);
        const QVector<PaperListLine> lines = paperListLines(db);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].name.toLower(), QString("paper"));
        QCOMPARE(QSet<QString>(lines[0].courses.begin(), lines[0].courses.end()),
                 QSet<QString>({"Math", "数学É"}));
        QCOMPARE(lines[0].totalScore, 12.0);
        QCOMPARE(papersUsingQuestion(db, kShortAnswer, 1), 2);

        QCOMPARE(countQuestions(db, kShortAnswer, "MATH"), 1);
        QCOMPARE(countQuestions(db, kShortAnswer, "数学é"), 0);
        QCOMPARE(
            drawQuestions(db, {kShortAnswer, "mATH", {}, {}}, {{QString(), 5}}, QString()).size(),
            1);

        addUser(db, "Teacher", "secret", 2);
        QVERIFY(userNameExists(db, "TEACHER"));
        QVERIFY(readStoredLogin(db, "teacher").found);
    }

    // A user without rights on the tables, and a connection the server ends, are told
    // in words naming the server.
    void serverRefusalsInChinese() {
        db_->executeUnprepared("DROP ROLE IF EXISTS juanzi_no_rights");
        db_->executeUnprepared("CREATE ROLE juanzi_no_rights LOGIN");
        db_->executeUnprepared("GRANT USAGE ON SCHEMA " + quotedName(kSchema) +
                               " TO juanzi_no_rights");
        const QString location = serverLocation() + "&user=juanzi_no_rights";
        QString error;
        auto stranger = valueOf(clsCurrentDb::open(location));
        QVERIFY(stranger);
        error = failureOf([&] { stranger->CountRecords("课程"); });
        QVERIFY2(error.contains("没有使用题库数据表的权限"), qPrintable(error));

        const QString pid = stranger->LookupFirstValue("SELECT pg_backend_pid()");
        db_->LookupFirstValue("SELECT pg_terminate_backend(?)", {pid.toInt()});
        error = failureOf([&] { stranger->LookupFirstValue("SELECT 1"); });
        QVERIFY2(error.contains("连接") && error.contains("中断"), qPrintable(error));
        stranger.reset();
        db_->executeUnprepared("DROP OWNED BY juanzi_no_rights");
        db_->executeUnprepared("DROP ROLE juanzi_no_rights");
    }

    // Two editors on two connections: the second write of one row, and the deletion of a
    // row changed since it was read, fail and overwrite nothing.
    void editorsDetectConflictsOnBothEngines_data() { bothEngines(); }
    void editorsDetectConflictsOnBothEngines() {
        const auto first = openBank();
        if (!first)
            return;
        const auto second = openBank();
        const QStringList fields{"ID", "题目", "课程"};
        first->insertRow(kShortAnswer, {"题目", "课程"}, {"old", "Math"});
        EditRecordset mine(*first, kShortAnswer, fields);
        EditRecordset theirs(*second, kShortAnswer, fields);
        mine.Requery();
        theirs.Requery();
        theirs.setValue(1, "theirs");
        theirs.SaveCurrent();
        mine.setValue(1, "mine");
        QVERIFY(!failureOf([&] { mine.SaveCurrent(); }).isEmpty());
        QVERIFY(!failureOf([&] { mine.Delete(); }).isEmpty());
        QCOMPARE(first->LookupFirstValue("SELECT \"题目\" FROM \"简答题\""), QString("theirs"));

        theirs.AddNew();
        theirs.setValue(1, "new");
        theirs.SaveCurrent();
        QCOMPARE(theirs.value(0).toLongLong(), 2);
        theirs.ReloadCurrent();
        QCOMPARE(theirs.value(1).toString(), QString("new"));
    }

    // A second connection waits for the write lock and gives up in words for the user.
    void heldLockTimesOut() {
        QString error;
        auto other = valueOf(clsCurrentDb::open(serverLocation()));
        QVERIFY(other);
        other->executeUnprepared("SET lock_timeout = '200ms'");
        db_->inWriteTransaction(
            [&] { error = failureOf([&] { other->inWriteTransaction([] {}); }); });
        QVERIFY2(error.contains("长时间占用"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestPgEngine)
#include "tst_pgengine.moc"
