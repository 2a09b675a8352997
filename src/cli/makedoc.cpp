/*
 * Runs make-doc: it checks the options, merges the layout choices into the remembered layout,
 * opens the bank and has the paper written as .docx or PDF. Everything that can be judged from the
 * command line alone is tested before the bank is opened and gives 2; later failures give 1. The
 * path of the finished document comes back through a hook, and both the closing message and the
 * two-way table beside the document depend on it.
 */
#include "commands.h"
#include "terminal.h"

#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "exchange/twowaytable.h"
#include "report/paperlayout.h"
#include "report/pdfreport.h"
#include "report/wordreport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace juanzi::cli {

namespace {

// Printed below each usage error of this command. The help in the command table is a separate
// text, so a changed option has to be edited in both.
const QString kUsage = QStringLiteral(
    "用法: juanzi-cli make-doc --db LOCATION --paper NAME [--answers|--teacher] [--out FILE]\n"
    "                          [--pdf] [--layout standard|classic] [--page a4|a3|8k|16k]\n"
    "                          [--seal first|all|none] [--sides simplex|duplex]");

// Sets `field` from the option `name` when it is given. The usage error naming the
// allowed values when the value is not one of them, else empty text.
template <typename T>
QString takeChoice(const QCommandLineParser& parser, const QString& name,
                   std::optional<T> (*named)(const QString&), const QString& allowed, T& field) {
    // Without the option the field keeps what it held, which is how the remembered layout shows
    // through.
    if (!parser.isSet(name))
        return {};
    const QString value = parser.value(name);
    const std::optional<T> chosen = named(value);
    // The typed value goes through printable, so control characters in it cannot disturb the
    // terminal. All three texts are filled in by one arg call, so a typed "%3" is shown as typed.
    if (!chosen)
        return QStringLiteral("--%1 的值 \"%2\" 无效,可用的值: %3")
            .arg(name, printable(value), allowed);
    field = *chosen;
    return {};
}

// The remembered layout with the command line's choices for this run; the usage error
// when a choice is not allowed.
QString chosenLayout(const QCommandLineParser& parser, PaperLayout& layout) {
    // Read first, since the options below replace only single fields of it.
    layout = readPaperLayout();
    // The braces make all three calls run, in this order, before the loop looks at the first
    // result. With both --layout and --page wrong, the error about --layout is the one returned.
    // The layout may be partly changed by then, which does no harm because the caller stops on any
    // error.
    for (const QString& error : {takeChoice(parser, QStringLiteral("layout"), paperStyleNamed,
                                            QStringLiteral("standard、classic"), layout.style),
                                 takeChoice(parser, QStringLiteral("page"), pageSizeNamed,
                                            QStringLiteral("a4、a3、8k、16k"), layout.page),
                                 takeChoice(parser, QStringLiteral("seal"), sealPagesNamed,
                                            QStringLiteral("first、all、none"), layout.seal)})
        if (!error.isEmpty())
            return error;
    // The layout holds the sides as a bool, so there is no function from name to value for
    // takeChoice to use and the two words are compared here.
    if (parser.isSet(QStringLiteral("sides"))) {
        const QString sides = parser.value(QStringLiteral("sides"));
        if (sides != QLatin1String("simplex") && sides != QLatin1String("duplex"))
            return QStringLiteral("--sides 的值 \"%1\" 无效,可用的值: simplex(单面)、duplex(双面)")
                .arg(printable(sides));
        // "duplex" gives true and "simplex" false, so simplex can also switch off a remembered
        // duplex. The check that follows needs the final style, which may be the remembered one:
        // "--page a3" alone is refused when Classic was remembered, and accepted with "--layout
        // standard" added.
        layout.duplex = sides == QLatin1String("duplex");
    }
    // The classic layout prints on the template's own page; the page options shape the
    // standard paper only.
    if (layout.style == PaperStyle::Classic)
        for (const char* option : {"page", "seal", "sides"})
            if (parser.isSet(QLatin1String(option)))
                return QStringLiteral("经典版式使用模板自己的纸张,不能与 --%1 一起使用:"
                                      "请去掉 --%1,或者加上 --layout standard")
                    .arg(QLatin1String(option));
    return {};
}

} // namespace

int runMakeDoc(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("LOCATION")});
    parser.addOption({QStringLiteral("paper"), QString(), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("answers"), QString()});
    parser.addOption({QStringLiteral("teacher"), QString()});
    parser.addOption({QStringLiteral("out"), QString(), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("pdf"), QString()});
    parser.addOption({QStringLiteral("layout"), QString(), QStringLiteral("STYLE")});
    parser.addOption({QStringLiteral("page"), QString(), QStringLiteral("SIZE")});
    parser.addOption({QStringLiteral("seal"), QString(), QStringLiteral("PAGES")});
    parser.addOption({QStringLiteral("sides"), QString(), QStringLiteral("SIDES")});
    // A stray word without an option is refused as well, so a paper name with an unquoted space
    // does not pass as its first part.
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("paper"))) {
        // When the parser has no complaint but --db or --paper is missing, or a word is left over,
        // the usage stands alone.
        printError(optionError(parser).isEmpty()
                       ? kUsage
                       : optionError(parser) + QLatin1Char('\n') + kUsage);
        return 2;
    }
    // Further down an empty path means that --out was not given, so an empty name is stopped here
    // and not taken for the default.
    if (parser.isSet(QStringLiteral("out")) && parser.value(QStringLiteral("out")).isEmpty()) {
        printError(
            QStringLiteral("--out 的文件名是空的:请写上要生成的文件,例如 --out 试卷.docx\n") +
            kUsage);
        return 2;
    }
    // One run has one mode, and the choice below tests --answers first, so --teacher would be
    // dropped silently if both got through.
    if (parser.isSet(QStringLiteral("answers")) && parser.isSet(QStringLiteral("teacher"))) {
        printError(
            QStringLiteral("--answers 和 --teacher 只能选一个:答案文档和教师用卷请分两次生成\n") +
            kUsage);
        return 2;
    }
    PaperLayout layout;
    const QString choiceError = chosenLayout(parser, layout);
    if (!choiceError.isEmpty()) {
        printError(choiceError + QLatin1Char('\n') + kUsage);
        return 2;
    }
    const auto db = openBankOrSay(parser.value(QStringLiteral("db")));
    if (!db)
        return 1;
    const QString paper = parser.value(QStringLiteral("paper"));
    try {
        if (!paperExists(*db, paper)) {
            printError(QStringLiteral("没有名为 \"%1\" 的试卷").arg(printable(paper)));
            return 1;
        }
    } catch (const DbError& e) {
        printError(e.text());
        return 1;
    }
    ReportHooks hooks;
    hooks.layout = layout;
    // Made absolute, so the path no longer depends on the current folder.
    const QString out = parser.isSet(QStringLiteral("out"))
                            ? QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath()
                            : QString();
    QString written;
    // Nothing is opened on the command line: the hook only notes the path it is given and reports
    // success. It holds a reference to written, which therefore has to live until the report call
    // is over.
    hooks.openDocument = [&written](const QString& path) {
        written = path;
        return true;
    };
    const ReportMode mode = parser.isSet(QStringLiteral("answers"))   ? ReportMode::Answers
                            : parser.isSet(QStringLiteral("teacher")) ? ReportMode::Teacher
                                                                      : ReportMode::Paper;
    // A placeholder only; both branches below assign the real result.
    Result<ReportRun> result = ReportRun{};
    if (parser.isSet(QStringLiteral("pdf"))) {
        const QString pdf = out.isEmpty() ? modeDocumentPath(QDir::currentPath(), paper, mode,
                                                             QStringLiteral(".pdf"))
                                          : out;
        result = MakePdfReport(*db, paper, mode, pdf, hooks);
    } else {
        // The Word report takes its target from the hooks, and an empty path leaves the default in
        // force; the PDF report gets its target as an argument.
        hooks.outputPath = out;
        result = MakeWordReport(*db, paper, mode, hooks);
    }
    const QString told = result ? result->notice : result.message();
    // A run can carry a notice even when it succeeded, so the texts are printed before the outcome
    // is judged.
    for (const QString& text : {lockTestErrorOf(result), told})
        if (!text.isEmpty())
            printError(text);
    // A run may return without an error and still not have ended as Done; that counts as failure
    // too.
    if (!result || result->ended != Ended::Done)
        return 1;
    printOut(QStringLiteral("已生成 %1\n").arg(written));
    // A paper composed to a plan gets its 命题双向细目表 beside it.
    if (mode == ReportMode::Paper) {
        // An empty name in the result means that no table was written, which is no error. If the
        // table fails, the document already announced stays and only the status tells of it.
        const Result<QString> table = saveTwoWayTableBeside(*db, paper, written);
        if (!table) {
            printError(QStringLiteral("双向细目表没有生成: %1").arg(table.message()));
            return 1;
        }
        if (!table->isEmpty())
            printOut(QStringLiteral("已生成 %1\n").arg(*table));
    }
    // The document exists at this point, but the status 1 lets a script notice that some question
    // documents could not be used.
    if (const QString warning = unusableDocumentsWarning(*result); !warning.isEmpty()) {
        printError(warning);
        return 1;
    }
    return 0;
}

} // namespace juanzi::cli
