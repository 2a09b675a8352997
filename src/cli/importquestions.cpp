/*
 * Imports questions from a file into a bank, with a preview in between. runImportQuestions checks
 * the options and the column map, reads the file, opens the bank, and passes the questions to
 * previewImport, whose result is both printed and given to commitImport. A dry run stops after the
 * preview. The preview goes to stdout and progress to stderr, so the two can be redirected apart.
 * Wrong options give 2, later failures 1.
 */
#include "commands.h"
#include "terminal.h"

#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "exchange/importcommit.h"
#include "exchange/importfile.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <unistd.h>

namespace juanzi::cli {

namespace {

// Joins the new courses in the preview as well as the allowed difficulties in an error message.
const QString kSeparator = QStringLiteral("、");

// "第3行 选择题 [一般] 数学：下列哪个… — 课程“数学”将新建"; a skipped question says why.
QString previewLine(const ExchangeQuestion& q) {
    // A dash stands in for an empty field, so a question without a difficulty shows [-] and the
    // parts of the line keep their places.
    const auto shown = [](const QString& field) {
        return field.isEmpty() ? QStringLiteral("-") : printable(field);
    };
    // Put together piece by piece: a line a question, 100,000 of them in a large import.
    QString line;
    line.reserve(64);
    line += u'第';
    line += QString::number(q.position);
    line += QStringLiteral("行 ");
    line += shown(q.type);
    line += QStringLiteral(" [");
    line += shown(q.difficulty);
    line += QStringLiteral("] ");
    line += shown(q.course);
    line += u'：';
    line += printable(questionTitle(q));
    // Separate from the test on problems below: a question that is skipped and also has problems
    // gets both endings, the reason for skipping first.
    if (!q.skipped.isEmpty())
        line += QStringLiteral(" — 不导入：") + printable(q.skipped);
    if (!q.problems.isEmpty())
        line += QStringLiteral(" — ") + printable(q.problems.join(QStringLiteral("；")));
    return line;
}

// Prints the preview a line at a time: the text of 100,000 questions at once would take
// more memory than the questions themselves.
void printPreview(const ImportPreview& preview) {
    QTextStream out(stdout);
    for (const ExchangeQuestion& q : preview.questions)
        out << previewLine(q) << QLatin1Char('\n');
    // The closing notes are few compared with the questions, so they are gathered and joined
    // instead of streamed one by one.
    QStringList lines;
    for (const QString& note : preview.notes)
        lines << printable(note);
    if (!preview.newCourses.isEmpty()) {
        QStringList names;
        for (const QString& course : preview.newCourses)
            names << printable(course);
        lines << QStringLiteral("将新建课程：") + names.join(kSeparator);
    }
    // The first number counts the skipped questions too: 50 read with 3 not importable gives 50
    // and 47.
    lines << QStringLiteral("共%1题，可导入%2题")
                 .arg(preview.questions.size())
                 .arg(preview.importable());
    out << lines.join(QLatin1Char('\n')) << QLatin1Char('\n') << Qt::flush;
}

// Shows the questions written so far on one line of the terminal, rewritten in place.
bool showProgress(qint64 done, qint64 total) {
    QTextStream(stderr) << QStringLiteral("\r已写入 %1 / %2 题").arg(done).arg(total) << Qt::flush;
    return true;
}

// The options as ImportOptions; none after telling what is wrong with them.
std::optional<ImportOptions> importOptions(const QCommandLineParser& parser) {
    // Skip is the starting policy, so leaving out --duplicates and writing skip come to the same;
    // only keep changes it.
    ImportOptions options{parser.value(QStringLiteral("course")),
                          parser.value(QStringLiteral("difficulty")), DuplicatePolicy::Skip};
    const QString duplicates = parser.value(QStringLiteral("duplicates"));
    if (duplicates == QLatin1String("keep")) {
        options.duplicates = DuplicatePolicy::Keep;
    } else if (!duplicates.isEmpty() && duplicates != QLatin1String("skip")) {
        printError(QStringLiteral("--duplicates 的值 \"%1\" 无效：应为 skip 或 keep")
                       .arg(printable(duplicates)));
        return std::nullopt;
    }
    // An empty difficulty is let through, as the option may be left out; only a given value must
    // be one of difficulties().
    if (!options.difficulty.isEmpty() && !difficulties().contains(options.difficulty)) {
        printError(QStringLiteral("难易度 \"%1\" 无效：应为%2之一")
                       .arg(printable(options.difficulty), difficulties().join(kSeparator)));
        return std::nullopt;
    }
    return options;
}

} // namespace

int runImportQuestions(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QString());
    for (const char* option : {"db", "course", "difficulty", "duplicates", "sheet", "map"})
        parser.addOption({QString::fromLatin1(option), QString(), QStringLiteral("VALUE")});
    parser.addOption({QStringLiteral("dry-run"), QString()});
    const QString usage = QStringLiteral(
        "用法: juanzi-cli import --db LOCATION FILE [--course C] [--difficulty D] [--dry-run] "
        "[--duplicates skip|keep] [--sheet NAME] [--map '列名=字段,…']");
    if (!parser.parse(args) || parser.positionalArguments().size() != 1 ||
        !parser.isSet(QStringLiteral("db"))) {
        printError(optionError(parser).isEmpty() ? usage
                                                 : optionError(parser) + QLatin1Char('\n') + usage);
        return 2;
    }
    // Options and column map are checked before the file is read, so a typing mistake is reported
    // at once and not after a long read.
    const std::optional<ImportOptions> options = importOptions(parser);
    if (!options)
        return 2;
    // Also called without --map, with an empty string, so *map is available for the read below in
    // either case.
    const Result<ColumnMap> map = parseColumnMap(parser.value(QStringLiteral("map")));
    if (!map) {
        printError(map.message());
        return 2;
    }
    const bool onTerminal = isatty(STDERR_FILENO);
    if (onTerminal)
        QTextStream(stderr) << QStringLiteral("正在读取文件…") << Qt::flush;
    // Not const, because previewImport later takes the questions out of it by move.
    Result<ExchangeRead> read = readQuestionFile(parser.positionalArguments().at(0),
                                                 parser.value(QStringLiteral("sheet")), *map);
    if (onTerminal) // the line of progress ends before the preview or the error
        QTextStream(stderr) << (read
                                    ? QStringLiteral("\r已读取 %1 题\n").arg(read->questions.size())
                                    : QStringLiteral("\n"))
                            << Qt::flush;
    if (!read) {
        printError(read.message());
        return 1;
    }
    // Opened only after the file has been read, so an unreadable file ends the command without
    // touching the bank.
    const auto db = openBankOrSay(parser.value(QStringLiteral("db")));
    if (!db)
        return 1;
    ImportPreview preview;
    try {
        // read is moved from here and must not be used afterwards; from now on the questions live
        // in preview.
        preview = previewImport(*db, std::move(*read), *options); // no second copy
    } catch (const DbError& e) {
        printError(e.text());
        return 1;
    }
    printPreview(preview);
    // Stands before the test for importable questions, so a dry run ends with 0 even when nothing
    // could be imported.
    if (parser.isSet(QStringLiteral("dry-run")))
        return 0;
    if (preview.importable() == 0) {
        printError(QStringLiteral("没有可导入的试题，题库没有改变"));
        return 1;
    }
    const Result<ImportedQuestions> imported =
        commitImport(*db, preview, onTerminal ? CopyProgress(showProgress) : nullptr);
    if (onTerminal)
        QTextStream(stderr) << QLatin1Char('\n');
    if (!imported) {
        printError(imported.message());
        return 1;
    }
    // A cancelled import is no failure of the Result, so it needs its own test. It ends with 1 and
    // prints no summary.
    if (imported->ended == Ended::Cancelled)
        return 1;
    printOut(imported->summary() + QLatin1Char('\n'));
    return 0;
}

} // namespace juanzi::cli
