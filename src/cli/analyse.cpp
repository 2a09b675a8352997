/*
 * Runs two sub-commands over a question bank: one analyses an exam and writes its documents, the
 * other re-grades the 难易度 of questions from measured data. Analysing a whole exam also records
 * measured difficulty in the bank, the kind of data re-grading works from. Both check their
 * options before they open the bank. They return 2 for a command line they refuse, 1 when the work
 * itself fails and 0 on success.
 */
#include "commands.h"
#include "terminal.h"

#include "analysis/analysisreport.h"
#include "analysis/measured.h"
#include "core/currentdb.h"
#include "core/savefile.h"
#include "report/paperlayout.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace juanzi::cli {

namespace {

const QString kUsage = QStringLiteral(
    "用法: juanzi-cli analyse --db LOCATION --exam NAME --out 试卷分析.docx [--xlsx 统计.xlsx]\n"
    "                         [--wrong-book 错题本.docx] [--class 班级[,班级…]]...");

// The classes asked for: each --class value, split at commas.
QStringList classesAsked(const QCommandLineParser& parser) {
    // Either comma, half-width or full-width, separates names, and repeats are dropped with the
    // first order kept: --class 1班,2班 --class 2班，3班 gives 1班, 2班, 3班. Without --class the list is
    // empty.
    static const QRegularExpression commas(QStringLiteral("[,，]"));
    QStringList classes;
    for (const QString& value : parser.values(QStringLiteral("class")))
        for (const QString& name : value.split(commas, Qt::SkipEmptyParts))
            if (!classes.contains(name.trimmed()))
                classes << name.trimmed();
    return classes;
}

} // namespace

int runAnalyse(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("LOCATION")});
    parser.addOption({QStringLiteral("exam"), QString(), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("out"), QString(), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("xlsx"), QString(), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("class"), QString(), QStringLiteral("CLASS")});
    parser.addOption({QStringLiteral("wrong-book"), QString(), QStringLiteral("FILE")});
    // args begins with the command's own name, which parse() skips as it would a program's name,
    // so a positional argument here is a stray word.
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("exam")) ||
        !parser.isSet(QStringLiteral("out"))) {
        // optionError is empty when parsing worked, so a missing option or a stray word brings the
        // usage alone; a parsing error is put above it.
        printError(optionError(parser).isEmpty()
                       ? kUsage
                       : optionError(parser) + QLatin1Char('\n') + kUsage);
        return 2;
    }
    // isSet is true even for an option given an empty value, so the names are checked here, before
    // the analysis runs and anything is recorded in the bank.
    for (const char* option : {"out", "xlsx", "wrong-book"})
        if (parser.isSet(QLatin1String(option)) && parser.value(QLatin1String(option)).isEmpty()) {
            printError(QStringLiteral("--%1 的文件名是空的:请写上要生成的文件\n")
                           .arg(QLatin1String(option)) +
                       kUsage);
            return 2;
        }
    const auto db = openBankOrSay(parser.value(QStringLiteral("db")));
    if (!db)
        return 1;
    // With no class named, the empty list goes in and the whole exam is analysed.
    Result<AnalysisReport> report =
        analyseExam(*db, parser.value(QStringLiteral("exam")), classesAsked(parser));
    if (!report) {
        printError(report.message());
        return 1;
    }
    // The school comes from the saved paper layout and must be set before the documents are made
    // from the report. The recording that follows is skipped when classes were chosen, as their
    // figures cover only part of the exam; if it fails, the reason is printed and the documents
    // are still made.
    report->school = readPaperLayout().school;
    // The whole exam's figures go back to its questions in the bank.
    if (report->classes.isEmpty())
        if (const Status kept = recordMeasured(*db, report->data, report->stats.whole); !kept)
            printError(QStringLiteral("未能记录题目的实测难度:%1").arg(kept.message()));
    // Takes the result of making a document, so that a failure to make it and a failure to write
    // it are both reported here. The bytes are complete before the file is touched. False tells
    // the caller to stop with 1.
    const auto save = [](const QString& path, const Result<QByteArray>& bytes) {
        if (!bytes) {
            printError(bytes.failure().fullText());
            return false;
        }
        if (const Status saved = saveFileWhole(path, *bytes); !saved) {
            printError(QStringLiteral("无法写入 %1:%2").arg(path, saved.message()));
            return false;
        }
        printOut(QStringLiteral("已生成 %1\n").arg(path));
        return true;
    };
    // The files are made in the order xlsx, analysis, wrong-question book, and the first failure
    // ends the run; files already written stay. Because && stops early, an optional document is
    // not even built unless its option was given. Absolute paths make the messages show where each
    // file went.
    if (parser.isSet(QStringLiteral("xlsx")) &&
        !save(QFileInfo(parser.value(QStringLiteral("xlsx"))).absoluteFilePath(),
              analysisXlsx(*report)))
        return 1;
    if (!save(QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath(),
              analysisDocx(*report)))
        return 1;
    if (parser.isSet(QStringLiteral("wrong-book")) &&
        !save(QFileInfo(parser.value(QStringLiteral("wrong-book"))).absoluteFilePath(),
              wrongBookDocx(*db, *report)))
        return 1;
    const TotalStats& t = report->stats.whole.totals;
    printOut(QStringLiteral("实考 %1 人，缺考 %2 人，平均分 %3\n")
                 .arg(t.present)
                 .arg(t.absent)
                 .arg(figure(t.mean)));
    return 0;
}

} // namespace juanzi::cli

namespace juanzi::cli {

// Reads the limits into DifficultyBands, checks them, and leaves counting and changing to
// regradeDifficulty. With --dry-run the same counts are printed, worded as what would change.
int runRegrade(const QStringList& args) {
    const QString usage = QStringLiteral(
        "用法: juanzi-cli regrade --db LOCATION [--easy P] [--hard P] [--min-students N] "
        "[--dry-run]");
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("LOCATION")});
    parser.addOption({QStringLiteral("easy"), QString(), QStringLiteral("P")});
    parser.addOption({QStringLiteral("hard"), QString(), QStringLiteral("P")});
    parser.addOption({QStringLiteral("min-students"), QString(), QStringLiteral("N")});
    parser.addOption({QStringLiteral("dry-run"), QString()});
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db"))) {
        printError(optionError(parser).isEmpty() ? usage
                                                 : optionError(parser) + QLatin1Char('\n') + usage);
        return 2;
    }
    // An option left out keeps the default that DifficultyBands sets.
    DifficultyBands bands;
    bool ok = true;
    // The field's type chooses the parser: an int field refuses 2.5, a double field accepts 0.7. A
    // failed read leaves 0 in the field, but ok then turns false and the command returns before
    // the bands are used. As ok is only checked after all three calls, one run reports every value
    // that is not a number.
    const auto take = [&](const char* name, auto& field) {
        if (!parser.isSet(QLatin1String(name)))
            return;
        bool read = false;
        const QString value = parser.value(QLatin1String(name));
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, int>)
            field = value.toInt(&read);
        else
            field = value.toDouble(&read);
        if (!read) {
            printError(QStringLiteral("--%1 的值 \"%2\" 不是数")
                           .arg(QLatin1String(name), printable(value)));
            ok = false;
        }
    };
    take("easy", bands.easy);
    take("hard", bands.hard);
    take("min-students", bands.minStudents);
    if (!ok)
        return 2;
    if (!bands.valid()) {
        // Called on a closed bank, and as a dry run, just to get the refusal text for these bands,
        // so the wording is kept in one place. This relies on regradeDifficulty checking the bands
        // before it uses the bank.
        printError(regradeDifficulty(clsCurrentDb::closed(), bands, true).message());
        return 2;
    }
    const auto bank = openBankOrSay(parser.value(QStringLiteral("db")));
    if (!bank)
        return 1;
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    const Result<Regrade> done = regradeDifficulty(*bank, bands, dryRun);
    if (!done) {
        printError(done.message());
        return 1;
    }
    printOut(QStringLiteral("%1 题有足够的实测数据(至少 %2 人),其中 %3 题的难易度%4\n")
                 .arg(done->measured)
                 .arg(bands.minStudents)
                 .arg(done->changed)
                 .arg(dryRun ? QStringLiteral("将会改变(未写入)") : QStringLiteral("已改变")));
    return 0;
}

} // namespace juanzi::cli
