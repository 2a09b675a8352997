#include "commands.h"
#include "terminal.h"

#include "compose/paperstore.h"
#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace juanzi::cli {

namespace {

std::unique_ptr<clsCurrentDb> openDatabase(const QCommandLineParser& parser) {
    const QString path = parser.value(QStringLiteral("db"));
    if (path.isEmpty()) {
        printError(QStringLiteral("请用 --db 指定数据库文件"));
        return nullptr;
    }
    QString error;
    auto db = openBank(path, &error);
    if (!db)
        printError(error);
    return db;
}

// "选择题=10x2" into the request; the refusal message, or empty text.
QString readTypeOption(const QString& option, RandomPaperRequest* request) {
    static const QRegularExpression form(QStringLiteral("^(.+)=([^x×]*)[x×](.*)$"));
    const QRegularExpressionMatch m = form.match(option);
    if (!m.hasMatch())
        return QStringLiteral("--type %1 的格式应为 题型=题数x分值,例如 选择题=10x2").arg(option);
    const QString type = m.captured(1);
    if (!isQuestionType(type))
        return QStringLiteral("未知的题型: %1 (可用: %2)")
            .arg(type, questionTypes().join(QStringLiteral("、")));
    if (request->quotas.contains(type))
        return QStringLiteral("题型 %1 给出了两次").arg(type);
    TypeQuota quota;
    const QString refusal = readTypeQuota(type, m.captured(2), m.captured(3), &quota);
    if (refusal.isEmpty())
        request->quotas.insert(type, quota);
    return refusal;
}

} // namespace

int runCompose(const QStringList& args) {
    QCommandLineParser parser;
    for (const char* name : {"db", "name", "course"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("VALUE")});
    parser.addOption({QStringLiteral("type"), QString(), QStringLiteral("TYPE=COUNTxSCORE")});
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        printError(
            parser.errorText().isEmpty()
                ? QStringLiteral("用法: juanzi-cli compose --db LOCATION --name NAME --course "
                                 "COURSE --type 题型=题数x分值 ...")
                : parser.errorText());
        return 2;
    }
    RandomPaperRequest request{
        parser.value(QStringLiteral("name")), parser.value(QStringLiteral("course")), {}};
    if (request.name.isEmpty() || request.course.isEmpty()) {
        printError(QStringLiteral("试卷名称 (--name) 和课程 (--course) 都不能为空"));
        return 2;
    }
    for (const QString& option : parser.values(QStringLiteral("type"))) {
        const QString refusal = readTypeOption(option, &request);
        if (!refusal.isEmpty()) {
            printError(refusal);
            return 2;
        }
    }
    const auto db = openDatabase(parser);
    if (!db)
        return 1;
    const ComposeResult result = composeRandomPaper(*db, request);
    if (result.outcome != ComposeOutcome::Composed) {
        printError(result.message);
        return 1;
    }
    printOut(result.message + QStringLiteral(" (%1 题)\n").arg(result.rowsWritten));
    return 0;
}

int runPapers(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("LOCATION")});
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        printError(parser.errorText().isEmpty()
                       ? QStringLiteral("用法: juanzi-cli papers --db LOCATION")
                       : parser.errorText());
        return 2;
    }
    const auto db = openDatabase(parser);
    if (!db)
        return 1;
    try {
        QString text = QStringLiteral("试卷名称\t") + questionTypes().join(QLatin1Char('\t')) +
                       QStringLiteral("\t总分\t创建时间\t版本\n");
        for (const PaperSummary& paper : listPapers(*db)) {
            text += printable(paper.name);
            for (const QString& type : questionTypes())
                text += QLatin1Char('\t') + QString::number(paper.counts.value(type));
            text += QLatin1Char('\t') + QString::number(paper.totalScore) + QLatin1Char('\t') +
                    paper.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                    QLatin1Char('\t') + printable(paper.version) + QLatin1Char('\n');
        }
        printOut(text);
    } catch (const DbError& e) {
        printError(e.text());
        return 1;
    }
    return 0;
}

} // namespace juanzi::cli
