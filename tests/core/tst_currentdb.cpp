/*
 * Checks the bank's database layer on real files: opening and refusing a bank, running statements
 * and lookups, and reporting failures in plain words instead of the engine's English. Some tests
 * go through the shared CurrentDb() set up by a TestEnvironment, others open a file directly with
 * clsCurrentDb::open. Damage, locks and refused writes are produced for real, by overwriting
 * bytes, holding a second connection, freezing files or filling a disk. Tests whose means the
 * machine lacks are skipped.
 */
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "core/schema.h"
#include "core/settings.h"
#include "gui/common/opendatabase.h"
#include "support/dberrors.h"
#include "support/fulldisk.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// How the file system refuses a write to the bank.
enum class Refusal { ReadOnlyDisk, FrozenFile, FullDisk, FrozenFolder, FrozenFileWhileOpen };

// Builds, in the given folder, what the test opens as a bank; returns its path.
using Fixture = QString (*)(const QString& folder);

const QString kHeldTooLong = QStringLiteral("数据库正被另一个程序长时间占用");
const QString kOneCourse = QStringLiteral("INSERT INTO \"课程\" (\"课程名称\") VALUES ('a')");

// A new bank in the folder, then changed by the statements.
QString bankAfter(const QString& folder, const QStringList& statements) {
    // A failure to create the bank ends the test program through qFatal, as no result would mean
    // anything without it. The handle is dropped on return, so the caller opens the file anew.
    const QString path = folder + "Data.mdb";
    auto db = createDatabaseFile(path);
    if (!db)
        qFatal("%s", qPrintable(db.message()));
    for (const QString& statement : statements)
        (*db)->ExeSql(statement);
    return path;
}

QString fileHolding(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray randomBytes(int size) {
    // fillRange writes whole 32-bit words, so a size that is no multiple of 4 would keep up to
    // three zero bytes at the end. The buffer is sized first because the words are written
    // straight into it.
    QByteArray bytes(size, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Overwrites `bytes.size()` bytes of the file at `offset`, as a damaged disk would.
void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    // ReadWrite keeps the rest of the file; WriteOnly alone would empty it first, and the test
    // would see a short file, not a damaged one.
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size())
        qFatal("cannot damage %s", qPrintable(path));
}

// True when the text passes on the engine's English instead of saying what is wrong.
bool speaksEngineEnglish(const QString& text) {
    // The whole message is searched, path included, so the folder of a test must not carry one of
    // these words.
    for (const char* word : {"database", "malformed", "locked", "disk", "unable", "readonly"})
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// Makes a file or folder immutable (chattr +i), which holds even for root, until it goes.
class Immutable {
public:
    explicit Immutable(const QString& path) : path_(path) {
        // chattr needs rights and a file system that knows the flag. Only exit code 0 counts as
        // made, and callers ask made() to decide whether to skip.
        made_ = QProcess::execute("chattr", {"+i", path_}) == 0;
    }
    // The flag must be taken off again, or the temporary folder could not be deleted. It is left
    // alone if this object did not set it.
    ~Immutable() {
        if (made_)
            QProcess::execute("chattr", {"-i", path_});
    }
    // A copy would take the flag off when it went, while the first object still counted on it.
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool made() const { return made_; }

private:
    QString path_;
    bool made_ = false;
};

} // namespace

Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(Refusal)

class TestCurrentDb : public QObject {
    Q_OBJECT
private slots:
    void createdAtFirstUseOnTheResolvedFile();
    void fileThatIsNoDatabaseShowsWhyClearsKeysAndEnds();
    void openingReportsWhyWithoutShowing();
    void semicolonsRemovedByOpenRecordsetOnly();
    void lookupsGiveEmptyTextForNoRowAndNull();
    void namesCompareIgnoringCase();
    void schemaHasItsTablesWithDatabaseIds();
    void insertRowGivesTheNewKey();
    void statementErrorsReachTheCaller();
    void writeTransactionIsAllOrNothing();
    void lockHeldTooLongIsSaidInPlainWords();
    void unusableBankIsRefusedSayingWhy_data();
    void unusableBankIsRefusedSayingWhy();
    void namesCompareAsTheEngineAndExtrasAreFine();
    void lockHeldAtOpenIsSaidInPlainWords();
    void refusedWriteSaysWhyAndLosesNothing_data();
    void refusedWriteSaysWhyAndLosesNothing();
    void damagedPageSaysTheFileIsDamaged();
};

void TestCurrentDb::createdAtFirstUseOnTheResolvedFile() {
    TestEnvironment env;
    const QString path = env.createDatabase();
    // Making the file does not open it: the shared database comes into being with the first call
    // of CurrentDb() in the next line.
    QVERIFY(!currentDbCreated());
    QCOMPARE(CurrentDb().path(), path);
    QVERIFY(currentDbCreated());
    QCOMPARE(CurrentDb().CountRecords("tblUser"), 1);
    QCOMPARE(&CurrentDb(), &CurrentDb());
}

void TestCurrentDb::fileThatIsNoDatabaseShowsWhyClearsKeysAndEnds() {
    TestEnvironment env;
    QFile f(env.folder() + "Data.mdb");
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 bytes of x lack the header that every SQLite file with content starts with.
    f.write(QByteArray(4096, 'x'));
    f.close();
    QVERIFY(WriteIniValue("SqlUser", "sa"));

    // The end of the program is only counted by the test environment, so control comes back here
    // and the database that failed to open can be looked at.
    clsCurrentDb& db = openedCurrentDb();
    QCOMPARE(env.programEnds(), 1);
    QCOMPARE(env.messages().boxes.size(), 1);
    QVERIFY(env.messages().boxes.first().prompt.contains("不是可用的数据库"));
    QCOMPARE(env.messages().boxes.first().style, int(MsgOkOnly));
    QCOMPARE(env.messages().boxes.first().caption, QStringLiteral("juanzi"));
    QFile ini(env.folder() + "UserDefault.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Only SqlUser was written above, yet all three keys must now stand in the file with nothing
    // after the equals sign.
    const QByteArray text = ini.readAll();
    for (const char* key : {"SqlUser", "SqlPSW", "SqlServer"})
        QVERIFY2(text.contains(QByteArray(key) + "=\n"), key); // present and empty
    QVERIFY(!db.isOpen());
    // Using a database that is not open throws DbError, so a caller can catch it like a failed
    // statement.
    QVERIFY_THROWS_EXCEPTION(DbError, db.CountRecords("tblUser"));
}

// The library says why and clears the keys; the box and the program end are the window's.
void TestCurrentDb::openingReportsWhyWithoutShowing() {
    TestEnvironment env;
    const QString path = env.folder() + "Data.mdb";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    QVERIFY(WriteIniValue("SqlServer", "db.example"));

    const QString why = openCurrentDb(path).message();
    QVERIFY2(why.contains("不是可用的数据库") && why.contains(path), qPrintable(why));
    // A cleared key reads as the fallback passed in, here "unset".
    QCOMPARE(ReadIniValue("SqlServer", "unset"), QStringLiteral("unset"));
    QVERIFY(!currentDbCreated());
    // After the failure CurrentDb() still returns an object, but one that is not open; it neither
    // shows a box nor ends the program.
    QVERIFY(!CurrentDb().isOpen());
    QVERIFY(env.messages().boxes.isEmpty());
    QCOMPARE(env.programEnds(), 0);

    // The bad file makes way for a real bank at the same path. Opening it must work, so an earlier
    // failure does not stick.
    QFile::remove(path);
    env.createDatabase();
    const Status opened = openCurrentDb(path);
    QVERIFY2(opened, qPrintable(opened.message()));
    QCOMPARE(CurrentDb().CountRecords("tblUser"), 1);
}

void TestCurrentDb::semicolonsRemovedByOpenRecordsetOnly() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // The semicolon goes even from inside the quoted text, 'a;b' becoming ab. A value that may
    // hold one has to be bound with ?, as in the next line, which keeps "x;y" whole.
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
    clsCurrentDb& db = CurrentDb();
    QCOMPARE(db.CountRecords(kChoice), 0);
    // No row has this ID yet. The same empty text comes back below for a row whose answer is NULL,
    // so a lookup cannot tell the two apart.
    QCOMPARE(db.LookupField("题目", kChoice, "\"ID\" = ?", {1}), QString());
    db.ExeSql("INSERT INTO \"选择题\" (\"题目\", \"答案\") VALUES (?, NULL)", {"1+1=?"});
    QCOMPARE(db.LookupField("答案", kChoice, "\"ID\" = ?", {1}), QString());
    QCOMPARE(db.LookupField("题目", kChoice, "\"ID\" = ?", {1}), QStringLiteral("1+1=?"));
    QCOMPARE(db.CountRecords(kChoice), 1);
    const Recordset rs = db.OpenRecordset("SELECT \"答案\", \"题目\" FROM \"选择题\"");
    QCOMPARE(rs.RecordCount(), 1);
    // A Recordset keeps the difference that the lookups lose: NULL is still null here.
    QVERIFY(rs.value(0, "答案").isNull());
    QCOMPARE(rs.value(0, 1).toString(), QStringLiteral("1+1=?"));
}

void TestCurrentDb::namesCompareIgnoringCase() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    db.ExeSql(
        "INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", \"题目分值\", \"课程\") "
        "VALUES ('Midterm A', '选择题', 1, 2, 'Math')");
    // The search ignores case, but the result is the name as stored, not as asked for.
    QCOMPARE(db.LookupField("试卷名称", "试卷", "\"试卷名称\" = ?", {"MIDTERM a"}),
             QStringLiteral("Midterm A"));
    QCOMPARE(db.LookupField("试卷名称", "试卷", "\"课程\" = ?", {"math"}),
             QStringLiteral("Midterm A"));
    QCOMPARE(db.LookupField("UserName", "tblUser", "\"UserName\" = ?", {"ADMIN"}),
             QStringLiteral("admin"));
    // The rule holds for statements run by ExeSql too: this spelling differs from the stored
    // "Midterm A", and one row is deleted.
    QCOMPARE(db.ExeSql("DELETE FROM \"试卷\" WHERE \"试卷名称\" = ?", {"midterm A"}), 1);
}

void TestCurrentDb::schemaHasItsTablesWithDatabaseIds() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // The engine's own tables, such as sqlite_sequence, are left out. Both lists are sorted before
    // they are compared, so the order of creation does not matter.
    const Recordset rs = db.OpenRecordset(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    QStringList tables;
    for (int i = 0; i < rs.RecordCount(); ++i)
        tables << rs.value(i, 0).toString();
    tables.sort();
    QStringList expected =
        questionTypes() + QStringList{"试卷",     "课程",       "tblUser",  "试卷信息",
                                      "题库版本", "图片",       "考试",     "学生",
                                      "考试学生", "作答",       "答题卡页", "阅卷标记",
                                      "知识点",   "题目知识点", "认知层次", "试卷细目"};
    expected << "题目统计";
    expected.sort();
    QCOMPARE(tables, expected);
    // group_concat joins the versions of all rows, so this also proves that there is just one: a
    // second row would add a comma and another number.
    QCOMPARE(db.LookupFirstValue("SELECT group_concat(\"版本\") FROM \"题库版本\""),
             QString::number(kSchemaVersion));
    for (const QString& type : questionTypes()) {
        // An empty table still gives its column names, so this compares both the names and their
        // order with questionColumns.
        const Recordset cols = db.OpenRecordset(QStringLiteral("SELECT * FROM \"%1\"").arg(type));
        QCOMPARE(cols.columns(), questionColumns(type));
    }
    // IDs come from the database and are not reused after the last row is deleted.
    db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('a')");
    db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('b')");
    db.ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = 2");
    db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('c')");
    // Row 2 was the last one and is gone, yet the next key is 3. A reused key would let an old
    // reference to row 2 point at another row.
    QCOMPARE(db.LookupField("ID", "课程", "\"课程名称\" = ?", {"c"}), QStringLiteral("3"));
}

// A row with values and one with none (every column's default) each get the next key.
void TestCurrentDb::insertRowGivesTheNewKey() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    QCOMPARE(db.insertRow("课程", {"课程名称"}, {"数学"}).toLongLong(), 1);
    // With no columns named the row is still added, its course name left NULL, as checked below.
    QCOMPARE(db.insertRow("课程", {}, {}).toLongLong(), 2);
    const Recordset rs = db.OpenRecordset("SELECT \"ID\", \"课程名称\" FROM \"课程\"");
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.value(0, 1).toString(), QString("数学"));
    QVERIFY(rs.value(1, 1).isNull());
    QVERIFY_THROWS_EXCEPTION(DbError, db.insertRow("没有", {"x"}, {1}));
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
    clsCurrentDb& db = CurrentDb();
    const auto insert = [&] { db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('x')"); };
    // The first insert succeeds and the second statement fails. The error must pass out of
    // inWriteTransaction to the caller, and the first row must be taken back.
    QVERIFY_THROWS_EXCEPTION(DbError, db.inWriteTransaction([&] {
        insert();
        db.ExeSql("INSERT INTO \"没有\" VALUES (1)");
    }));
    QCOMPARE(db.CountRecords("课程"), 0);
    // The same insert on its own is kept, so the count of 0 above came from the rollback and not
    // from an insert that did nothing.
    db.inWriteTransaction(insert);
    QCOMPARE(db.CountRecords("课程"), 1);
}

void TestCurrentDb::lockHeldTooLongIsSaidInPlainWords() {
    // No bank is needed: the engine only translates a text. The lock message becomes plain words,
    // while one it has no words for comes back unchanged.
    const auto engine = makeSqliteEngine();
    const QString plain = engine->describeFailure("database is locked Unable to begin transaction");
    QVERIFY(!plain.contains("locked"));
    QVERIFY(plain.contains("另一个程序"));
    QCOMPARE(engine->describeFailure("no such table: 选择题"), QString("no such table: 选择题"));
}

void TestCurrentDb::unusableBankIsRefusedSayingWhy_data() {
    // Each row gives a function that builds the file, the words the refusal must contain and the
    // words it must not. The lambdas capture nothing, so they convert to the plain function
    // pointer this column holds.
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("notSaid");

    QTest::newRow("column dropped") << Fixture([](const QString& folder) {
        return bankAfter(folder, {"ALTER TABLE \"选择题\" DROP COLUMN \"答案\"",
                                  "ALTER TABLE \"tblUser\" DROP COLUMN \"Password\""});
    }) << QStringList{"选择题.答案", "tblUser.Password", "备份"}
                                    << QStringList{"选择题.题目", "没有题库"};
    // A missing table is named as a whole: "课程." with its dot would mean that its columns were
    // listed one by one. "没有题库" is kept for a file that holds no bank at all.
    QTest::newRow("table missing")
        << Fixture([](const QString& folder) { return bankAfter(folder, {"DROP TABLE \"课程\""}); })
        << QStringList{"课程", "init-db"} << QStringList{"课程.", "试卷", "没有题库"};
    // SQLite takes a file of 0 bytes for an empty database, so it is reported as holding no bank
    // and not as being no database.
    QTest::newRow("0 bytes") << Fixture([](const QString& folder) {
        return fileHolding(folder + "Data.mdb", {});
    }) << QStringList{"没有题库", "init-db"}
                             << QStringList{};
    QTest::newRow("random bytes") << Fixture([](const QString& folder) {
        return fileHolding(folder + "Data.mdb", randomBytes(8192));
    }) << QStringList{"不是可用的数据库"}
                                  << QStringList{};
    QTest::newRow("bank cut short") << Fixture([](const QString& folder) {
        const QString path = bankAfter(folder, {});
        // The start of the file survives, so it still passes for a database, but pages it counts
        // on are missing.
        QFile::resize(path, 6000);
        return path;
    }) << QStringList{"已损坏", "备份"}
                                    << QStringList{};
    QTest::newRow("first page garbled") << Fixture([](const QString& folder) {
        const QString path = bankAfter(folder, {});
        // The first 100 bytes are the SQLite file header. Leaving them whole makes the file look
        // like a database whose contents are damaged; with the header gone it would be called no
        // database.
        overwrite(path, 100, randomBytes(2000));
        return path;
    }) << QStringList{"已损坏"} << QStringList{};
    QTest::newRow("folder") << Fixture([](const QString& folder) { return folder; })
                            << QStringList{"文件夹"} << QStringList{"不存在"};
    // The path exists but is no regular file, so the refusal must say that and not that the file
    // is missing. The /dev/null row expects the same.
    QTest::newRow("fifo") << Fixture([](const QString& folder) {
        const QString path = folder + "Data.mdb";
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("mkfifo failed");
        return path;
    }) << QStringList{"特殊文件"}
                          << QStringList{"不存在"};
    QTest::newRow("/dev/null") << Fixture([](const QString&) { return QString("/dev/null"); })
                               << QStringList{"特殊文件"} << QStringList{"不存在"};
}

void TestCurrentDb::unusableBankIsRefusedSayingWhy() {
    QFETCH(Fixture, fixture);
    QFETCH(QStringList, said);
    QFETCH(QStringList, notSaid);
    QTemporaryDir dir;
    const QString path = fixture(dir.path() + "/");
    // The file is opened directly, without the shared database or its message box, and the reason
    // is read from the result.
    const auto refused = clsCurrentDb::open(path);
    QVERIFY(!refused);
    const QString& error = refused.message();
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(!speaksEngineEnglish(error), qPrintable(error));
    for (const QString& words : said)
        QVERIFY2(error.contains(words), qPrintable(error));
    for (const QString& words : notSaid)
        QVERIFY2(!error.contains(words), qPrintable(error));
}

void TestCurrentDb::namesCompareAsTheEngineAndExtrasAreFine() {
    QTemporaryDir dir;
    // SQLite ignores case in column names, so USERNAME still serves as UserName. A further column
    // and a further table are no reason to refuse the bank.
    const QString path = bankAfter(
        dir.path() + "/",
        {"ALTER TABLE \"tblUser\" RENAME COLUMN \"UserName\" TO \"USERNAME\"",
         "ALTER TABLE \"选择题\" ADD COLUMN \"备注\" TEXT", "CREATE TABLE \"附加\" (\"x\" TEXT)"});
    const auto db = valueOf(clsCurrentDb::open(path));
    QVERIFY(db);
    QCOMPARE(db->CountRecords("tblUser"), 0);
}

void TestCurrentDb::lockHeldAtOpenIsSaidInPlainWords() {
    TestEnvironment env;
    const QString path = env.createDatabase();
    const auto other = valueOf(clsCurrentDb::open(path));
    QVERIFY(other);
    // An exclusive transaction keeps other connections from reading as well, in the usual journal
    // mode, so the bank cannot even be checked on opening.
    other->ExeSql("BEGIN EXCLUSIVE"); // another copy in the middle of a write

    openedCurrentDb(); // waits the busy timeout
    QCOMPARE(env.programEnds(), 1);
    QCOMPARE(env.messages().boxes.size(), 1);
    const QString prompt = env.messages().boxes.first().prompt;
    QVERIFY2(prompt.contains(kHeldTooLong) && !speaksEngineEnglish(prompt), qPrintable(prompt));
    other->ExeSql("ROLLBACK");
}

void TestCurrentDb::refusedWriteSaysWhyAndLosesNothing_data() {
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("said");
    // A read-only bank still opens, for viewing.
    QTest::newRow("read-only disk") << Refusal::ReadOnlyDisk << "只读";
    QTest::newRow("read-only file") << Refusal::FrozenFile << "只读";
    QTest::newRow("full disk") << Refusal::FullDisk << "磁盘已满";
    // No journal can be made beside the bank.
    QTest::newRow("read-only folder") << Refusal::FrozenFolder << "文件夹";
    // The bank was opened for writing, then the write itself is refused.
    QTest::newRow("file read-only while open") << Refusal::FrozenFileWhileOpen << "磁盘错误";
}

void TestCurrentDb::refusedWriteSaysWhyAndLosesNothing() {
    QFETCH(Refusal, refusal);
    QFETCH(QString, said);
    FullDisk disk;
    QTemporaryDir dir;
    const bool onOwnDisk = refusal == Refusal::ReadOnlyDisk || refusal == Refusal::FullDisk;
    if (onOwnDisk && !disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    // A trial: the temporary object freezes the folder, is asked whether that worked, and goes at
    // the end of the condition, which unfreezes the folder before the bank is made in it.
    if (!onOwnDisk && !Immutable(dir.path()).made())
        QSKIP("chattr +i is not available here");
    const QString folder = onOwnDisk ? disk.folder() : dir.path() + "/";
    const QString path = bankAfter(folder, {kOneCourse});
    // Declared after dir, so on any way out the flag is taken off before the temporary folder is
    // deleted. The optional lets the freezing start at a chosen moment and end with reset().
    std::optional<Immutable> frozen;
    // Called at three points, but it acts only at the one that belongs to this row's refusal; for
    // the rows on their own disk it does nothing.
    const auto freeze = [&](Refusal when, const QString& target) {
        if (refusal == when)
            frozen.emplace(target);
    };
    // The bank has to be written before the disk turns read-only, so the same mount is changed in
    // place.
    if (refusal == Refusal::ReadOnlyDisk)
        QCOMPARE(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                         MS_REMOUNT | MS_RDONLY, nullptr),
                 0);
    freeze(Refusal::FrozenFile, path);
    auto db = valueOf(clsCurrentDb::open(path));
    QVERIFY(db);
    QCOMPARE(db->CountRecords("课程"), 1);
    // The disk is filled only after the bank is open, so that the write is what fails and not the
    // opening.
    if (refusal == Refusal::FullDisk)
        disk.fill();
    freeze(Refusal::FrozenFolder, folder);
    freeze(Refusal::FrozenFileWhileOpen, path);

    const QString why = failureOf([&] {
        db->inWriteTransaction([&] {
            db->ExeSql("UPDATE \"课程\" SET \"课程名称\" = 'b'");
            // The 9000 characters make the transaction need more room, which a full disk cannot
            // give; the short UPDATE alone might fit in the space already there.
            db->ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES (?)", {QString(9000, 'c')});
        });
    });
    // An empty text means that the write went through, so there is no refusal to check on this
    // file system.
    if (why.isEmpty() && refusal == Refusal::FrozenFileWhileOpen)
        QSKIP("this file system still writes a file made immutable while it is open");
    QVERIFY2(why.contains(said) && !speaksEngineEnglish(why), qPrintable(why));
    // The obstacles go first, then a fresh connection reads what the file really holds. The single
    // "a" shows that neither the changed name nor the added row was kept.
    frozen.reset();
    disk.release();
    db = valueOf(clsCurrentDb::open(path));
    QVERIFY(db);
    QCOMPARE(db->LookupFirstValue("SELECT group_concat(\"课程名称\") FROM \"课程\""),
             QStringLiteral("a"));
}

void TestCurrentDb::damagedPageSaysTheFileIsDamaged() {
    TestEnvironment env;
    const QString path = env.createDatabase(true);
    const qint64 page = CurrentDb().LookupFirstValue("PRAGMA page_size").toLongLong();
    // Pages are numbered from 1, so the table's first page starts at (root - 1) * page: with pages
    // of 4096 bytes, page 5 starts at byte 16384.
    const qint64 root =
        CurrentDb()
            .LookupFirstValue("SELECT rootpage FROM sqlite_master WHERE name = ?", {kChoice})
            .toLongLong();
    // Closed before the damage, so that no page held in memory can answer for the one on the disk.
    // The next CurrentDb() opens the file again, and that succeeds because the damage lies in the
    // rows of one table.
    closeCurrentDb();
    overwrite(path, (root - 1) * page, randomBytes(int(page)));

    QVERIFY(CurrentDb().CountRecords("课程") > 0); // the rest still reads
    const QString why = failureOf([] { CurrentDb().OpenRecordset("SELECT * FROM \"选择题\""); });
    QVERIFY2(why.contains("已损坏") && !speaksEngineEnglish(why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestCurrentDb)
#include "tst_currentdb.moc"
