/*
 * Composes exam papers from the command line and lists the papers a bank holds. A paper is
 * described either by counts per question type, with optional splits and limits, or by a 双向细目表
 * read from a sheet file; runCompose sends the second kind to composeToPlan. Each way fills a
 * request, opens the bank, and gives both to a composer that picks the questions. The small option
 * readers return a refusal text, empty on success, which their caller prints. Exit status 2 means
 * the request was refused as wrong, 1 that it could not be carried out.
 */
#include "commands.h"
#include "terminal.h"

#include "analysis/measured.h"
#include "compose/blueprint.h"
#include "compose/paperstore.h"
#include "compose/twowayplan.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "exchange/planfile.h"
#include "exchange/sheetfile.h"
#include "report/paperlayout.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace juanzi::cli {

namespace {

// A null pointer means the reason has already been printed, so callers just return 1. A missing
// --db ends up here too, since value() is then empty.
std::unique_ptr<clsCurrentDb> openDatabase(const QCommandLineParser& parser) {
    const QString path = parser.value(QStringLiteral("db"));
    if (path.isEmpty()) {
        printError(QStringLiteral("请用 --db 指定数据库文件"));
        return nullptr;
    }
    auto db = openBank(path);
    if (!db) {
        printError(db.message());
        return nullptr;
    }
    return std::move(*db);
}

// "选择题=10x2" into the request; the refusal message, or empty text.
QString readTypeOption(const QString& option, BlueprintRequest* request) {
    // Splits the text without judging the numbers: "选择题=10x2" gives 选择题, 10 and 2, and × works
    // like x. Count and score may even be empty here, as in "选择题=x2"; readTypeQuota decides
    // whether they are acceptable.
    static const QRegularExpression form(QStringLiteral("^(.+)=([^x×]*)[x×](.*)$"));
    const QRegularExpressionMatch m = form.match(option);
    if (!m.hasMatch())
        return QStringLiteral("--type %1 的格式应为 题型=题数x分值,例如 选择题=10x2").arg(option);
    const QString type = m.captured(1);
    if (!isQuestionType(type))
        return QStringLiteral("未知的题型: %1 (可用: %2)")
            .arg(type, questionTypes().join(QStringLiteral("、")));
    // Inserting a type a second time would silently replace its first quota, so a repeat is
    // refused.
    if (request->types.contains(type))
        return QStringLiteral("题型 %1 给出了两次").arg(type);
    const auto quota = readTypeQuota(type, m.captured(2), m.captured(3));
    // The split by difficulty starts empty; readMixOption takes a filled one as a sign that --mix
    // was already given for the type.
    if (quota)
        request->types.insert(type, {quota->count, quota->score, {}});
    return quota.message();
}

// "选择题=容易:6,一般:3,困难:1" into the split of a type given by --type; the refusal
// message, or empty text.
QString readMixOption(const QString& option, BlueprintRequest* request) {
    const QString usage =
        QStringLiteral("--mix %1 的格式应为 题型=难易度:题数,...,例如 选择题=容易:6,一般:3,困难:1")
            .arg(option);
    // Cut at the first "=": "选择题=容易:6,一般:3" gives 选择题 and "容易:6,一般:3". Without "=" the second part
    // is empty and the usage is returned.
    const QString type = option.section(QLatin1Char('='), 0, 0);
    const QString cells = option.section(QLatin1Char('='), 1);
    if (type.isEmpty() || cells.isEmpty())
        return usage;
    // Besides telling the user, this keeps the types[type] lookup below from creating a type that
    // has no count or score.
    if (!request->types.contains(type))
        return QStringLiteral("--mix %1 需要同时用 --type %1=题数x分值 给出该题型的题数和分值")
            .arg(type);
    // A reference, so the cells go straight into the request. A refusal halfway leaves some of
    // them there, which does no harm because the caller gives the whole request up.
    QMap<QString, int>& split = request->types[type].byDifficulty;
    if (!split.isEmpty())
        return QStringLiteral("题型 %1 的 --mix 给出了两次").arg(type);
    // Empty cells are kept by split and refused for having no colon, so a trailing comma as in
    // "容易:6," brings the usage text.
    for (const QString& cell : cells.split(QLatin1Char(','))) {
        const QString difficulty = cell.section(QLatin1Char(':'), 0, 0);
        const auto count = parseQuotaNumber(cell.section(QLatin1Char(':'), 1));
        if (!cell.contains(QLatin1Char(':')) || !count)
            return usage;
        if (!blueprintDifficulties().contains(difficulty))
            return QStringLiteral("未知的难易度: %1 (可用: %2)")
                .arg(difficulty, blueprintDifficulties().join(QStringLiteral("、")));
        if (split.contains(difficulty))
            return QStringLiteral("--mix %1 中难易度 %2 给出了两次").arg(type, difficulty);
        split.insert(difficulty, *count);
    }
    return {};
}

// "函数=3" into the request; the refusal message, or empty text.
QString readPointOption(const QString& option, BlueprintRequest* request) {
    // Cut at the last "=", so a point's name may contain one: "y=kx=3" asks for at least 3
    // questions on "y=kx". A text without "=" is refused below.
    const QString point = option.section(QLatin1Char('='), 0, -2).trimmed();
    const auto atLeast = parseQuotaNumber(option.section(QLatin1Char('='), -1));
    if (!option.contains(QLatin1Char('=')) || point.isEmpty() || !atLeast)
        return QStringLiteral("--point %1 的格式应为 知识点=最低题数,例如 函数=3").arg(option);
    request->points.push_back({point, *atLeast});
    return {};
}

// A whole number from `least` to `most` given to the option, else nullopt.
std::optional<int> wholeNumberOption(const QCommandLineParser& parser, const QString& name,
                                     int least, int most) {
    // toInt takes whole numbers only, so "2.5" is refused like a number out of range; both limits
    // are themselves allowed. The message is printed here, and callers only have to stop on
    // nullopt.
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < least || value > most) {
        printError(QStringLiteral("--%1 应为 %2 到 %3 之间的整数").arg(name).arg(least).arg(most));
        return std::nullopt;
    }
    return value;
}

// Reads every option into the request; false (the reason printed) when one is malformed.
bool readComposeOptions(const QCommandLineParser& parser, BlueprintRequest* request) {
    request->name = parser.value(QStringLiteral("name"));
    request->course = parser.value(QStringLiteral("course"));
    request->createdBy = parser.value(QStringLiteral("creator"));
    // value() is empty for an option that was not given, so this covers missing and empty alike.
    if (request->name.isEmpty() || request->course.isEmpty()) {
        printError(QStringLiteral("试卷名称 (--name) 和课程 (--course) 都不能为空"));
        return false;
    }
    // The order of this table matters: --type is read before --mix, which looks up the type's
    // quota. The user may therefore write the options in any order. Repeats of one option are read
    // in the order given, and the first refusal ends the reading.
    const QVector<QPair<QString, QString (*)(const QString&, BlueprintRequest*)>> readers{
        {QStringLiteral("type"), readTypeOption},
        {QStringLiteral("mix"), readMixOption},
        {QStringLiteral("point"), readPointOption}};
    for (const auto& [name, read] : readers)
        for (const QString& option : parser.values(name)) {
            const QString refusal = read(option, request);
            if (!refusal.isEmpty()) {
                printError(refusal);
                return false;
            }
        }
    // The sum is 0 when no --type was given, and also when every type given has a count of 0.
    int questions = 0;
    for (const auto& quota : std::as_const(request->types))
        questions += quota.count;
    if (questions == 0) {
        printError(QStringLiteral("试卷中没有试题:请用 --type 题型=题数x分值 给出至少一种题型的"
                                  "题数,例如 --type 选择题=10x2"));
        return false;
    }
    request->exclusion.papers = parser.values(QStringLiteral("exclude-paper"));
    // Without the option the request keeps its default; 0 is an accepted value.
    if (parser.isSet(QStringLiteral("exclude-days"))) {
        const auto days = wholeNumberOption(parser, QStringLiteral("exclude-days"), 0, 36500);
        if (!days)
            return false;
        request->exclusion.days = *days;
    }
    if (parser.isSet(QStringLiteral("versions"))) {
        // Only 2, 3 or 4 can be asked for; leaving the option out keeps the request's default.
        const auto versions = wholeNumberOption(parser, QStringLiteral("versions"), 2, 4);
        if (!versions)
            return false;
        request->versions = *versions;
    }
    // Without this flag the composer can refuse with NeedsSharing, and runCompose then tells the
    // user about the option.
    request->allowShared = parser.isSet(QStringLiteral("allow-shared"));
    // As the windows do, the rule the 试卷版式 dialog chose, unless the command names one.
    request->multiChoiceScoring = readPaperLayout().multiChoiceScoring;
    // The head parts come from the saved layout too, but --multi-scoring below replaces only the
    // scoring rule.
    request->headParts = readPaperLayout().head.stored();
    if (parser.isSet(QStringLiteral("multi-scoring"))) {
        const QString name = parser.value(QStringLiteral("multi-scoring"));
        // An unknown name is refused, not replaced by the layout's rule, so a typing error cannot
        // change how the paper is scored unnoticed.
        const auto rule = multiChoiceScoringNamed(name);
        if (!rule) {
            printError(
                QStringLiteral("--multi-scoring 的值 \"%1\" 无效:可用 全对 (全部选对才得分)、"
                               "部分:分数 (部分选对得该分数,例如 部分:2)、按个数 "
                               "(按选对的个数得分)")
                    .arg(printable(name)));
            return false;
        }
        request->multiChoiceScoring = *rule;
    }
    return true;
}

// compose --plan: the paper composed to the 双向细目表 of the sheet; the exit status.
int composeToPlan(const QCommandLineParser& parser) {
    // Checks the options, then reads the sheet and turns it into cells, and opens the bank last,
    // so a bad plan is reported without touching the bank.
    PlannedRequest request;
    request.name = parser.value(QStringLiteral("name"));
    request.course = parser.value(QStringLiteral("course"));
    request.createdBy = parser.value(QStringLiteral("creator"));
    if (request.name.isEmpty() || request.course.isEmpty()) {
        printError(QStringLiteral("试卷名称 (--name) 和课程 (--course) 都不能为空"));
        return 2;
    }
    // These options would compete with the plan, so they are refused instead of being ignored, and
    // the message names the first one found.
    for (const char* other : {"type", "mix", "point", "exclude-paper", "exclude-days"})
        if (parser.isSet(QString::fromLatin1(other))) {
            printError(QStringLiteral("--plan 与 --%1 不能同时使用:细目表已给出每一格的题型、"
                                      "题数和分值")
                           .arg(QString::fromLatin1(other)));
            return 2;
        }
    if (parser.isSet(QStringLiteral("versions"))) {
        const auto versions = wholeNumberOption(parser, QStringLiteral("versions"), 2, 4);
        if (!versions)
            return 2;
        request.versions = *versions;
    }
    // A file that cannot be read returns 1, like other failures of the work. A sheet that was read
    // but is no valid plan returns 2 below, because what the user supplied has to change.
    const Result<Sheet> sheet = readSheetFile(parser.value(QStringLiteral("plan")));
    if (!sheet) {
        printError(sheet.message());
        return 1;
    }
    const Result<QVector<PlanCell>> cells = planOfSheet(*sheet);
    if (!cells) {
        printError(QStringLiteral("细目表 %1: %2")
                       .arg(parser.value(QStringLiteral("plan")), cells.message()));
        return 2;
    }
    request.cells = *cells;
    const auto db = openDatabase(parser);
    if (!db)
        return 1;
    const Result<ComposedPapers> result = composePlannedPapers(*db, request);
    if (!result) {
        printError(result.message());
        // The composer can also find the request itself invalid; that counts as a wrong command
        // line, with status 2. Its other refusals return 1.
        return result.failure().is(ComposeRefusal::Invalid) ? 2 : 1;
    }
    QString text = result->message + QStringLiteral(" (%1 题)\n").arg(result->rowsWritten);
    if (result->sharedQuestions > 0)
        text += QStringLiteral("各卷之间共用了 %1 道试题\n").arg(result->sharedQuestions);
    printOut(text);
    return 0;
}

} // namespace

namespace {

// The expected mean of each paper whose questions any exam measured, one line each.
QString expectedMeans(const clsCurrentDb& db, const QStringList& papers) {
    // Declared outside the try block so that lines finished before a database error are still
    // returned.
    QString text;
    try {
        for (const QString& paper : papers) {
            const ExpectedMean e = expectedMean(db, paper);
            // A paper without a single measured question gets no line, as its mean would rest on
            // stated difficulty alone. The mean is shown with one decimal: 74.26 becomes 74.3.
            if (e.measured > 0)
                text += QStringLiteral("%1 预计平均分 %2 (%3 题按实测难度,其余按难易度估计)\n")
                            .arg(printable(paper))
                            .arg(e.mean, 0, 'f', 1)
                            .arg(e.measured);
        }
    } catch (const DbError&) {
        // The paper is written; the estimate is only a help.
    }
    return text;
}

} // namespace

int runCompose(const QStringList& args) {
    QCommandLineParser parser;
    for (const char* name :
         {"db", "name", "course", "creator", "exclude-days", "versions", "multi-scoring", "plan"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("VALUE")});
    parser.addOption({QStringLiteral("type"), QString(), QStringLiteral("TYPE=COUNTxSCORE")});
    parser.addOption({QStringLiteral("mix"), QString(), QStringLiteral("TYPE=DIFFICULTY:COUNT")});
    parser.addOption({QStringLiteral("point"), QString(), QStringLiteral("POINT=COUNT")});
    parser.addOption({QStringLiteral("exclude-paper"), QString(), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("allow-shared"), QString()});
    parser.addOption({QStringLiteral("target-mean"), QString(), QStringLiteral("MEAN")});
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        printError(
            optionError(parser).isEmpty()
                ? QStringLiteral("用法: juanzi-cli compose --db LOCATION --name NAME --course "
                                 "COURSE --type 题型=题数x分值 ...")
                : optionError(parser));
        return 2;
    }
    // Has to come before readComposeOptions, which refuses a request without --type, while a plan
    // brings its own types and counts.
    if (parser.isSet(QStringLiteral("plan")))
        return composeToPlan(parser);
    BlueprintRequest request;
    if (!readComposeOptions(parser, &request))
        return 2;
    const auto db = openDatabase(parser);
    if (!db)
        return 1;
    // Aiming at an expected mean, by the questions' measured (or stated) difficulty.
    if (parser.isSet(QStringLiteral("target-mean"))) {
        // Read after the bank is opened and apart from the other options, because a target also
        // needs the measured shares from the bank. 0 is accepted; a negative number or a word is
        // refused with 2.
        bool ok = false;
        const double mean = parser.value(QStringLiteral("target-mean")).toDouble(&ok);
        if (!ok || mean < 0) {
            printError(QStringLiteral("--target-mean 的值 \"%1\" 无效:请写预计平均分,例如 75")
                           .arg(printable(parser.value(QStringLiteral("target-mean")))));
            return 2;
        }
        // The target and the shares are set together: the target says what mean to aim at, the
        // shares what each question is expected to yield. Without the option neither is set here.
        request.targetMean = mean;
        request.expectedShare = measuredShares(*db);
    }
    const Result<ComposedPapers> result = composeBlueprintPapers(*db, request);
    if (!result) {
        const Failure& failure = result.failure();
        // This refusal is handled apart because the user can get past it: the same command with
        // --allow-shared lets the versions use the same questions. It returns 1, as the request
        // itself was well formed.
        if (failure.is(ComposeRefusal::NeedsSharing)) {
            printError(failure.message + QStringLiteral("\n要让各卷共用这些试题,请加上 "
                                                        "--allow-shared 再运行一次。"));
            return 1;
        }
        printError(failure.message);
        return failure.is(ComposeRefusal::Invalid) ? 2 : 1;
    }
    QString text = result->message + QStringLiteral(" (%1 题)\n").arg(result->rowsWritten);
    if (result->sharedQuestions > 0)
        text += QStringLiteral("各卷之间共用了 %1 道试题\n").arg(result->sharedQuestions);
    // Added after the papers are composed, with up to one line for each paper made, so several
    // versions can be compared.
    text += expectedMeans(*db, result->papers);
    printOut(text);
    return 0;
}

// Prints one tab-separated line per paper under a header line, so the output can be read by
// another program or pasted into a sheet.
int runPapers(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QString(), QStringLiteral("LOCATION")});
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        printError(optionError(parser).isEmpty()
                       ? QStringLiteral("用法: juanzi-cli papers --db LOCATION")
                       : optionError(parser));
        return 2;
    }
    const auto db = openDatabase(parser);
    if (!db)
        return 1;
    try {
        // Header and rows both take their type columns from questionTypes(), which keeps them
        // aligned; a type the paper has no count for shows 0. The table is built whole before it
        // is printed, so a database error on the way leaves no partial table in the output.
        QString text = QStringLiteral("试卷名称\t") + questionTypes().join(QLatin1Char('\t')) +
                       QStringLiteral("\t总分\t创建时间\t版本\n");
        for (const PaperSummary& paper : listPapers(*db)) {
            // A tab or line break inside a name would shift the columns or split the row;
            // printable writes them as escapes.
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
