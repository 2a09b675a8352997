#include "commands.h"
#include "terminal.h"

#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "report/wordreport.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace juanzi::cli {

int runMakeDoc(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("LOCATION")});
    parser.addOption({QStringLiteral("paper"), QString(), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("answers"), QString()});
    parser.addOption({QStringLiteral("out"), QString(), QStringLiteral("FILE")});
    const QString usage = QStringLiteral(
        "用法: juanzi-cli make-doc --db LOCATION --paper NAME [--answers] [--out FILE]");
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("paper"))) {
        printError(parser.errorText().isEmpty() ? usage
                                                : parser.errorText() + QLatin1Char('\n') + usage);
        return 2;
    }
    QString error;
    const auto db = openBank(parser.value(QStringLiteral("db")), &error);
    if (!db) {
        printError(error);
        return 1;
    }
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
    if (parser.isSet(QStringLiteral("out")))
        hooks.outputPath = QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath();
    QString written;
    hooks.openDocument = [&written](const QString& path) {
        written = path;
        return true;
    };
    const ReportMode mode =
        parser.isSet(QStringLiteral("answers")) ? ReportMode::Answers : ReportMode::Paper;
    const ReportResult result = MakeWordReport(*db, paper, mode, hooks);
    for (const QString& told : {result.lockTestError, result.message})
        if (!told.isEmpty())
            printError(told);
    if (result.outcome != ReportOutcome::Written)
        return 1;
    printOut(QStringLiteral("已生成 %1\n").arg(written));
    return 0;
}

} // namespace juanzi::cli
