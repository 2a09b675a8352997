#include "bank/picturestore.h"
#include "compose/handpaper.h"
#include "compose/paperinfo.h"
#include "compose/paperstore.h"
#include "core/copybank.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "core/schema.h"
#include "support/fulldisk.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// The tables and columns as the program of that schema version made them.
QVector<SchemaTable> tablesOfVersion(int version) {
    QVector<SchemaTable> tables;
    for (SchemaTable table : schemaTables()) {
        if (table.since > version)
            continue;
        table.columns.removeIf([&](const SchemaColumn& c) { return c.since > version; });
        // Before version 5 the question tables' index held the course and difficulty alone.
        for (SchemaIndex& index : table.indexes)
            if (version < 5 && !index.replaces.isEmpty())
                index = {index.replaces, {"课程", "难易度"}};
        tables << table;
    }
    return tables;
}

// The tables with rows: all but the version's own table.
QVector<SchemaTable> rowTablesOfVersion(int version) {
    QVector<SchemaTable> tables = tablesOfVersion(version);
    tables.removeIf([](const SchemaTable& t) { return t.name == "题库版本"; });
    return tables;
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << quotedName(name);
    return quoted.join(", ");
}

// Adds a row holding a value in each of the table's columns, made of the row's number.
void insertNumberedRow(clsCurrentDb& db, const SchemaTable& table, int row) {
    QStringList columns = table.columnNames();
    columns.removeOne("ID");
    QVariantList values;
    for (const SchemaColumn& c : table.columns)
        if (c.kind == ColumnKind::Number || c.kind == ColumnKind::Score)
            values << row + 1;
        else if (c.kind != ColumnKind::Key)
            values << QStringLiteral("%1 %2").arg(c.name).arg(row);
    db.ExeSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quotedName(table.name), quotedList(columns),
                       QStringList(columns.size(), "?").join(", ")),
              values);
}

// Adds rows to every table, then deletes some: IDs with gaps.
void fill(clsCurrentDb& db, int version) {
    for (const SchemaTable& table : rowTablesOfVersion(version)) {
        for (int row = 0; row < 4; ++row)
            insertNumberedRow(db, table, row);
        db.ExeSql(QStringLiteral("DELETE FROM %1 WHERE \"ID\" = 2").arg(quotedName(table.name)));
    }
    // Two papers of two rows each, one named in other letter case.
    db.ExeSql("UPDATE \"试卷\" SET \"试卷名称\" = CASE WHEN \"ID\" = 1 THEN 'Final' WHEN \"ID\" "
              "= 3 THEN 'FINAL' ELSE '期中' END");
    if (version > 1)
        db.ExeSql("INSERT INTO \"题库版本\" (\"版本\") VALUES (?)", {version});
}

// A bank made by the program of that schema version, with rows; its location.
QString bankOfVersion(const QString& folder, int version) {
    const QString location = newBankLocation(folder);
    if (!onServer()) {
        QFile file(location);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(location));
    }
    const auto opened = clsCurrentDb::openNew(location);
    if (!opened)
        qFatal("%s", qPrintable(opened.message()));
    const auto& db = *opened;
    db->inWriteTransaction([&] {
        for (const QString& statement : db->engine().schemaStatements(tablesOfVersion(version)))
            db->executeUnprepared(statement);
        fill(*db, version);
    });
    return location;
}

QString firstVersionBank(const QString& folder) {
    return bankOfVersion(folder, 1);
}

// Every row of that version's tables in ID order, each as one text.
QStringList contentOf(const clsCurrentDb& db, int version = 1) {
    QStringList rows;
    for (const SchemaTable& table : rowTablesOfVersion(version)) {
        const Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 ORDER BY \"ID\"")
                                 .arg(quotedList(table.columnNames()), quotedName(table.name)));
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList values{table.name};
            for (int c = 0; c < rs.columns().size(); ++c)
                values << rs.value(r, c).toString();
            rows << values.join(QChar(0x1f));
        }
    }
    return rows;
}

// What the check of a copy of that version finds missing: its tables and columns, each
// named ("table.column" for a column).
QStringList missingAsOfVersion(const clsCurrentDb& db, int version) {
    QStringList missing;
    for (const SchemaTable& table : tablesOfVersion(version)) {
        const QStringList present = presentColumns(db, table);
        if (present.isEmpty()) {
            missing << table.name;
            continue;
        }
        for (const QString& column : table.columnNames())
            if (!present.contains(column))
                missing << table.name + "." + column;
    }
    return missing;
}

// The names of the indexes the bank holds.
QStringList indexesOf(const clsCurrentDb& db) {
    QStringList names;
    const Recordset rs = db.OpenRecordset(db.engine().indexNamesQuery());
    for (int r = 0; r < rs.RecordCount(); ++r)
        names << rs.value(r, 0).toString();
    return names;
}

std::unique_ptr<clsCurrentDb> opened(const QString& location) {
    return valueOf(clsCurrentDb::open(location));
}

int count(const clsCurrentDb& db, const QString& query) {
    return db.LookupFirstValue(query).toInt();
}

// Opens the bank of that version as it is and reads every row of its tables, after checking
// that it is of that version, holds all of it and waits for the upgrade.
void readBeforeUpgrade(const QString& location, int version, QStringList& rows) {
    const auto old = valueOf(clsCurrentDb::openAsIs(location));
    QVERIFY(old);
    QCOMPARE(schemaVersion(*old), version);
    QVERIFY(needsUpgrade(*old));
    QCOMPARE(missingAsOfVersion(*old, version), QStringList());
    rows = contentOf(*old, version);
    QCOMPARE(rows.size(), rowTablesOfVersion(version).size() * 3);
}

// A copy of that version finds every table and column it knows in the upgraded bank, and
// writes and reads its rows as before.
void writeAsVersion(clsCurrentDb& db, int version, const QStringList& before) {
    QCOMPARE(missingAsOfVersion(db, version), QStringList());
    const QVector<SchemaTable> tables = rowTablesOfVersion(version);
    for (const SchemaTable& table : tables)
        insertNumberedRow(db, table, 9);
    const QStringList after = contentOf(db, version);
    QCOMPARE(after.size(), before.size() + tables.size());
    for (const QString& row : before)
        QVERIFY(after.contains(row));
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
private slots:
    void openingUpgradesKeepingEveryRow();
    void versionTwoBankUpgradesKeepingEveryRow();
    void versionThreeBankUpgradesKeepingEveryRow();
    void versionFourBankGainsTheDrawIndexes();
    void versionFourBankGetsItsKnowledgeTree();
    void upgradedBankWorksAsANewOne();
    void laterVersionOpensAsItIs();
    void oldBankThatCannotBeWrittenIsRefused();
    void processesOpeningOneOldBankAtOnce();
    void copyOfAnOldBankLeavesItAsItIs();
    void handPickedPaperGetsOneRecord();
    void staleRecordGivesWayToANewPaper();
    void deletedPaperTakesItsRecord();
    void paperListShowsCreationAndVersion();
};

void TestSchemaUpgrade::openingUpgradesKeepingEveryRow() {
    QTemporaryDir dir;
    const QString location = firstVersionBank(dir.path());
    QStringList before;
    QVector<PaperSummary> papersBefore;
    {
        const auto old = valueOf(clsCurrentDb::openAsIs(location));
        QVERIFY(old);
        QCOMPARE(schemaVersion(*old), 1);
        before = contentOf(*old);
        QCOMPARE(before.size(), 8 * 3);
    }

    const auto db = opened(location);
    QVERIFY(db);
    QCOMPARE(contentOf(*db), before);
    QCOMPARE(schemaVersion(*db), kSchemaVersion);
    QCOMPARE(db->CountRecords("题库版本"), 1);
    QCOMPARE(db->CountRecords("试卷信息"), 0);
    for (const QString& type : questionTypes())
        QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM %1 WHERE \"知识点\" IS NOT NULL")
                                .arg(quotedName(type))),
                 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM \"试卷\" WHERE \"选项顺序\" IS NOT NULL"), 0);
    const QVector<PaperSummary> papers = listPapers(*db);
    QCOMPARE(papers.size(), 2);
    QCOMPARE(papers[0].name, QString("Final"));
    QCOMPARE(papers[0].counts.value("题目类型 0"), 1);
    QVERIFY(papers[0].createdAt.isNull() && papers[0].version.isEmpty());

    // Opened again: nothing more to do.
    QVERIFY(!upgradeSchema(*db));
    QVERIFY(opened(location));
    QCOMPARE(db->CountRecords("题库版本"), 1);
    QCOMPARE(contentOf(*db), before);
}

// A bank of the version before the 多选题 and 判断题 tables and options E and F.
void TestSchemaUpgrade::versionTwoBankUpgradesKeepingEveryRow() {
    QTemporaryDir dir;
    const QString location = bankOfVersion(dir.path(), 2);
    QStringList before;
    readBeforeUpgrade(location, 2, before);
    if (QTest::currentTestFailed())
        return;

    const auto db = opened(location);
    QVERIFY(db);
    QCOMPARE(contentOf(*db, 2), before);
    QCOMPARE(schemaVersion(*db), kSchemaVersion);
    QCOMPARE(missingAsOfVersion(*db, kSchemaVersion), QStringList());
    QCOMPARE(db->CountRecords(kMultiChoice), 0);
    QCOMPARE(db->CountRecords(kTrueFalse), 0);
    QCOMPARE(count(*db, "SELECT count(*) FROM \"选择题\" WHERE \"E\" IS NULL AND \"F\" IS NULL"),
             3);
    QCOMPARE(count(*db, "SELECT count(*) FROM \"试卷信息\" WHERE \"多选题评分\" IS NULL"), 3);
    QVERIFY(!upgradeSchema(*db));

    writeAsVersion(*db, 2, before);
    QCOMPARE(db->LookupField("A", kChoice, "\"ID\" = 5"), QString("A 9"));
}

// A bank of the version before 解析 and the pictures: the upgrade adds both, and a copy of
// the previous version still finds all it knows and writes as before.
void TestSchemaUpgrade::versionThreeBankUpgradesKeepingEveryRow() {
    QTemporaryDir dir;
    const QString location = bankOfVersion(dir.path(), 3);
    QStringList before;
    readBeforeUpgrade(location, 3, before);
    if (QTest::currentTestFailed())
        return;

    const auto db = opened(location);
    QVERIFY(db);
    QCOMPARE(contentOf(*db, 3), before);
    QCOMPARE(schemaVersion(*db), kSchemaVersion);
    QCOMPARE(missingAsOfVersion(*db, kSchemaVersion), QStringList());
    QCOMPARE(count(*db, "SELECT count(*) FROM \"选择题\" WHERE \"解析\" IS NULL"), 3);
    QCOMPARE(db->CountRecords("图片"), 0);
    QVERIFY(!upgradeSchema(*db));

    writeAsVersion(*db, 3, before);
    // The upgraded bank takes pictures.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                         "!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                         "\x00\x00\x02\x02D\x01\x00;",
                         43);
    const Result<AddedPicture> added = addPicture(*db, gif, "图");
    QVERIFY2(added.ok(), qPrintable(added.message()));
    QCOMPARE(readPicture(*db, "图")->width, 1);
}

// A bank of the version before exams: every row kept, each question table's course index
// replaced by the one the counts and draws read alone, in the same upgrade.
void TestSchemaUpgrade::versionFourBankGainsTheDrawIndexes() {
    QTemporaryDir dir;
    const QString location = bankOfVersion(dir.path(), 4);
    QStringList before;
    readBeforeUpgrade(location, 4, before);
    if (QTest::currentTestFailed())
        return;
    {
        const auto old = valueOf(clsCurrentDb::openAsIs(location));
        const QStringList indexes = indexesOf(*old);
        for (const QString& type : questionTypes()) {
            QVERIFY(indexes.contains(type + "_课程"));
            QVERIFY(!indexes.contains(type + "_课程_难易度_知识点"));
        }
    }

    const auto db = opened(location);
    QVERIFY(db);
    QCOMPARE(contentOf(*db, 4), before);
    QCOMPARE(schemaVersion(*db), kSchemaVersion);
    const QStringList indexes = indexesOf(*db);
    for (const SchemaTable& table : schemaTables())
        for (const SchemaIndex& index : table.indexes) {
            QVERIFY2(indexes.contains(index.name), qPrintable(index.name));
            if (!index.replaces.isEmpty())
                QVERIFY2(!indexes.contains(index.replaces), qPrintable(index.replaces));
        }
    QVERIFY(!needsUpgrade(*db));
    QVERIFY(!upgradeSchema(*db));
    writeAsVersion(*db, 4, before);
    // The course's questions are counted and found through the new index.
    QCOMPARE(count(*db, "SELECT count(*) FROM \"选择题\" WHERE \"课程\" = '课程 3' AND "
                        "\"难易度\" = '难易度 3'"),
             1);
}

// The upgrade makes each course's tree of its questions' 知识点 texts: one entry per name,
// spellings that differ only in width and spaces sharing it, several per question; every row
// and text kept as it was.
void TestSchemaUpgrade::versionFourBankGetsItsKnowledgeTree() {
    QTemporaryDir dir;
    const QString location = bankOfVersion(dir.path(), 4);
    {
        const auto old = valueOf(clsCurrentDb::openAsIs(location));
        QVERIFY(old);
        old->ExeSql("UPDATE \"选择题\" SET \"课程\" = ?, \"知识点\" = CASE \"ID\" WHEN 1 THEN ? "
                    "WHEN 3 THEN ? ELSE ? END",
                    {"数学", "有理数", "有 理 数；Ｘ轴", "1"});
        old->ExeSql("UPDATE \"填空题\" SET \"课程\" = NULL, \"知识点\" = ?", {"无课程的"});
    }
    QStringList before;
    readBeforeUpgrade(location, 4, before);
    if (QTest::currentTestFailed())
        return;

    const auto db = opened(location);
    QVERIFY(db);
    QCOMPARE(contentOf(*db, 4), before);
    QCOMPARE(schemaVersion(*db), kSchemaVersion);
    const auto entries = [&](const QString& course) {
        const Recordset rs = db->OpenRecordset(
            "SELECT \"编码\", \"名称\" FROM \"知识点\" WHERE \"课程\" = ? ORDER BY \"ID\"",
            {course});
        QStringList names;
        for (int r = 0; r < rs.RecordCount(); ++r)
            names << rs.value(r, 0).toString() + " " + rs.value(r, 1).toString();
        return names;
    };
    // The text "1" names no code here: an older bank's texts are names.
    QCOMPARE(entries("数学"), QStringList({"1 有理数", "2 Ｘ轴", "3 1"}));
    QCOMPARE(entries(""), QStringList{"1 无课程的"});
    // 选择题 1 and 3 to 有理数, 3 to Ｘ轴 too; the three 填空题 to their entry.
    const auto links = [&](const QString& type, const QString& name) {
        return db
            ->LookupFirstValue(
                "SELECT count(*) FROM \"题目知识点\" l JOIN \"知识点\" k ON k.\"ID\" "
                "= l.\"知识点\" WHERE l.\"题型\" = ? AND k.\"名称\" = ?",
                {type, name})
            .toInt();
    };
    QCOMPARE(links(kChoice, "有理数"), 2);
    QCOMPARE(links(kChoice, "Ｘ轴"), 1);
    QCOMPARE(links(kFillIn, "无课程的"), 3);
    // The other tables' texts ("知识点 0", …) became entries of their courses too.
    QCOMPARE(links(kShortAnswer, "知识点 3"), 1);
    QVERIFY(!upgradeSchema(*db));
}

// The added table keeps its rule: one record per paper name, letter case ignored.
void TestSchemaUpgrade::upgradedBankWorksAsANewOne() {
    QTemporaryDir dir;
    const auto db = opened(firstVersionBank(dir.path()));
    QVERIFY(db);
    addPaperInfo(*db, {"Final", QDateTime::currentDateTime(), "admin", "数学", 90, "A"});
    QVERIFY_THROWS_EXCEPTION(DbError, db->insertRow("试卷信息", {"试卷名称"}, {"FINAL"}));
    db->ExeSql("UPDATE \"选择题\" SET \"知识点\" = ? WHERE \"ID\" = 1", {"函数"});
    QCOMPARE(db->LookupField("知识点", "选择题", "\"ID\" = 1"), QString("函数"));
    QCOMPARE(listPapers(*db).first().version, QString("A"));
}

void TestSchemaUpgrade::laterVersionOpensAsItIs() {
    TestEnvironment env;
    const QString location = env.createDatabase();
    {
        const auto db = opened(location);
        db->ExeSql("UPDATE \"题库版本\" SET \"版本\" = ?", {kSchemaVersion + 1});
        db->executeUnprepared("ALTER TABLE \"试卷\" ADD COLUMN \"以后的字段\" TEXT");
    }
    const auto db = opened(location);
    QVERIFY(db);
    QCOMPARE(schemaVersion(*db), kSchemaVersion + 1);
    QVERIFY(!upgradeSchema(*db));
}

// On files a read-only disk; on the server a user who may read and write rows but not
// change tables.
void TestSchemaUpgrade::oldBankThatCannotBeWrittenIsRefused() {
    FullDisk disk;
    QTemporaryDir dir;
    QString location;
    QString refused;
    if (onServer()) {
        location = firstVersionBank(dir.path());
        const auto owner = valueOf(clsCurrentDb::openAsIs(location));
        QVERIFY(owner);
        owner->executeUnprepared("CREATE ROLE \"rowsonly\" LOGIN");
        owner->executeUnprepared("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
                                 "public TO \"rowsonly\"");
        refused = location + "&user=rowsonly";
    } else {
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        location = refused = firstVersionBank(disk.folder().chopped(1));
        QCOMPARE(::mount("tmpfs", QFile::encodeName(disk.folder()).constData(), "tmpfs",
                         MS_REMOUNT | MS_RDONLY, nullptr),
                 0);
    }
    const auto refusal = clsCurrentDb::open(refused);
    QVERIFY(!refusal);
    const QString& error = refusal.message();
    for (const char* said : {"早先版本", "升级", onServer() ? "权限" : "只读", "copy-db"})
        QVERIFY2(error.contains(QString::fromUtf8(said)), qPrintable(error));
    QVERIFY2(!error.contains("readonly") && !error.contains("permission"), qPrintable(error));
    const auto old = valueOf(clsCurrentDb::openAsIs(location));
    QVERIFY(old);
    QCOMPARE(schemaVersion(*old), 1);
}

// Each opens the bank at once; one upgrades it, the others find it done.
void TestSchemaUpgrade::processesOpeningOneOldBankAtOnce() {
    QTemporaryDir dir;
    const QString location = firstVersionBank(dir.path());
    QVector<QProcess*> tools;
    for (int i = 0; i < 4; ++i) {
        auto* tool = new QProcess(this);
        tool->start(JUANZI_CLI, {"papers", "--db", location});
        tools << tool;
    }
    for (QProcess* tool : tools) {
        QVERIFY(tool->waitForFinished(60000));
        QVERIFY2(tool->exitCode() == 0, tool->readAllStandardError().constData());
        QVERIFY(tool->readAllStandardOutput().contains("Final"));
        delete tool;
    }
    const auto db = valueOf(clsCurrentDb::openAsIs(location));
    QVERIFY(db);
    QCOMPARE(schemaVersion(*db), kSchemaVersion);
    QCOMPARE(db->CountRecords("题库版本"), 1);
    QCOMPARE(presentColumns(*db, schemaTableNamed("试卷")), schemaTableNamed("试卷").columnNames());
}

void TestSchemaUpgrade::copyOfAnOldBankLeavesItAsItIs() {
    QTemporaryDir dir;
    const QString source = firstVersionBank(dir.path());
    const QString target = dir.filePath("copy.mdb");
    const auto copy = copyBank(source, target);
    QVERIFY2(copy.ok(), qPrintable(copy.message()));
    QCOMPARE(copy->rowsOf("试卷"), 3);
    const auto old = valueOf(clsCurrentDb::openAsIs(source));
    QVERIFY(old);
    QCOMPARE(schemaVersion(*old), 1);
    const auto db = opened(target);
    QVERIFY(db);
    QCOMPARE(schemaVersion(*db), kSchemaVersion);
    QCOMPARE(contentOf(*db), contentOf(*old));
}

void TestSchemaUpgrade::handPickedPaperGetsOneRecord() {
    TestEnvironment env;
    const auto db = opened(env.createDatabase());
    CurrentUserName = "teacher";
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(storeHandPickedQuestions(*db, "Hand", kChoice, {1, 2}));
    CurrentUserName = "admin";
    QVERIFY(storeHandPickedQuestions(*db, "HAND", kChoice, {3}));
    const std::optional<PaperInfo> info = readPaperInfo(*db, "hand");
    QVERIFY(info);
    QCOMPARE(info->name, QString("Hand"));
    QCOMPARE(info->createdBy, QString("teacher"));
    QVERIFY(info->course.isEmpty() && info->version.isEmpty() && info->examMinutes == 0);
    QVERIFY(info->createdAt >= before && info->createdAt <= QDateTime::currentDateTime());
    QCOMPARE(db->CountRecords("试卷信息"), 1);
}

// A record whose paper an earlier version deleted (it knows no records).
void TestSchemaUpgrade::staleRecordGivesWayToANewPaper() {
    TestEnvironment env;
    const auto db = opened(env.createDatabase());
    addPaperInfo(*db, {"Quiz", QDateTime(QDate(2020, 1, 1), QTime(8, 0)), "old", "数学", 45, ""});
    CurrentUserName = "teacher";
    QVERIFY(storeHandPickedQuestions(*db, "QUIZ", kChoice, {1}));
    const std::optional<PaperInfo> info = readPaperInfo(*db, "quiz");
    QVERIFY(info);
    QCOMPARE(info->name, QString("QUIZ"));
    QCOMPARE(info->createdBy, QString("teacher"));
    QCOMPARE(info->examMinutes, 0);
    QCOMPARE(db->CountRecords("试卷信息"), 1);
}

void TestSchemaUpgrade::deletedPaperTakesItsRecord() {
    TestEnvironment env;
    const auto db = opened(env.createDatabase());
    QVERIFY(storeHandPickedQuestions(*db, "Hand", kChoice, {1, 2}));
    QVERIFY(storeHandPickedQuestions(*db, "Other", kChoice, {1}));
    QCOMPARE(deletePaper(*db, "HAND"), 2);
    QVERIFY(!readPaperInfo(*db, "Hand"));
    QVERIFY(readPaperInfo(*db, "Other"));
    QVERIFY(!paperExists(*db, "Hand"));
}

void TestSchemaUpgrade::paperListShowsCreationAndVersion() {
    TestEnvironment env;
    const QString location = env.createDatabase();
    {
        const auto db = opened(location);
        addPaperRow(*db, "Old", kChoice, 1, 5);
        addPaperRow(*db, "期中B卷", kChoice, 2, 5);
        addPaperRow(*db, "期中B卷", kFillIn, 1, 10);
        addPaperRow(*db, "期中B卷", kTrueFalse, 1, 2);
        addPaperInfo(*db, {"期中b卷", QDateTime(QDate(2026, 1, 2), QTime(8, 30, 59)), "admin",
                           "数学", 90, "B"});
    }
    QProcess tool;
    tool.start(JUANZI_CLI, {"papers", "--db", location});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.value(0), QString("试卷名称\t选择题\t多选题\t判断题\t填空题\t简答题\t设计题\t"
                                     "计算题\t总分\t创建时间\t版本"));
    QCOMPARE(lines.value(1), QString("Old\t1\t0\t0\t0\t0\t0\t0\t5\t\t"));
    QCOMPARE(lines.value(2), QString("期中B卷\t1\t0\t1\t1\t0\t0\t0\t17\t2026-01-02 08:30\tB"));
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
