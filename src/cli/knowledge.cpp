/*
 * Moves knowledge trees between a course and a workbook, and writes the two-way table of a paper
 * as a workbook or document. runKnowledge hands over to exportTree or importTree, while
 * runTwoWayTable does its own work; both open the bank only after the arguments have passed. Each
 * export is built in memory and saved through savedXlsx. Wrong arguments give 2, failures while
 * working 1.
 */
#include "commands.h"
#include "terminal.h"

#include "core/currentdb.h"
#include "core/savefile.h"
#include "exchange/planfile.h"
#include "exchange/sheetfile.h"
#include "exchange/sheetquestions.h"
#include "exchange/twowaytable.h"

#include <QCommandLineParser>

namespace juanzi::cli {

namespace {

const QString kUsage = QStringLiteral(
    "用法: juanzi-cli knowledge import|export --db LOCATION --course COURSE FILE.xlsx");

// Saves the built workbook or document as the file; false, the reason printed, when either failed.
bool savedXlsx(const Result<QByteArray>& xlsx, const QString& file) {
    // A failed build is turned into a Status and nothing is saved, so one test below covers both
    // kinds of failure. Callers only return 1, as the reason is already printed.
    const Status saved = xlsx ? saveFileWhole(file, *xlsx) : Status(xlsx.failure());
    if (!saved)
        printError(saved.message());
    return saved.ok();
}

int exportTree(clsCurrentDb& db, const QString& course, const QString& file) {
    QVector<QStringList> rows;
    // The lambda delivers the rows through the captured variable; dbStatus itself returns only
    // whether the read succeeded.
    const Status read = dbStatus([&] { rows = knowledgeTreeRows(db, course); });
    if (!read) {
        printError(read.message());
        return 1;
    }
    if (!savedXlsx(xlsxOfRows(rows, QStringLiteral("知识点")), file))
        return 1;
    // One row is left out of the count, so a workbook of 6 rows is reported as 5 knowledge points.
    printOut(QStringLiteral("已导出课程“%1”的 %2 个知识点到 %3\n")
                 .arg(printable(course))
                 .arg(rows.size() - 1)
                 .arg(file));
    return 0;
}

// Reads the whole sheet before the bank is involved, so a file that cannot be read changes nothing
// there.
int importTree(clsCurrentDb& db, const QString& course, const QString& file) {
    const Result<Sheet> sheet = readSheetFile(file);
    if (!sheet) {
        printError(sheet.message());
        return 1;
    }
    const Result<KnowledgeImported> imported = importKnowledgeTree(db, course, *sheet);
    if (!imported) {
        // The message is prefixed with the file name, so a refusal of the sheet's contents can be
        // traced to the workbook it came from.
        printError(QStringLiteral("%1: %2").arg(file, imported.message()));
        return 1;
    }
    printOut(QStringLiteral("课程“%1”: 新增 %2 个知识点,更新 %3 个;%4 道试题归入了知识点\n")
                 .arg(printable(course))
                 .arg(imported->added)
                 .arg(imported->changed)
                 .arg(imported->placed));
    return 0;
}

} // namespace

int runKnowledge(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("LOCATION")});
    parser.addOption({QStringLiteral("course"), QString(), QStringLiteral("COURSE")});
    const QStringList positional =
        parser.parse(args) ? parser.positionalArguments() : QStringList();
    const QString action = positional.value(0);
    // Two positional arguments are needed, the action and the file. A failed parse leaves the list
    // empty and is refused here too.
    if (positional.size() != 2 ||
        (action != QStringLiteral("import") && action != QStringLiteral("export"))) {
        printError(optionError(parser).isEmpty() ? kUsage : optionError(parser));
        return 2;
    }
    const QString course = parser.value(QStringLiteral("course"));
    // Testing for empty values covers an option left out and one given as an empty string alike.
    if (parser.value(QStringLiteral("db")).isEmpty() || course.isEmpty()) {
        printError(QStringLiteral("请用 --db 指定题库、用 --course 指定课程\n") + kUsage);
        return 2;
    }
    auto db = openBank(parser.value(QStringLiteral("db")));
    if (!db) {
        printError(db.message());
        return 1;
    }
    // The first star unwraps the Result, the second the pointer in it. Only import and export can
    // get here, so whatever is not export is import.
    return action == QStringLiteral("export") ? exportTree(**db, course, positional.at(1))
                                              : importTree(**db, course, positional.at(1));
}

int runTwoWayTable(const QStringList& args) {
    QCommandLineParser parser;
    for (const char* name : {"db", "paper", "out"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("VALUE")});
    const QString usage = QStringLiteral(
        "用法: juanzi-cli two-way-table --db LOCATION --paper NAME --out FILE.xlsx|FILE.docx");
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        printError(optionError(parser).isEmpty() ? usage : optionError(parser));
        return 2;
    }
    const QString out = parser.value(QStringLiteral("out"));
    if (parser.value(QStringLiteral("db")).isEmpty() ||
        parser.value(QStringLiteral("paper")).isEmpty() || out.isEmpty()) {
        printError(QStringLiteral("--db、--paper 和 --out 都要给出\n") + usage);
        return 2;
    }
    // The ending of --out chooses the format, in upper or lower case: table.DOCX gives a document,
    // table.xlsx a workbook. Other endings are refused before the bank is opened.
    const bool docx = out.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive);
    if (!docx && !out.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        printError(QStringLiteral("--out 应为 .xlsx 或 .docx 文件,例如 --out 细目表.docx"));
        return 2;
    }
    auto db = openBank(parser.value(QStringLiteral("db")));
    if (!db) {
        printError(db.message());
        return 1;
    }
    // Starts as an empty failure because the Result needs some value before the lambda assigns the
    // real one.
    Result<TwoWayTable> table = fail(QString());
    if (const Status read =
            dbStatus([&] { table = twoWayTableOf(**db, parser.value(QStringLiteral("paper"))); });
        !read) {
        printError(read.message());
        return 1;
    }
    // A second check, apart from the one on read: the database may have worked while twoWayTableOf
    // still returned a failure of its own.
    if (!table) {
        printError(table.message());
        return 1;
    }
    if (!savedXlsx(docx ? twoWayTableDocx(*table) : twoWayTableXlsx(*table), out))
        return 1;
    printOut(QStringLiteral("已写出试卷“%1”的双向细目表: %2\n")
                 .arg(printable(parser.value(QStringLiteral("paper"))), out));
    return 0;
}

} // namespace juanzi::cli
