/*
 * Exports questions of a bank to a file in one of five formats. runExportQuestions checks the
 * options, selectedQuestions opens the bank and fetches the questions, writeQuestions turns them
 * into bytes in memory, and saveFileWhole puts those on disk. The file comes last, so a step that
 * fails or yields no question ends the command before anything is saved. Bad options give 2, later
 * failures 1.
 */
#include "commands.h"
#include "terminal.h"

#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "core/savefile.h"
#include "exchange/questionexport.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace juanzi::cli {

namespace {

// The questions of the bank the options select; none after telling why, when the bank
// cannot be read or names no such paper.
std::optional<QList<ExchangeQuestion>> selectedQuestions(const QCommandLineParser& parser) {
    const ExportSelection selection{parser.value(QStringLiteral("course")),
                                    parser.value(QStringLiteral("type")),
                                    parser.value(QStringLiteral("paper"))};
    // The message is taken before the bank is moved out of opened. When opening failed, db is null
    // and error already holds the reason.
    auto opened = openBank(parser.value(QStringLiteral("db")));
    QString error = opened.message();
    const auto db = opened ? std::move(*opened) : nullptr;
    try {
        // Without --paper there is no name to look up. With one, a paper that does not exist is
        // told apart from a selection that merely has no questions.
        if (db && (selection.paper.isEmpty() || paperExists(*db, selection.paper)))
            return questionsForExport(*db, selection);
        if (db)
            error = QStringLiteral("没有名为 \"%1\" 的试卷").arg(printable(selection.paper));
    } catch (const DbError& e) {
        error = e.text();
    }
    // Reached by three ways: the bank did not open, the paper does not exist, or a DbError was
    // thrown. Success has returned from inside the try.
    printError(error);
    return std::nullopt;
}

} // namespace

int runExportQuestions(const QStringList& args) {
    QCommandLineParser parser;
    for (const char* option : {"db", "format", "course", "type", "paper", "out"})
        parser.addOption({QString::fromLatin1(option), QString(), QStringLiteral("VALUE")});
    const QString usage =
        QStringLiteral("用法: juanzi-cli export --db LOCATION --format xlsx|csv|gift|aiken|moodle "
                       "[--course C] [--type T] [--paper NAME] --out FILE");
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("format")) ||
        !parser.isSet(QStringLiteral("out"))) {
        printError(optionError(parser).isEmpty() ? usage
                                                 : optionError(parser) + QLatin1Char('\n') + usage);
        return 2;
    }
    const std::optional<ExportFormat> format =
        exportFormatNamed(parser.value(QStringLiteral("format")));
    if (!format) {
        printError(QStringLiteral("未知的格式 \"%1\"：应为 xlsx、csv、gift、aiken 或 moodle")
                       .arg(printable(parser.value(QStringLiteral("format")))));
        return 2;
    }
    const QString type = parser.value(QStringLiteral("type"));
    // Goes by isSet and not by emptiness, so a --type given with an empty value is checked like
    // other values.
    if (parser.isSet(QStringLiteral("type")) && !isQuestionType(type)) {
        printError(QStringLiteral("未知的题型 \"%1\"：应为%2之一")
                       .arg(printable(type), questionTypes().join(QStringLiteral("、"))));
        return 2;
    }
    const std::optional<QList<ExchangeQuestion>> questions = selectedQuestions(parser);
    if (!questions)
        return 1;
    if (questions->isEmpty()) {
        printError(QStringLiteral("没有符合条件的试题，未写文件"));
        return 1;
    }
    const Result<ExchangeWrite> made = writeQuestions(*questions, *format);
    // Without a file, or without a question in it, the notes or the failure say why.
    const QString notes = made ? made->notes.join(QLatin1Char('\n')) : made.message();
    if (!made || made->written == 0) {
        printError(notes + QStringLiteral("\n未写文件"));
        return 1;
    }
    const ExchangeWrite& written = *made;
    // Made absolute so that the closing message names the full path even when --out was relative
    // to the working directory.
    const QString out = QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath();
    if (const Status saved = saveFileWhole(out, written.data); !saved) {
        printError(saved.message());
        return 1;
    }
    printOut(QStringLiteral("已导出%1题到 %2\n").arg(written.written).arg(out));
    // Notes do not make the export fail: with at least one question written they follow the
    // success message and the exit code stays 0.
    if (!notes.isEmpty())
        printOut(notes + QLatin1Char('\n'));
    return 0;
}

} // namespace juanzi::cli
