#include "commands.h"

#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "report/wordreport.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace juanzi::cli {

int RunMakeDoc(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("paper"), QString(), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("answers"), QString()});
    parser.addOption({QStringLiteral("out"), QString(), QStringLiteral("FILE")});
    const QString usage =
        QStringLiteral("用法: juanzi-cli make-doc --db PATH --paper NAME [--answers] [--out FILE]");
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("paper"))) {
        PrintError(parser.errorText().isEmpty() ? usage
                                                : parser.errorText() + QLatin1Char('\n') + usage);
        return 2;
    }
    QString error;
    const auto db = clsCurrentDb::open(parser.value(QStringLiteral("db")), &error);
    if (!db) {
        PrintError(error);
        return 1;
    }
    const QString paper = parser.value(QStringLiteral("paper"));
    try {
        if (!PaperExists(*db, paper)) {
            PrintError(QStringLiteral("没有名为 \"%1\" 的试卷").arg(Printable(paper)));
            return 1;
        }
    } catch (const DbError& e) {
        PrintError(e.text());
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
    const QVariant answerMode =
        parser.isSet(QStringLiteral("answers")) ? QVariant(1) : QVariant(QString());
    if (MakeWordReport(*db, paper, answerMode, hooks) != ReportOutcome::Written)
        return 1;
    PrintOut(QStringLiteral("已生成 %1\n").arg(written));
    return 0;
}

} // namespace juanzi::cli
