#include "commands.h"
#include "terminal.h"

#include "analysis/analysisreport.h"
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
    "                         [--class 班级[,班级…]]...");

// The classes asked for: each --class value, split at commas.
QStringList classesAsked(const QCommandLineParser& parser) {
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
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("exam")) ||
        !parser.isSet(QStringLiteral("out"))) {
        printError(optionError(parser).isEmpty()
                       ? kUsage
                       : optionError(parser) + QLatin1Char('\n') + kUsage);
        return 2;
    }
    for (const char* option : {"out", "xlsx"})
        if (parser.isSet(QLatin1String(option)) && parser.value(QLatin1String(option)).isEmpty()) {
            printError(QStringLiteral("--%1 的文件名是空的:请写上要生成的文件\n")
                           .arg(QLatin1String(option)) +
                       kUsage);
            return 2;
        }
    auto opened = openBank(parser.value(QStringLiteral("db")));
    if (!opened) {
        printError(opened.message());
        return 1;
    }
    const auto db = std::move(*opened);
    Result<AnalysisReport> report =
        analyseExam(*db, parser.value(QStringLiteral("exam")), classesAsked(parser));
    if (!report) {
        printError(report.message());
        return 1;
    }
    report->school = readPaperLayout().school;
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
    if (parser.isSet(QStringLiteral("xlsx")) &&
        !save(QFileInfo(parser.value(QStringLiteral("xlsx"))).absoluteFilePath(),
              analysisXlsx(*report)))
        return 1;
    if (!save(QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath(),
              analysisDocx(*report)))
        return 1;
    const TotalStats& t = report->stats.whole.totals;
    printOut(QStringLiteral("实考 %1 人，缺考 %2 人，平均分 %3\n")
                 .arg(t.present)
                 .arg(t.absent)
                 .arg(figure(t.mean)));
    return 0;
}

} // namespace juanzi::cli
