#include "commands.h"
#include "terminal.h"

#include "analysis/scoresheet.h"
#include "core/currentdb.h"
#include "core/savefile.h"
#include "exchange/sheetfile.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace juanzi::cli {

int runScores(const QStringList& args) {
    const QString usage =
        QStringLiteral("用法: juanzi-cli scores import --db LOCATION --exam NAME FILE\n"
                       "      juanzi-cli scores export --db LOCATION --exam NAME FILE");
    const QString action = args.value(1);
    // The parser takes the action's place as the program's name.
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("LOCATION")});
    parser.addOption({QStringLiteral("exam"), QString(), QStringLiteral("NAME")});
    if ((action != QLatin1String("import") && action != QLatin1String("export")) ||
        !parser.parse(args.mid(1)) || parser.positionalArguments().size() != 1 ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("exam"))) {
        printError(optionError(parser).isEmpty() ? usage
                                                 : optionError(parser) + QLatin1Char('\n') + usage);
        return 2;
    }
    const QString file = parser.positionalArguments().at(0);
    const auto bank = openBankOrSay(parser.value(QStringLiteral("db")));
    if (!bank)
        return 1;
    clsCurrentDb& db = *bank;
    const QString exam = parser.value(QStringLiteral("exam"));
    if (action == QLatin1String("export")) {
        const bool csv = file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
        const Result<QByteArray> bytes = exportScores(db, exam, csv);
        if (!bytes) {
            printError(bytes.message());
            return 1;
        }
        if (const Status saved = saveFileWhole(file, *bytes); !saved) {
            printError(QStringLiteral("无法写入 %1:%2").arg(file, saved.message()));
            return 1;
        }
        printOut(QStringLiteral("已导出 %1\n").arg(QFileInfo(file).absoluteFilePath()));
        return 0;
    }
    const Result<Sheet> sheet = readSheetFile(file);
    if (!sheet) {
        printError(sheet.message());
        return 1;
    }
    const Result<ScoresImport> done = importScores(db, exam, *sheet, QStringLiteral("juanzi-cli"));
    if (!done) {
        printError(done.message());
        return 1;
    }
    for (const QString& problem : done->problems)
        printError(problem);
    printOut(QStringLiteral("已导入 %1 名学生的 %2 个成绩\n").arg(done->students).arg(done->cells));
    return done->problems.isEmpty() ? 0 : 1;
}

} // namespace juanzi::cli
