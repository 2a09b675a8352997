/*
 * Tests the import of an old Access bank into a new one, both by calling importAccessBank() and by
 * running the command-line tool. The expected rows come from Data.json and are compared with what
 * the new bank gives back for Data.mdb. Refusals are provoked with foreign, missing or damaged
 * files, the damage being done to copies in temporary directories, and the target must then be
 * absent or unchanged. The document and template tests copy the tool into a temporary folder of
 * its own, because it reads and writes doc/ and the template beside itself. A database cluster is
 * started before the first test and stopped after the last.
 */
#include "cli/clitest.h"
#include "core/engine.h"
#include "core/schema.h"
#include "import/accessfile.h"
#include "import/accessimport.h"
#include "import/jetdate.h"
#include "ooxml/docxpackage.h"
#include "report/docxtext.h"
#include "report/reportfixture.h"
#include "support/files.h"
#include "support/resultvalue.h"
#include "users/password.h"
#include "users/userstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <glib.h>

#include <mdbtools.h>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// The path is not checked, so a name that is no fixture gives a path to nothing;
// refusalCreatesNothing() replaces such paths before using them.
QString fixture(const QString& name) {
    return QStringLiteral(LEGACY_FIXTURES "/") + name;
}

// A damaged copy of Data.mdb at `path`, as `how` says: "truncated:SIZE" (cut to SIZE bytes),
// "flipped:OFFSET:BYTE" (one byte set) or "zeroed:PAGE" (one 4 KiB page cleared).
void writeDamagedCopy(const QString& how, const QString& path) {
    // QVERIFY returns from the function it stands in, so this helper must return void. A failure
    // here marks the test as failed, but the caller runs on.
    QFile whole(fixture("Data.mdb"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QByteArray content = whole.readAll();
    // Fields are split at ':' and counted from 0: "flipped:41015:184" sets the byte at offset
    // 41015 to 184. "zeroed:16" clears bytes 65536 to 69631, pages being counted from 0, and the
    // file keeps its length.
    const QString kind = how.section(':', 0, 0);
    if (kind == "truncated")
        content.truncate(how.section(':', 1).toLongLong());
    else if (kind == "flipped")
        content[how.section(':', 1, 1).toInt()] = char(how.section(':', 2).toInt());
    else if (kind == "zeroed")
        content.replace(how.section(':', 1).toLongLong() * 4096, 4096, QByteArray(4096, '\0'));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
}

// A table here is an object with "name", "columns" (arrays that start with the column's name) and
// "rows" (arrays in column order). An unreadable file gives an empty array, which the comparison
// with the import's table count then exposes.
QJsonArray expectedTables() {
    QFile f(fixture("Data.json"));
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object().value("tables").toArray();
}

// Parses the file anew on each call. An unknown name gives an empty object, whose "rows" reads as
// an empty array.
QJsonObject expectedTable(const QString& name) {
    for (const QJsonValue t : expectedTables())
        if (t.toObject().value("name").toString() == name)
            return t.toObject();
    return {};
}

// A copy of Data.mdb in which the user 张老师 has a null password: the bit of Password in
// the null mask at the end of that row is cleared (a set bit means "not null").
QString withNullPassword(const QTemporaryDir& dir) {
    const QString path = dir.filePath("nullpassword.mdb");
    QFile::copy(fixture("Data.mdb"), path);
    // A copy takes over the permissions of its source, so a read-only fixture would give a copy
    // that the patching below could not open for writing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // libmdb needs this order: the catalogue before a table is looked up by name, its columns
    // before one is bound, and the binding before rows are fetched.
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    mdb_read_catalog(mdb, MDB_ANY);
    MdbTableDef* table = mdb_read_table_by_name(mdb, const_cast<char*>("tblUser"), MDB_TABLE);
    mdb_read_columns(table);
    // mdb_fetch_row() writes the UserName of the current row into this buffer, so it has to
    // outlive the loop below.
    QByteArray name(MDB_BIND_SIZE, '\0');
    mdb_bind_column_by_name(table, const_cast<char*>("UserName"), name.data(), nullptr);
    int bit = 0;
    for (guint i = 0; i < table->num_cols; ++i) {
        // The null mask is indexed by row_col_num, the column's number within a stored row, which
        // need not equal its position `i` in the list.
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (QByteArray(col->name) == "Password")
            bit = col->row_col_num;
    }
    // Stays -1 when the user is not found, which the check before the patch turns into an empty
    // result.
    qint64 maskByte = -1;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table))
        if (QString::fromUtf8(name.constData()) == QStringLiteral("张老师")) {
            int start = 0;
            size_t length = 0;
            // The fetch has already moved cur_row on, so the row just read is cur_row - 1.
            mdb_find_row(mdb, int(table->cur_row) - 1, &start, &length);
            // One bit per column, rounded up to whole bytes: 9 columns take (9 + 7) / 8 = 2 bytes.
            // The mask ends the row, so it begins maskSize bytes before the row's end, and bit / 8
            // picks the byte within it. The low 13 bits of `start` are the row's offset in its
            // page.
            const int maskSize = int(table->num_cols + 7) / 8;
            maskByte = qint64(table->cur_phys_pg) * mdb->fmt->pg_size + (start & 0x1fff) +
                       qint64(length) - maskSize + bit / 8;
        }
    // libmdb lets go of the file before it is patched through QFile.
    mdb_free_tabledef(table);
    mdb_close(mdb);
    QFile f(path);
    if (maskByte < 0 || !f.open(QIODevice::ReadWrite) || !f.seek(maskByte))
        return {};
    char mask = 0;
    f.getChar(&mask);
    // Reading moved the position one byte on, so it is set back to overwrite the same byte. For
    // column number 2 the cleared bit has the value 1 << 2 = 4; the other bits keep their state.
    f.seek(maskByte);
    f.putChar(char(mask & ~(1 << (bit % 8))));
    return path;
}

// The row of the new bank that holds the expected row: by ID, or for tables that had none
// in the old file, by its place in the file.
QVariantList importedRow(const clsCurrentDb& db, const QString& table, const QStringList& columns,
                         const QJsonArray& expected, int place) {
    // Names are spliced into the SQL text and so must be quoted; the ID is passed as a bound
    // value.
    QStringList quoted;
    for (const QString& c : columns)
        quoted << quotedName(c);
    const int idAt = columns.indexOf("ID");
    // `place` counts from 0 and new IDs from 1, so the first row of a table without IDs is looked
    // up as ID 1.
    const QVariant id = idAt >= 0 ? expected.at(idAt).toVariant() : QVariant(place + 1);
    const Recordset rs = db.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                                              .arg(quoted.join(", "), quotedName(table)),
                                          {id});
    // The loop also tests the record count, so no match or several give an empty list, which the
    // caller recognises by its size.
    QVariantList row;
    for (int c = 0; rs.RecordCount() == 1 && c < columns.size(); ++c)
        row << rs.value(0, c);
    return row;
}

} // namespace

// Qt Test runs a test once for each row that the slot of the same name ending in _data has added,
// and fetches the row's values with QFETCH.
class TestAccessImport : public QObject {
    Q_OBJECT
private slots:
    // When this check fails, Qt Test does not run the test functions at all.
    void initTestCase() { QVERIFY2(cluster().start(), qPrintable(cluster().error())); }
    void cleanupTestCase() { QVERIFY2(cluster().stop(), qPrintable(cluster().error())); }
    void everyRowAndIdAsTheOldFileHeldThem_data();
    void everyRowAndIdAsTheOldFileHeldThem();
    void nullPasswordStaysNull();
    void longMemoArrivesWhole();
    void documentNamesRenamedIgnoringLetterCase();
    void refusalCreatesNothing_data();
    void refusalCreatesNothing();
    void jetDates_data();
    void jetDates();
    void commandLine();
    void oldDocumentsAndTemplateComeAcross();
    void missingDocumentsAreListed();
    void unusableTemplateIsNotInstalled_data();
    void unusableTemplateIsNotInstalled();
};

// The same expectations are applied to a bank in a file and to one on a server.
void TestAccessImport::everyRowAndIdAsTheOldFileHeldThem_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestAccessImport::everyRowAndIdAsTheOldFileHeldThem() {
    QFETCH(bool, server);
    QTemporaryDir dir;
    const QString target = newLocation(server, dir);
    const Result<ImportedTables> import = importAccessBank(fixture("Data.mdb"), target);
    // The Result must be tested before its value is reached through ->.
    QVERIFY2(import, qPrintable(import.message()));
    auto db = openDb(target);
    QVERIFY(db);
    const QJsonArray tables = expectedTables();
    // Table names being distinct, equal sizes together with the search for each name below rule
    // out an extra table in the report.
    QCOMPARE(import->size(), tables.size());
    for (const QJsonValue t : tables) {
        const QString table = t.toObject().value("name").toString();
        QStringList columns;
        for (const QJsonValue c : t.toObject().value("columns").toArray())
            columns << c.toArray().at(0).toString();
        const QJsonArray rows = t.toObject().value("rows").toArray();
        QCOMPARE(db->CountRecords(table), rows.size());
        // Without this flag, a table absent from the report would pass, because the comparisons
        // inside the loop would not run.
        bool reported = false;
        for (const ImportedTable& counted : *import)
            if (counted.table == table) {
                QCOMPARE(counted.read, rows.size());
                QCOMPARE(counted.written, rows.size());
                reported = true;
            }
        QVERIFY2(reported, qPrintable(table));
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray want = rows.at(r).toArray();
            const QVariantList got = importedRow(*db, table, columns, want, r);
            // Guards the indexing of `got` below, as importedRow() returns an empty list when it
            // does not find exactly one row.
            QVERIFY2(got.size() == columns.size(), qPrintable(table));
            for (int c = 0; c < columns.size(); ++c) {
                const QString where =
                    QStringLiteral("%1 row %2 %3").arg(table).arg(r).arg(columns[c]);
                // The order of cases matters: null comes first, so that a null password is
                // expected to stay null and not to be hashed. Other passwords are stored as hashes
                // and can be compared only by verifying them. For text, null is ruled out
                // separately, because a null value also reads as an empty string and would match
                // an expected "".
                const QJsonValue w = want.at(c);
                if (w.isNull())
                    QVERIFY2(got[c].isNull(), qPrintable(where));
                else if (columns[c] == "Password")
                    QVERIFY2(isHashedPassword(got[c].toString()) &&
                                 verifyPassword(w.toString(), got[c].toString()),
                             qPrintable(where));
                else if (w.isDouble())
                    QVERIFY2(got[c].toLongLong() == w.toInteger(), qPrintable(where));
                else
                    QVERIFY2(!got[c].isNull() && got[c].toString() == w.toString(),
                             qPrintable(where));
            }
        }
    }
    // The old users log in with the passwords they had; new rows get IDs past the old ones.
    QCOMPARE(authenticate(*db, "admin", "admin").outcome, Authentication::Accepted);
    QCOMPARE(authenticate(*db, "张老师", "123456").outcome, Authentication::Accepted);
    // "admin" is the other user's password, so this shows that the hashes were not mixed up
    // between rows.
    QCOMPARE(authenticate(*db, "张老师", "admin").outcome, Authentication::Failed);
    // The insert names no columns, so the ID comes from the bank's own numbering, which has to
    // have moved past the copied IDs. The old users hold 1 and 2, so the next is 3.
    QCOMPARE(db->insertRow("tblUser", {}, {}).toLongLong(), 3);
    QCOMPARE(db->insertRow("选择题", {}, {}).toLongLong(), 4);
    // The old bank had no 多选题, 判断题 or options past D: those stay empty, ready for use.
    QCOMPARE(db->CountRecords("多选题"), 0);
    // The two counts have to be taken before the inserts below put a row into each table.
    QCOMPARE(db->CountRecords("判断题"), 0);
    QCOMPARE(db->LookupFirstValue("SELECT count(*) FROM \"选择题\" WHERE \"E\" IS NOT NULL OR "
                                  "\"F\" IS NOT NULL"),
             QString("0"));
    // The table was empty, so its first ID is 1. The row fills option E and uses it as the answer,
    // neither of which the old bank could supply.
    QCOMPARE(db->insertRow("多选题", {"题目", "E", "答案"}, {"新题", "五", "E"}).toLongLong(), 1);
    QCOMPARE(db->insertRow("判断题", {"题目", "答案"}, {"新题", "对"}).toLongLong(), 1);
}

void TestAccessImport::nullPasswordStaysNull() {
    QTemporaryDir dir;
    const QString source = withNullPassword(dir);
    // The helper returns an empty path when it could not find the row or patch the file.
    QVERIFY(!source.isEmpty());
    const QString target = dir.filePath("bank.mdb");
    const Result<ImportedTables> import = importAccessBank(source, target);
    QVERIFY2(import, qPrintable(import.message()));
    auto db = openDb(target);
    // ID 2 is 张老师, whose null bit was cleared.
    QVERIFY(db->OpenRecordset("SELECT \"Password\" FROM \"tblUser\" WHERE \"ID\" = 2")
                .value(0, 0)
                .isNull());
    // The other user's password must still be hashed, which shows that the null above is not the
    // result of passwords being passed over.
    QVERIFY(isHashedPassword(
        db->LookupFirstValue("SELECT \"Password\" FROM \"tblUser\" WHERE \"ID\" = 1")));
    // A null password must not be taken for an empty one. Which kind of refusal comes back is left
    // open.
    QVERIFY(authenticate(*db, "张老师", "").outcome != Authentication::Accepted);
}

void TestAccessImport::longMemoArrivesWhole() {
    // The fixture's longest memo takes 13 KiB as UTF-8; it arrives whole even when reading
    // starts with less room than that for a value.
    const QString want =
        expectedTable("设计题").value("rows").toArray().at(0).toArray().at(1).toString();
    // Checks the premise of the test: were the fixture's memo ever shortened, the room set below
    // might suffice and nothing would be proved.
    QVERIFY(want.toUtf8().size() > 8192);
    auto file = valueOf(AccessFile::open(fixture("Data.mdb")));
    QVERIFY(file);
    // Must come before readTable(). The memo is more than eight times this size, so it cannot fit
    // into the room it starts with.
    file->setValueRoom(1024);
    const QVector<QVariantList> rows = file->readTable("设计题", {"ID", "题目", "答案文档名"});
    QCOMPARE(rows.size(), 1);
    // The sizes are compared first, so that a cut memo shows as two plain numbers before the long
    // texts are compared.
    QCOMPARE(rows[0][1].toString().size(), want.size());
    QCOMPARE(rows[0][1].toString(), want);
    // The column after the memo is checked too, to show that a value needing more room leaves the
    // following one intact.
    QCOMPARE(rows[0][2].toString(), QStringLiteral("设计1答案.doc"));
}

void TestAccessImport::documentNamesRenamedIgnoringLetterCase() {
    QTemporaryDir dir;
    const QString target = dir.filePath("bank.mdb");
    // The keys differ in letter case from the names in the bank, such as "设计1.DOC" for "设计1.doc".
    // The last pair matches no name in the bank and must do no harm.
    const Result<ImportedTables> import = importAccessBank(
        fixture("Data.mdb"), target,
        {{"设计1.DOC", "设计1.docx"}, {"公式1.Doc", "公式1.docx"}, {"其他.doc", "其他.docx"}});
    QVERIFY2(import, qPrintable(import.message()));
    auto db = openDb(target);
    // The new name is expected exactly as the map gives it.
    QCOMPARE(db->LookupFirstValue("SELECT \"题目文档名\" FROM \"设计题\""),
             QStringLiteral("设计1.docx"));
    QCOMPARE(db->LookupFirstValue("SELECT \"答案文档名\" FROM \"设计题\""),
             QStringLiteral("设计1答案.doc")); // not in the map: as it was
    QCOMPARE(db->LookupFirstValue("SELECT \"公式文档名\" FROM \"计算题\""),
             QStringLiteral("公式1.docx"));
}

void TestAccessImport::refusalCreatesNothing_data() {
    // a fixture, "text", "missing", or a damaged copy of Data.mdb (writeDamagedCopy)
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("targetExists");
    // Fragments that must each occur in the refusal, in whatever order; the rest of the wording is
    // free to change.
    QTest::addColumn<QStringList>("message");
    QTest::newRow("not a bank") << "travel.mdb" << false
                                << QStringList{"不是原来程序的题库", "试卷、选择题", "tblUser"};
    QTest::newRow("text file") << "text" << false << QStringList{"不是 Access 数据库文件"};
    // 50000 is 12 × 4096 + 848, so the file ends 848 bytes into its thirteenth page.
    QTest::newRow("cut inside a page") << "truncated:50000" << false << QStringList{"已损坏"};
    // 4096 bytes is the first page alone, with no catalogue after it.
    QTest::newRow("header only") << "truncated:4096" << false << QStringList{"已损坏"};
    // 98304 is 24 × 4096, a whole number of pages, so the length itself shows nothing wrong. The
    // loss has to be noticed by comparing the rows a table should have with the rows read.
    QTest::newRow("last page missing")
        << "truncated:98304" << false << QStringList{"应有 2 行,只读出 0 行", "已损坏"};
    // A table's definition names an empty usage map, which libmdb would walk off its end:
    // a table of the bank (试卷), and the catalogue MSysObjects, read when the file is opened.
    QTest::newRow("empty usage map") << "flipped:41015:184" << false << QStringList{"已损坏"};
    // Both flips hit byte 55 of a page: 41015 is 10 × 4096 + 55, and 8247 is 2 × 4096 + 55.
    QTest::newRow("empty catalogue map") << "flipped:8247:114" << false << QStringList{"已损坏"};
    // A memo kept on one page of its own, and one in a chain of pages, with a page cleared:
    // libmdb reads the first as empty and the second cut short, without a word.
    QTest::newRow("memo page cleared")
        << "zeroed:16" << false << QStringList{"简答题 的第 2 行", "题目", "长文字已损坏"};
    // The refusal has to name the table, the row counted from 1 and the column, so that a user can
    // find the damaged text.
    QTest::newRow("memo chain broken")
        << "zeroed:19" << false << QStringList{"设计题 的第 1 行", "题目", "长文字已损坏"};
    QTest::newRow("missing file") << "missing" << false << QStringList{"找不到文件"};
    // The source is the undamaged fixture, so what is refused here is the target.
    QTest::newRow("existing target") << "Data.mdb" << true << QStringList{"不会覆盖"};
}

void TestAccessImport::refusalCreatesNothing() {
    QFETCH(QString, source);
    QFETCH(bool, targetExists);
    QFETCH(QStringList, message);
    QTemporaryDir dir;
    QString path = fixture(source);
    // A colon marks a damage instruction, which the fixtures' names do not contain.
    if (source.contains(':')) {
        path = dir.filePath("old.mdb");
        writeDamagedCopy(source, path);
    } else if (source == "text" || source == "missing") {
        // For "missing" the path is set but the file is never opened, so nothing exists there.
        path = dir.filePath("old.mdb");
        QFile f(path);
        if (source != "missing")
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("这不是数据库\n") > 0);
    }
    const QString target = dir.filePath("bank.mdb");
    if (targetExists) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("keep me") == 7);
    }
    // One call serves all the rows; they differ in what was prepared at `path` and `target`.
    const Result<ImportedTables> import = importAccessBank(path, target);
    for (const QString& part : message)
        QVERIFY2(import.message().contains(part), qPrintable(import.message()));
    QVERIFY(!import);
    // An existing target must keep its bytes, and otherwise not even a partly written bank may be
    // left behind.
    if (targetExists) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    } else {
        QVERIFY(!QFileInfo::exists(target));
    }
}

void TestAccessImport::jetDates_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("day zero") << 0.0 << "1899-12-30 00:00:00";
    // 36526 whole days after 1899-12-30 is 2000-01-01, and 0.75 of a day is 18 hours.
    QTest::newRow("2000 evening") << 36526.75 << "2000-01-01 18:00:00";
    QTest::newRow("noon after zero") << 1.5 << "1899-12-31 12:00:00";
    // Before day zero the fraction still counts forward from that day's midnight.
    QTest::newRow("morning of day zero") << -0.25 << "1899-12-30 06:00:00";
    // The whole part -1 gives 1899-12-29 and the fraction 0.5 gives noon of that day. Plain
    // addition of -1.5 days would land on noon of the 28th.
    QTest::newRow("day before, noon") << -1.5 << "1899-12-29 12:00:00";
    QTest::newRow("1800") << -36522.0 << "1800-01-01 00:00:00";
    // 0.99999 of a day is 86399.136 seconds; the part of a second is dropped, and the date stays
    // within year 9999.
    QTest::newRow("last second of 9999") << 2958465.99999 << "9999-12-31 23:59:59";
    // About 1916 years before day zero, which is outside the range of dates; the expected text is
    // empty.
    QTest::newRow("before year 100") << -700000.0 << QString();
}

void TestAccessImport::jetDates() {
    QFETCH(double, days);
    QFETCH(QString, text);
    QCOMPARE(jetDateText(days), text);
}

void TestAccessImport::commandLine() {
    QTemporaryDir dir;
    const QString target = dir.filePath("bank.mdb");
    // The exit codes checked in this test are 0 for an import done, 1 for one refused and 2 for
    // wrong arguments.
    const CliRun run = runCli({"import-mdb", fixture("Data.mdb"), "--into", target});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err)); // no progress off a terminal
    QVERIFY2(run.out.contains("设计题: 读出 1 行, 写入 1 行\n"), qPrintable(run.out));
    QVERIFY(run.out.contains("tblUser: 读出 2 行, 写入 2 行\n"));
    QVERIFY(run.out.contains(target));

    // The first run left a bank at `target`, so repeating the same command must be refused.
    const CliRun again = runCli({"import-mdb", fixture("Data.mdb"), "--into", target});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("不会覆盖"), qPrintable(again.err));
    const CliRun foreign =
        runCli({"import-mdb", fixture("travel.mdb"), "--into", dir.filePath("t.mdb")});
    // A foreign database is refused before anything is reported as imported, so standard output
    // stays empty.
    QCOMPARE(foreign.exitCode, 1);
    QVERIFY(foreign.out.isEmpty());
    QVERIFY2(foreign.err.contains("缺少数据表或字段 试卷"), qPrintable(foreign.err));

    // A broken memo chain is refused in Chinese alone: libmdb's own warning stays unsaid.
    writeDamagedCopy("zeroed:18", dir.filePath("memo.mdb"));
    const CliRun memo =
        runCli({"import-mdb", dir.filePath("memo.mdb"), "--into", dir.filePath("m.mdb")});
    QCOMPARE(memo.exitCode, 1);
    // The damage message has to be there as well, so a silent failure would not pass as a clean
    // standard error.
    QVERIFY2(memo.err.contains("长文字已损坏") && !memo.err.contains("Warning"),
             qPrintable(memo.err));
    QVERIFY(!QFileInfo::exists(dir.filePath("m.mdb")));
    // Bytes whose change made libmdb print its own lines (pages beyond the end, a column
    // of an unknown type): whatever the outcome, stderr holds Chinese only.
    static const QRegularExpression english("warning|error|offset|unable|mdb_",
                                            QRegularExpression::CaseInsensitiveOption);
    for (const char* flip : {"flipped:15555:96", "flipped:15441:175", "flipped:28835:247",
                             "flipped:52974:102", "flipped:15978:221"}) {
        writeDamagedCopy(flip, dir.filePath("flip.mdb"));
        // An earlier round may have succeeded and left its bank here. The next import would then
        // be refused for the existing target, and the flipped byte would not be tested.
        QFile::remove(dir.filePath("f.mdb"));
        const CliRun flipped =
            runCli({"import-mdb", dir.filePath("flip.mdb"), "--into", dir.filePath("f.mdb")});
        // The inner parentheses make ": " join a QString first; flip + ": " would try to add two
        // plain pointers.
        QVERIFY2(!flipped.err.contains(english), qPrintable(flip + (": " + flipped.err)));
    }

    // No target, no source, and two sources: each is a usage error.
    QCOMPARE(runCli({"import-mdb", fixture("Data.mdb")}).exitCode, 2);
    QCOMPARE(runCli({"import-mdb", "--into", dir.filePath("x.mdb")}).exitCode, 2);
    QCOMPARE(runCli({"import-mdb", "a.mdb", "b.mdb", "--into", dir.filePath("x.mdb")}).exitCode, 2);
    QVERIFY(runCli({"--help"}).out.contains("import-mdb OLD.mdb --into TARGET"));

    // script(1) gives the tool a terminal; its output and errors arrive there together.
    QProcess p;
    // -e makes script pass on the exit code of the command, which is checked below; -q drops its
    // own messages, and /dev/null takes the recording.
    p.start("script", {"-qec",
                       QStringLiteral("%1 import-mdb %2 --into %3")
                           .arg(JUANZI_CLI, fixture("Data.mdb"), dir.filePath("terminal.mdb")),
                       "/dev/null"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    // The carriage return sends each progress text back to the start of the line. 16 is the number
    // of rows across the tables, counted from 0 up to the total.
    QVERIFY2(shown.contains("\r已写入 0 / 16 行") && shown.contains("已写入 16 / 16 行"),
             qPrintable(shown));
}

// The old program's .doc documents and template, made here from the build's own .docx files:
// the import converts them, the bank names the converted documents, and a paper made from
// the imported bank shows the formula document's equation.
void TestAccessImport::oldDocumentsAndTemplateComeAcross() {
    // `program` stands for the new program's folder and `old` for the old one; both are removed
    // when the test ends.
    QTemporaryDir program, old;
    const QString builtDir = QFileInfo(QStringLiteral(JUANZI_CLI)).absolutePath();
    const QString cli = program.filePath("juanzi-cli");
    QVERIFY(QFile::copy(QStringLiteral(JUANZI_CLI), cli));
    // The old program's folder: the template, and the documents in doc/.
    QVERIFY(QDir(old.path()).mkdir("doc"));
    // The document is stored under the name 公式1 because the bank's 计算题 row refers to 公式1.doc.
    QVERIFY(QFile::copy(builtDir + "/doc/二叉树结点数.docx", old.filePath("doc/公式1.docx")));
    QVERIFY(QFile::copy(builtDir + "/试卷模板.docx", old.filePath("试卷模板.docx")));
    for (const QString name : {"doc/公式1", "试卷模板"}) {
        const QString docx = old.filePath(name + ".docx");
        // The .doc is written beside its source. The .docx is then removed, so that the import
        // finds the old format alone and has to convert it.
        ConvertWithOffice(docx, "doc", QFileInfo(docx).absolutePath());
        QVERIFY2(QFile::exists(old.filePath(name + ".doc")), qPrintable(name));
        QVERIFY(QFile::remove(docx));
    }

    // The tool copied into the program folder: doc/ and the template are beside it.
    const auto runCopy = [&](const QStringList& args) {
        // QVERIFY cannot be used in a lambda that returns a value, so the outcome is handed back
        // for the callers to check. Three minutes leaves time for converting documents.
        QProcess p;
        p.start(cli, args);
        p.waitForFinished(180000);
        return CliRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                      QString::fromUtf8(p.readAllStandardError())};
    };
    const QString bank = program.filePath("Data.mdb");
    const CliRun run = runCopy({"import-mdb", fixture("Data.mdb"), "--into", bank, "--doc-folder",
                                old.filePath("doc"), "--template", old.filePath("试卷模板.doc")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // One document is converted because the folder holds just 公式1.doc of the three that the bank
    // names.
    QVERIFY2(run.out.contains("文档: 转换 1 个, 未导入 0 个") &&
                 run.out.contains("模板: 已导入为 试卷模板.docx"),
             qPrintable(run.out));
    QVERIFY(QFile::exists(program.filePath("doc/公式1.docx")));
    QVERIFY(QFile::exists(program.filePath("试卷模板.docx")));
    const auto db = openDb(bank);
    QVERIFY(db);
    // The old row held 公式1.doc; the stored name has to follow the conversion, or the new bank
    // would point to a file that is not there.
    QCOMPARE(db->LookupFirstValue("SELECT \"公式文档名\" FROM \"计算题\" WHERE \"ID\" = 1"),
             QStringLiteral("公式1.docx"));

    const QString out = program.filePath("期中考试A.docx");
    // Depends on the import above: the bank, the template and doc/ all lie in the folder of this
    // copy of the tool.
    const CliRun made = runCopy({"make-doc", "--db", bank, "--paper", "期中考试A", "--out", out});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    pugi::xml_document doc;
    ParseDocument(doc, ReadFile(out));
    // pugixml has no notion of namespaces, so "m:oMath" is matched as a literal element name.
    QVERIFY(doc.select_node("//m:oMath"));
}

// Documents the bank names that the --doc-folder lacks are named on standard error and
// counted in the summary; the bank is imported all the same.
void TestAccessImport::missingDocumentsAreListed() {
    QTemporaryDir program, old;
    const QString cli = program.filePath("juanzi-cli");
    QVERIFY(QFile::copy(QStringLiteral(JUANZI_CLI), cli));
    // Its content is not a Word document and the bank does not name it, yet the last check expects
    // it in doc/: a .docx is taken over without being converted.
    QVERIFY(WriteFileBytes(old.filePath("其他.docx"), "not named by the bank"));
    QProcess p;
    p.start(cli, {"import-mdb", fixture("Data.mdb"), "--into", program.filePath("Data.mdb"),
                  "--doc-folder", old.path()});
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 0);
    // The three not found are the names listed below.
    QVERIFY2(out.contains("文档: 转换 0 个, 未导入 0 个, 未找到 3 个"), qPrintable(out));
    // Each message has to give the folder that was searched as well as the name.
    for (const QString name : {"公式1.doc", "设计1.doc", "设计1答案.doc"})
        QVERIFY2(err.contains("文档 " + name + " 没有找到") && err.contains(old.path()),
                 qPrintable(err));
    QVERIFY(QFile::exists(program.filePath("doc/其他.docx")));
}

// A --template file that a document run could not use is refused before it replaces
// anything: the bank is imported, the template in place stays, and the refusal says why.
void TestAccessImport::unusableTemplateIsNotInstalled_data() {
    const QByteArray built =
        ReadFile(QFileInfo(QStringLiteral(JUANZI_CLI)).absolutePath() + "/试卷模板.docx");
    // The package remains a readable zip and just its main part is unclosed XML, so the refusal
    // must come from looking at the document and not from unpacking it.
    DocxPackage broken = DocxPackage::fromBytes(built, "built");
    broken.setPart("word/document.xml", "<w:document><w:body>");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QTest::newRow("not a zip") << QByteArray("not a Word document") << "不是可读的 .docx 文档";
    // A zip keeps its directory at the end, so the first half of the file has none.
    QTest::newRow("cut short") << built.left(built.size() / 2) << "不是可读的 .docx 文档";
    QTest::newRow("document not XML") << broken.toBytes() << "已损坏";
}

void TestAccessImport::unusableTemplateIsNotInstalled() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    QTemporaryDir program, old;
    const QString cli = program.filePath("juanzi-cli");
    QVERIFY(QFile::copy(QStringLiteral(JUANZI_CLI), cli));
    // Plain text is enough here, since this file is compared byte for byte and not opened as a
    // document.
    QVERIFY(WriteFileBytes(program.filePath("试卷模板.docx"), "the template in use"));
    const QString chosen = old.filePath("notzip.docx");
    QVERIFY(WriteFileBytes(chosen, bytes));

    QProcess p;
    p.start(cli, {"import-mdb", fixture("Data.mdb"), "--into", program.filePath("Data.mdb"),
                  "--template", chosen});
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // A refused template does not make the import fail: the exit code is 0 and the rows are
    // reported as written.
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(out.contains("设计题: 读出 1 行, 写入 1 行") && !out.contains("模板:"),
             qPrintable(out));
    // The refusal names the chosen file, gives the reason and says that the template in place
    // remains in use.
    QVERIFY2(err.contains("模板没有导入") && err.contains(chosen) && err.contains(why) &&
                 err.contains("仍使用原来的模板"),
             qPrintable(err));
    QCOMPARE(ReadFile(program.filePath("试卷模板.docx")), QByteArray("the template in use"));
    // Nor may the refused file have been put beside the old template under a numbered name.
    QVERIFY(!QFile::exists(program.filePath("试卷模板(2).docx")));
}

// Gives the test a main() with a QCoreApplication, so no display is needed. The .moc has to be
// included after the class, because it is generated from this source and defines the class's
// meta-object.
QTEST_GUILESS_MAIN(TestAccessImport)
#include "tst_accessimport.moc"
