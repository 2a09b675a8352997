/*
 * Checks that copying a bank between a file and a PostgreSQL server keeps every row and ID, and
 * that a refused, failed, stopped or killed copy leaves nothing half done. Most tests start from
 * demoBankFile(), copy with the copy-db command or with copyBank() directly, and read both banks
 * back through compareBanks(). The command is used where output and exit codes matter, the
 * function where a test needs the progress callback to watch, disturb or stop the copy. The tests
 * share one server cluster, which runs from initTestCase() to cleanupTestCase(), and take a
 * location of their own from newLocation().
 */
#include "bank/picturestore.h"
#include "clitest.h"
#include "core/copybank.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/schema.h"
#include "support/resultvalue.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// The demo bank with more short-answer questions than one batch of the copy holds, with
// gaps in their IDs and a row of empty fields.
QString demoBankFile(const QTemporaryDir& dir) {
    // An empty path is returned when init-db fails, so a caller can tell this from a copy that
    // goes wrong.
    const QString path = dir.filePath(QStringLiteral("source.mdb"));
    if (runCli({"init-db", path, "--demo", "--password-stdin"}, "pw\n").exitCode != 0)
        return {};
    auto db = openDb(path);
    // One transaction holds all the changes, which spares a commit for each of the 1200 rows.
    db->inWriteTransaction([&] {
        for (int i = 0; i < 1200; ++i)
            db->insertRow("简答题", {"题目", "答案", "难易度", "课程"},
                          {QStringLiteral("题目 %1").arg(i), "答", "易", "数学"});
        // The gaps show whether a copy keeps the IDs or numbers the rows anew. They also mean that
        // a range of IDs holds fewer rows than its width.
        db->ExeSql("DELETE FROM \"简答题\" WHERE \"ID\" % 7 = 0");
        db->insertRow("简答题", {}, {});
    });
    return path;
}

// Every row of the table in ID order, each as one text; a null stays apart from "".
QStringList rowsOf(const clsCurrentDb& db, const SchemaTable& table) {
    // The columns are named in the schema's order, so two banks compare equal even if their tables
    // store the columns in another order.
    QStringList columns;
    for (const QString& c : table.columnNames())
        columns << quotedName(c);
    // The version table, without IDs, holds one row.
    const QString order = table.columnNames().contains("ID") ? " ORDER BY \"ID\"" : "";
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM %2").arg(columns.join(", "), quotedName(table.name)) +
        order);
    QStringList rows;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c) {
            // Values are turned into text because the two engines may return different types for
            // the same column. Bytes become hex, since reading them as text could make different
            // contents look alike.
            const QVariant v = rs.value(r, c);
            values << (v.isNull()                            ? QStringLiteral("<null>")
                       : v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex()
                                                             : v.toString());
        }
        // The separator keeps column borders visible: without it "a", "bc" and "ab", "c" would
        // both read "abc".
        rows << values.join(QChar(0x1f));
    }
    return rows;
}

// Compares table by table, going by the schema, so a table added to the schema is covered without
// a change here. A failed check in here returns from this function only: the test is marked as
// failed, but the caller goes on.
void compareBanks(const QString& expected, const QString& actual) {
    auto a = openDb(expected);
    auto b = openDb(actual);
    QVERIFY(a && b);
    for (const SchemaTable& table : schemaTables()) {
        const QStringList want = rowsOf(*a, table);
        const QStringList got = rowsOf(*b, table);
        // The sizes come first, because the loop below indexes `got` by the length of `want`.
        QCOMPARE(got.size(), want.size());
        for (int i = 0; i < want.size(); ++i)
            QCOMPARE(got[i], want[i]);
    }
}

// A file that can't be read gives the same empty result as an empty one, so a test that expects
// content fails in both cases.
QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls each one once per row of the
// slot with the same name and _data at its end.
class TestCopyDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(cluster().start(), qPrintable(cluster().error())); }
    void cleanupTestCase() { QVERIFY2(cluster().stop(), qPrintable(cluster().error())); }
    void fileToServerAndBackKeepsEveryRowAndId();
    void multipleAnswersTrueFalseAndSixOptionsBothWays();
    void picturesBothWays();
    void serverSourceIsReadAsOneSnapshot();
    void newRowsGetKeysPastTheCopiedOnes_data();
    void newRowsGetKeysPastTheCopiedOnes();
    void refusalChangesNothing_data();
    void refusalChangesNothing();
    void failureLeavesNoTarget_data();
    void failureLeavesNoTarget();
    void killedCopyLeavesNoTarget_data();
    void killedCopyLeavesNoTarget();
    void lostServerIsToldInChineseOnly();
    void progressOnATerminal();
    void usageErrors();
};

// The way to the server goes through the command, to check its output; the way back calls
// copyBank(), to record the progress steps. The result is compared with the first source, so a
// loss in either direction shows.
void TestCopyDb::fileToServerAndBackKeepsEveryRowAndId() {
    QTemporaryDir dir;
    const QString source = demoBankFile(dir);
    QVERIFY(!source.isEmpty());
    const QString server = newLocation(true, dir);

    const CliRun toServer = runCli({"copy-db", source, server});
    QCOMPARE(toServer.exitCode, 0);
    QVERIFY2(toServer.err.isEmpty(), qPrintable(toServer.err)); // no progress off a terminal
    // If the demo bank holds 30 short-answer questions numbered from 1, the 1200 added ones bring
    // the IDs to 1230. Deleting the 175 multiples of 7 leaves 1055, and the empty row makes 1056.
    QVERIFY2(toServer.out.contains("简答题: 1056 行\n"), qPrintable(toServer.out));
    QVERIFY(toServer.out.contains("tblUser: 1 行\n"));
    compareBanks(source, server);

    const QString back = dir.filePath("back.mdb");
    // Progress must start at 0 of all rows, never go back and end at all of all. The total has to
    // be right from the first call, and it counts the rows of every table, not of the current one.
    QVector<QPair<qint64, qint64>> steps;
    const auto copy = copyBank(server, back, [&](qint64 done, qint64 total) {
        steps.append({done, total});
        return true;
    });
    QVERIFY2(copy.ok(), qPrintable(copy.message()));
    QCOMPARE(copy->rowsOf("简答题"), 1056);
    compareBanks(source, back);
    qint64 all = 0;
    for (const CopiedTable& t : copy->tables)
        all += t.rows;
    // More than the first and last call: the callback has to be reached during the copy, or a user
    // could neither follow nor stop it.
    QVERIFY(steps.size() > 3);
    QCOMPARE(steps.first(), qMakePair(qint64(0), all));
    QCOMPARE(steps.last(), qMakePair(all, all));
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY(steps[i].first >= steps[i - 1].first);
}

// 多选题, 判断题 and the options E and F of 选择题 go from a file to a server and back.
void TestCopyDb::multipleAnswersTrueFalseAndSixOptionsBothWays() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    QCOMPARE(runCli({"init-db", source, "--password-stdin"}, "pw\n").exitCode, 0);
    {
        auto db = openDb(source);
        db->inWriteTransaction([&] {
            db->insertRow("选择题", {"题目", "A", "B", "C", "D", "E", "F", "答案", "课程"},
                          {"最大的是", "1", "2", "3", "4", "5", "6", "F", "数学"});
            db->insertRow("选择题", {"题目", "A", "B", "答案"}, {"二选一", "是", "否", "A"});
            // This row takes ID 1 and is deleted again, so the next one gets ID 2. A copy that
            // numbered rows anew would turn it into 1, which the last check of this test would
            // catch.
            db->insertRow("多选题",
                          {"题目", "A", "B", "C", "D", "E", "F", "答案", "难易度", "题目文档名"},
                          {"哪些是偶数", "1", "2", "3", "4", "5", "6", "BDF", "一般", "偶数.docx"});
            db->ExeSql("DELETE FROM \"多选题\"");
            db->insertRow("多选题", {"题目", "A", "B", "答案"}, {"不定项", "甲", "乙", "B"});
            db->insertRow("判断题", {"题目", "答案", "知识点"}, {"地球是圆的", "对", "地理"});
            db->insertRow("判断题", {"题目", "答案", "题目文档名"},
                          {"一加一等于三", "错", "a.docx"});
            // Characters a bulk load must escape, "\\N" that must stay text, an empty text
            // apart from a null, and a fraction of a score.
            db->insertRow("简答题", {"题目", "答案", "知识点", "解析"},
                          {"列\t表\\路径\r\n第二行\n", "\\N", "", "\\x41"});
            db->insertRow("试卷", {"试卷名称", "题目类型", "题目编号", "题目分值"},
                          {"期中", "简答题", 1, 2.5});
        });
    }
    const QString server = newLocation(true, dir);
    const CliRun toServer = runCli({"copy-db", source, server});
    QVERIFY2(toServer.exitCode == 0, qPrintable(toServer.err));
    QVERIFY2(toServer.out.contains("多选题: 1 行\n") && toServer.out.contains("判断题: 2 行\n"),
             qPrintable(toServer.out));
    // Here "\N" and "\x41" are the ones to watch: PostgreSQL's COPY text format reads the first as
    // a null and the second as the letter A unless the backslash is escaped.
    compareBanks(source, server);
    const QString back = dir.filePath("back.mdb");
    const auto copy = copyBank(server, back);
    QVERIFY2(copy.ok(), qPrintable(copy.message()));
    QCOMPARE(copy->rowsOf("选择题"), 2);
    QCOMPARE(copy->rowsOf("多选题"), 1);
    QCOMPARE(copy->rowsOf("判断题"), 2);
    compareBanks(source, back);
    auto copied = openDb(back);
    const QString f =
        copied->LookupFirstValue("SELECT \"F\" FROM \"选择题\" WHERE \"题目\" = ?", {"最大的是"});
    QCOMPARE(f, QString("6"));
    // The single row left keeps ID 2 after both copies.
    QCOMPARE(copied->LookupFirstValue("SELECT \"ID\" FROM \"多选题\""), QString("2"));
}

// The pictures' bytes go from a file to a server and back unchanged, more of them than one
// batch of the copy holds, one of several megabytes.
void TestCopyDb::picturesBothWays() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    QCOMPARE(runCli({"init-db", source, "--password-stdin"}, "pw\n").exitCode, 0);
    QVector<QByteArray> files;
    {
        auto db = openDb(source);
        // Width and colour change with i, so no two pictures have the same bytes and a mix-up
        // between rows would show. Even numbers are PNG, odd ones JPEG.
        for (int i = 0; i < 7; ++i) {
            QImage image(20 + i, 10, QImage::Format_RGB32);
            image.fill(QColor(30 * i, 0, 255 - 30 * i));
            QByteArray file;
            QBuffer buffer(&file);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, i % 2 ? "JPEG" : "PNG");
            // Picture 3 is a JPEG and grows by 3 MiB of zero bytes. They also test that binary
            // data is not cut at the first zero, and a copy that encoded the picture again would
            // lose them.
            if (i == 3) // past the end of the JPEG: kept as it is
                file.append(QByteArray(qsizetype(3) * 1024 * 1024, '\0'));
            const Result<AddedPicture> added =
                addPicture(*db, file, QStringLiteral("图%1").arg(i), "物理");
            QVERIFY2(added.ok(), qPrintable(added.message()));
            files << file;
        }
        // Six pictures remain, with a gap where 图2 was; the last loop skips index 2 for the same
        // reason.
        db->ExeSql("DELETE FROM \"图片\" WHERE \"名称\" = ?", {"图2"});
    }
    const QString server = newLocation(true, dir);
    const CliRun toServer = runCli({"copy-db", source, server});
    QVERIFY2(toServer.exitCode == 0, qPrintable(toServer.err));
    QVERIFY2(toServer.out.contains("图片: 6 行\n"), qPrintable(toServer.out));
    compareBanks(source, server);
    QCOMPARE(readPicture(*openDb(server), "图3")->content, files[3]);

    const QString back = dir.filePath("back.mdb");
    const auto copy = copyBank(server, back);
    QVERIFY2(copy.ok(), qPrintable(copy.message()));
    QCOMPARE(copy->rowsOf("图片"), 6);
    compareBanks(source, back);
    auto copied = openDb(back);
    for (int i = 0; i < files.size(); ++i)
        if (i != 2)
            QCOMPARE(readPicture(*copied, QStringLiteral("图%1").arg(i))->content, files[i]);
}

// A second connection adds a course while the copy is running. The copy must hold the bank as it
// was at the start, or tables read at different moments might not fit together.
void TestCopyDb::serverSourceIsReadAsOneSnapshot() {
    QTemporaryDir dir;
    const QString server = newLocation(true, dir);
    QVERIFY(copyBank(demoBankFile(dir), server).ok());
    auto other = openDb(server); // another copy of the program, writing during the copy
    const int courses = other->CountRecords("课程");
    const QString backup = dir.filePath("backup.mdb");
    const auto copy = copyBank(server, backup, [&](qint64 done, qint64) {
        // Once some rows are done, the copy has surely begun reading. The comparison with the
        // first count lets the insert happen only once, although the callback runs many times.
        if (done > 0 && other->CountRecords("课程") == courses)
            other->insertRow("课程", {"课程名称"}, {"复制开始后新加的课程"});
        return true;
    });
    QVERIFY2(copy.ok(), qPrintable(copy.message()));
    // The new course did reach the server, so its absence from the backup is due to the snapshot
    // and not to a failed insert.
    QCOMPARE(other->CountRecords("课程"), courses + 1);
    QCOMPARE(copy->rowsOf("课程"), courses);
    QCOMPARE(openDb(backup)->CountRecords("课程"), courses);
}

void TestCopyDb::newRowsGetKeysPastTheCopiedOnes_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("server") << true;
    QTest::newRow("file") << false;
}

// Rows are copied with their IDs given. On PostgreSQL that doesn't move the sequence behind the
// column, so unless the copy sets it, the first new row would get an ID that is already taken.
void TestCopyDb::newRowsGetKeysPastTheCopiedOnes() {
    QFETCH(bool, server);
    QTemporaryDir dir;
    const QString source = demoBankFile(dir);
    const QString target = server ? newLocation(true, dir) : dir.filePath("copy.mdb");
    const auto copy = copyBank(source, target);
    QVERIFY2(copy.ok(), qPrintable(copy.message()));
    auto db = openDb(target);
    for (const SchemaTable& table : schemaTables()) {
        if (!table.columnNames().contains("ID"))
            continue; // the version table
        // A table without rows has no maximum; the text then converts to 0, and any positive key
        // passes.
        const qint64 highest =
            db->LookupFirstValue(
                  QStringLiteral("SELECT max(\"ID\") FROM %1").arg(quotedName(table.name)))
                .toLongLong();
        // insertRow() returns the key of the new row. A row with no values is enough, since only
        // the key matters here.
        QVERIFY(db->insertRow(table.name, {}, {}).toLongLong() > highest);
    }
}

void TestCopyDb::refusalChangesNothing_data() {
    QTest::addColumn<QString>("target"); // "file", "server" or "none"
    QTest::addColumn<bool>("sourceIsBank");
    QTest::addColumn<QString>("message");
    QTest::newRow("existing file") << "file" << true << "不会覆盖";
    QTest::newRow("server holding a bank") << "server" << true << "已有题库的数据表";
    QTest::newRow("source is no bank") << "none" << false << "没有题库";
}

// Each refusal must come with exit code 1 and its own message, print no row counts, and leave both
// source and target as they were.
void TestCopyDb::refusalChangesNothing() {
    QFETCH(QString, target);
    QFETCH(bool, sourceIsBank);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString source = demoBankFile(dir);
    if (!sourceIsBank) {
        source = dir.filePath("empty.mdb");
        // Opening for writing creates an empty file, which exists and can be read but holds no
        // bank.
        QFile(source).open(QIODevice::WriteOnly);
    }
    QString to = dir.filePath("target.mdb");
    if (target == "file") {
        QFile f(to);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    } else if (target == "server") {
        to = newLocation(true, dir);
        QCOMPARE(runCli({"init-db", to, "--password-stdin"}, "pw\n").exitCode, 0);
    }
    // Read after the setup above, so that only changes made by the command count.
    const QByteArray sourceBefore = fileContent(source);

    const CliRun run = runCli({"copy-db", source, to});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(fileContent(source), sourceBefore);
    if (target == "file")
        QCOMPARE(fileContent(to), QByteArray("keep me"));
    else if (target == "server")
        QCOMPARE(openDb(to)->CountRecords("课程"), 0); // the bank init-db made, as it was
    else
        QVERIFY(!QFileInfo::exists(to));
}

void TestCopyDb::failureLeavesNoTarget_data() {
    QTest::addColumn<bool>("server");
    // SQL run on the source before the copy, to make it fail at a chosen table.
    QTest::addColumn<QStringList>("sourceChanges");
    QTest::addColumn<bool>("stopHalfway");
    QTest::addColumn<QString>("reason");
    // The file keeps text where the server takes only whole numbers; the last table fails.
    QTest::newRow("server refuses a row")
        << true << QStringList{"UPDATE \"tblUser\" SET \"UserLevel\" = '一'"} << false
        << "表 tblUser 中 ID 从 1 到 1 的行无法写入";
    QTest::newRow("file copy stopped") << false << QStringList() << true << "已取消";
    // A table made by another program, whose ID may be empty.
    QTest::newRow("row without an ID")
        << false
        << QStringList{"ALTER TABLE \"课程\" RENAME TO \"old\"",
                       "CREATE TABLE \"课程\" (\"ID\" INTEGER, \"课程名称\" TEXT)",
                       "INSERT INTO \"课程\" SELECT * FROM \"old\"",
                       "INSERT INTO \"课程\" VALUES (NULL, '无 ID')", "DROP TABLE \"old\""}
        << false << "表 课程 中有 ID 为空的行";
}

void TestCopyDb::failureLeavesNoTarget() {
    QFETCH(bool, server);
    QFETCH(QStringList, sourceChanges);
    QFETCH(bool, stopHalfway);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString source = demoBankFile(dir);
    {
        auto db = openDb(source);
        for (const QString& statement : sourceChanges)
            db->ExeSql(statement);
    }
    const QString to = server ? newLocation(true, dir) : dir.filePath("copy.mdb");
    // Returning false from the callback stops the copy. With stopHalfway and 1280 rows it returns
    // true up to 639 and false from 640 on; without it, it always returns true.
    const auto copy = copyBank(
        source, to, [&](qint64 done, qint64 total) { return !stopHalfway || done < total / 2; });
    // Success is not tested for separately: a copy that worked would not have this message, so the
    // check fails then too.
    QVERIFY2(copy.message().contains("没有留下任何内容") && copy.message().contains(reason),
             qPrintable(copy.message()));
    QVERIFY(!copy.message().contains(QLatin1Char('\n'))); // no row values quoted after the reason
    if (server) {
        // openNew() is used because openDb() refuses a location that doesn't have all the tables,
        // and here there should be none.
        auto db = valueOf(clsCurrentDb::openNew(to));
        QVERIFY(db);
        QVERIFY(!holdsAnySchemaTable(*db));
    } else {
        QVERIFY(!QFileInfo::exists(to));
    }
}

void TestCopyDb::killedCopyLeavesNoTarget_data() {
    // The same column and the same two rows, server and file, serve here.
    newRowsGetKeysPastTheCopiedOnes_data();
}

// SIGKILL can't be caught, so the copy gets no chance to clean up. The target must be free of a
// half-made bank anyway, and a second copy to it must work without help.
void TestCopyDb::killedCopyLeavesNoTarget() {
    QFETCH(bool, server);
    QTemporaryDir dir;
    const QString source = demoBankFile(dir);
    QVERIFY(!source.isEmpty());
    const QString to = server ? newLocation(true, dir) : dir.filePath("copy.mdb");
    // A child process copies and is killed halfway through the rows, as by kill -9.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        (void)copyBank(source, to, [](qint64 done, qint64 total) {
            // The child kills itself from inside the callback, which fixes the moment: some rows
            // are written and the copy is not finished.
            if (done > total / 2)
                ::kill(::getpid(), SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // This also fails if the copy ended before the halfway point, when the rest of the test would
    // prove nothing.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QDir folder(dir.path());
    const QStringList parts{QFileInfo(to).fileName() + ".part-*"};
    // A copy to the same target still under way, whose part file must stay.
    QFile live(to + ".part-live");
    if (server) {
        QVERIFY(!holdsAnySchemaTable(*valueOf(clsCurrentDb::openNew(to))));
    } else {
        // A file copy grows under a .part- name and the target's own name stays unused until it is
        // complete. So the leftovers of a killed copy never pass for a bank.
        QVERIFY(!QFileInfo::exists(to));
        QVERIFY(!folder.entryList(parts, QDir::Files).isEmpty()); // with its journal
        // The lock is what tells the two part files apart. The system drops a process's locks when
        // it dies, so the killed copy's file is unlocked while this one is held.
        QVERIFY(live.open(QIODevice::WriteOnly) && ::flock(live.handle(), LOCK_EX) == 0);
    }

    const CliRun retry = runCli({"copy-db", source, to});
    QVERIFY2(retry.exitCode == 0, qPrintable(retry.err));
    compareBanks(source, to);
    // The killed copy's part file is gone, the live one kept.
    if (!server)
        QCOMPARE(folder.entryList(parts, QDir::Files), QStringList{"copy.mdb.part-live"});
}

void TestCopyDb::lostServerIsToldInChineseOnly() {
    QTemporaryDir dir;
    const QString source = demoBankFile(dir);
    QVERIFY(!source.isEmpty());
    const QString to = newLocation(true, dir);
    // Opened before the copy starts, since this connection has to end the other one and look at
    // the server afterwards.
    auto admin = valueOf(clsCurrentDb::openNew(to));
    QVERIFY(admin);
    // The server ends the copy's connection as soon as it is seen.
    QProcess copy;
    copy.start(QStringLiteral(JUANZI_CLI), {"copy-db", source, to});
    QVERIFY(copy.waitForStarted());
    // The wait gives up after 5 ms, and each round ends every other connection to this database,
    // sparing its own by pg_backend_pid(). Repeating it catches the copy whenever it connects; the
    // loop ends when the tool exits.
    while (!copy.waitForFinished(5))
        admin->OpenRecordset("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    QCOMPARE(copy.exitCode(), 1);
    const QString err = QString::fromUtf8(copy.readAllStandardError());
    // The tool's own text comes first: no English line of the driver before it.
    QVERIFY2(!err.isEmpty() && err.at(0).unicode() >= 0x4e00, qPrintable(err));
    QVERIFY2(!err.contains("QPSQL") && !err.contains("FATAL") && !err.contains("Unable"),
             qPrintable(err));
    QVERIFY(!holdsAnySchemaTable(*admin));
}

void TestCopyDb::progressOnATerminal() {
    QTemporaryDir dir;
    const QString source = demoBankFile(dir);
    // script(1) gives the tool a terminal; its output and errors arrive there together.
    QProcess p;
    // -c runs the command, -q drops script's own messages and -e passes on the exit code of the
    // command, without which the check below would only see that of script. The recording goes to
    // /dev/null.
    p.start(
        "script",
        {"-qec",
         QStringLiteral("%1 copy-db %2 %3").arg(JUANZI_CLI, source, dir.filePath("terminal.mdb")),
         "/dev/null"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    // The carriage return sends the cursor back to the start of the line, so each count replaces
    // the one before. The 1280 rows are the 1056 short-answer questions and 224 rows of other
    // tables.
    QVERIFY2(shown.contains("\r已复制 0 / 1280 行") && shown.contains("已复制 1280 / 1280 行"),
             qPrintable(shown));
}

// A wrong number of locations gives 2. None of these files was made here, so 2 instead of 1 shows
// that the count is checked before a file is looked for.
void TestCopyDb::usageErrors() {
    QCOMPARE(runCli({"copy-db", "only-one.mdb"}).exitCode, 2);
    QCOMPARE(runCli({"copy-db", "a.mdb", "b.mdb", "c.mdb"}).exitCode, 2);
    const CliRun help = runCli({"--help"});
    QVERIFY(help.out.contains("copy-db FROM TO"));
    QVERIFY(help.out.contains("postgresql://user@host:port/dbname"));
}

// No window system is needed: QImage can draw and encode without a GUI application.
QTEST_GUILESS_MAIN(TestCopyDb)
#include "tst_copydb.moc"
