/*
 * Runs read-sheets: it checks the options, finds the exam, lets readSheetsIntoExam do the reading
 * and storing, then writes the optional CSV and prints a summary. Bad options give 2 before the
 * bank is opened; an unknown exam, a failed intake or an unwritable CSV gives 1.
 */
#include "commands.h"
#include "terminal.h"

#include "core/currentdb.h"
#include "exam/examstore.h"
#include "exam/sheetintake.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSaveFile>

namespace juanzi::cli {

namespace {

const QString kUsage = QStringLiteral(
    "用法: juanzi-cli read-sheets --db LOCATION --exam NAME [--csv OUT.csv] [--jobs N] FILES...");

// Who read the sheets: the login running the tool.
QString reader() {
    // USER may be unset, for example in a scheduled job, and then the tool's own name is recorded.
    const QString login = qEnvironmentVariable("USER");
    return login.isEmpty() ? QStringLiteral("juanzi-cli") : login;
}

} // namespace

int runReadSheets(const QStringList& args) {
    QCommandLineParser parser;
    for (const char* option : {"db", "exam", "csv", "jobs"})
        parser.addOption({QString::fromLatin1(option), QString(), QStringLiteral("VALUE")});
    // A failed parse gives an empty list, so the test for missing files below catches it as well.
    const QStringList files = parser.parse(args) ? parser.positionalArguments() : QStringList();
    bool jobsOk = true;
    // Zero stands for "not given"; text such as "4x" clears jobsOk.
    const int jobs = parser.isSet(QStringLiteral("jobs"))
                         ? parser.value(QStringLiteral("jobs")).toInt(&jobsOk)
                         : 0;
    if (!optionError(parser).isEmpty() || !parser.isSet(QStringLiteral("db")) ||
        !parser.isSet(QStringLiteral("exam")) || files.isEmpty()) {
        printError(optionError(parser).isEmpty()
                       ? kUsage
                       : optionError(parser) + QLatin1Char('\n') + kUsage);
        return 2;
    }
    // The range is tested only when the option was set, since the default 0 would fail it.
    if (parser.isSet(QStringLiteral("jobs")) && (!jobsOk || jobs < 1 || jobs > 256)) {
        printError(
            QStringLiteral(
                "--jobs 的值 \"%1\" 无效:写 1 到 256 之间的整数,或省略它以使用全部处理器核心")
                .arg(printable(parser.value(QStringLiteral("jobs")))));
        return 2;
    }
    const auto bank = openBankOrSay(parser.value(QStringLiteral("db")));
    if (!bank)
        return 1;
    clsCurrentDb& db = *bank;
    const QString examName = parser.value(QStringLiteral("exam"));
    std::optional<Exam> exam;
    try {
        // A missing exam is an empty optional, while a database error is thrown, so the two get
        // different messages.
        exam = findExam(db, examName);
    } catch (const DbError& e) {
        printError(e.text());
        return 1;
    }
    if (!exam) {
        printError(
            QStringLiteral(
                "没有考试 \"%1\":请先用 juanzi-cli exam create 创建,或用 exam list 查看考试名称")
                .arg(printable(examName)));
        return 1;
    }

    SheetIntakeRequest request;
    request.files = files;
    request.jobs = jobs;
    request.user = reader();
    const Result<SheetIntake> intake = readSheetsIntoExam(db, *exam, request);
    if (!intake) {
        printError(intake.failure().fullText());
        return 1;
    }
    if (parser.isSet(QStringLiteral("csv"))) {
        const QString out = parser.value(QStringLiteral("csv"));
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves
        // an existing CSV as it was. The intake is already finished here, and a failed CSV does
        // not undo it.
        QSaveFile file(out);
        const QByteArray csv = sheetIntakeCsv(*intake);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            file.write(csv) != csv.size() || !file.commit()) {
            printError(
                QStringLiteral("无法写入 \"%1\":%2").arg(printable(out), file.errorString()));
            return 1;
        }
    }
    QString text;
    // Only refused pages get a line of their own, with the reason; the others appear in the
    // counts.
    for (const SheetIntakeRow& row : intake->rows)
        if (!row.read)
            text += QStringLiteral("拒收 %1 第 %2 页: %3\n")
                        .arg(printable(QFileInfo(row.file).fileName()))
                        .arg(row.filePage)
                        .arg(printable(row.reason));
    text += QStringLiteral("已读 %1 页,拒收 %2 页,此前已读 %3 页;待复核 %4 项\n")
                .arg(intake->read)
                .arg(intake->refused)
                .arg(intake->before)
                .arg(intake->checks);
    printOut(text);
    // Refused pages and open checks do not change the status, so a script has to read the counts.
    return 0;
}

} // namespace juanzi::cli
