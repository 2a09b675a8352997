// Composition on a bank of 100,000 questions (5 types x 20 courses x 1,000, difficulties and
// ten knowledge points spread evenly), in a temporary file and on a throwaway PostgreSQL
// server with the same content: our one-transaction draw beside the question-by-question
// draw that fetches the whole course per draw and commits every row on its own, and the
// draw by plan (difficulties, a knowledge point, two versions) beside our plain draw.
#include "benchbank.h"
#include "compose/blueprint.h"
#include "compose/paperstore.h"
#include "compose/randompaper.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace juanzi;

namespace {

constexpr int kCourses = 20;
constexpr int kPerCourse = 1000;
const QString kCourse = QStringLiteral("课程7");
const QString kName = QStringLiteral("基准试卷");

void fillBank(clsCurrentDb& db) {
    for (const QString& type : questionTypes())
        insertRows(db, type,
                   {QStringLiteral("题目"), QStringLiteral("难易度"), QStringLiteral("课程"),
                    QStringLiteral("知识点")},
                   kCourses * kPerCourse, [&](int row) {
                       const int i = row % kPerCourse;
                       return QVariantList{QStringLiteral("%1 第%2题").arg(type).arg(i),
                                           difficulties().at(i % 3),
                                           QStringLiteral("课程%1").arg(row / kPerCourse),
                                           QStringLiteral("知识点%1").arg(i / 3 % 10)};
                   });
}

// The bank every benchmark draws from, built at its first use; null, with the benchmark
// skipped, when the engine cannot serve one.
clsCurrentDb* bank(benchmark::State& state, BankEngine engine) {
    QString error;
    clsCurrentDb* db = benchBank(engine, QStringLiteral("compose"), fillBank, &error);
    if (!db)
        state.SkipWithError(qPrintable(error));
    return db;
}

RandomPaperRequest request(int perType, const QStringList& types) {
    RandomPaperRequest r{kName, kCourse, {}};
    for (const QString& type : types)
        r.quotas[type] = {perType, 2};
    return r;
}

// The draw as first described: per row a fresh count of the paper's rows; per draw every
// question of the course fetched in random order, the first one looked up in its table
// and in the paper, and thrown away when the paper holds it; each row its own statement,
// no transaction.
void literalCompose(clsCurrentDb& db, const RandomPaperRequest& r) {
    if (!db.LookupFirstValue(
               QStringLiteral("SELECT \"试卷名称\" FROM \"试卷\" WHERE \"试卷名称\" = ?"), {r.name})
             .isEmpty())
        return;
    for (const QString& type : supplyCheckOrder())
        if (db.CountRecords(type) < r.quotas.value(type).count)
            return;
    for (const QString& type : generationOrder()) {
        const TypeQuota quota = r.quotas.value(type);
        for (;;) {
            const int have =
                db.LookupFirstValue(
                      QStringLiteral("SELECT count(*) FROM \"试卷\" WHERE \"课程\" = ? "
                                     "AND \"试卷名称\" = ? AND \"题目类型\" = ?"),
                      {r.course, r.name, type})
                    .toInt();
            if (have >= quota.count)
                break;
            int candidate = 0;
            for (;;) {
                const QString first = db.LookupFirstValue(
                    QStringLiteral("SELECT \"ID\" FROM %1 WHERE \"课程\" = ? ORDER BY %2")
                        .arg(quotedName(type), db.engine().randomOrder()),
                    {r.course});
                candidate = toInt16(SafeToDouble(first)).value_or(0);
                if (db.LookupField(QStringLiteral("ID"), type, QStringLiteral("\"ID\" = ?"),
                                   {candidate})
                        .isEmpty())
                    continue;
                if (!db.LookupField(
                           QStringLiteral("试卷名称"), QStringLiteral("试卷"),
                           QStringLiteral("\"课程\" = ? AND \"题目类型\" = ? AND \"题目编号\" "
                                          "= ? AND \"试卷名称\" = ?"),
                           {r.course, type, candidate, r.name})
                         .isEmpty())
                    continue;
                break;
            }
            addPaperRow(db, r.name, type, candidate, quota.score, r.course);
        }
    }
}

// A plan of 20 questions of each type split 7:7:6 by difficulty, 10 of them of one
// knowledge point, in that many versions kept apart.
BlueprintRequest blueprint(int versions, const QString& course = kCourse,
                           const QStringList& types = questionTypes()) {
    BlueprintRequest r;
    r.name = kName;
    r.course = course;
    for (const QString& type : types)
        r.types[type] = {20,
                         2,
                         {{QStringLiteral("容易"), 7},
                          {QStringLiteral("一般"), 7},
                          {QStringLiteral("困难"), 6}}};
    r.points = {{QStringLiteral("知识点3"), 10}};
    r.versions = versions;
    return r;
}

// Composes, then removes what was composed (untimed); `rows` counts the rows of a run.
template <typename Request, typename Compose>
void run(benchmark::State& state, BankEngine engine, const Request& r, Compose compose,
         int versions = 1) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    int rows = 0;
    for (auto _ : state) {
        compose(*db, r);
        state.PauseTiming();
        rows = 0;
        for (const QString& name : versionNames(kName, versions))
            rows += deletePaper(*db, name);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void ours(clsCurrentDb& db, const RandomPaperRequest& r) {
    if (!composeRandomPaper(db, r))
        qFatal("compose failed");
}

void byPlan(clsCurrentDb& db, const BlueprintRequest& r) {
    const Result<ComposedPapers> result = composeBlueprintPapers(db, r);
    if (!result || result->sharedQuestions > 0)
        qFatal("compose failed: %s", qPrintable(result ? result->message : result.message()));
}

void BM_Paper100_Ours(benchmark::State& state, BankEngine engine) {
    run(state, engine, request(20, questionTypes()), ours);
}
void BM_Blueprint100(benchmark::State& state, BankEngine engine) {
    run(state, engine, blueprint(1), byPlan);
}
void BM_Blueprint100_TwoVersions(benchmark::State& state, BankEngine engine) {
    run(state, engine, blueprint(2), byPlan, 2);
}
void BM_Paper100_Literal(benchmark::State& state, BankEngine engine) {
    run(state, engine, request(20, questionTypes()), literalCompose);
}
void BM_WholeCourse_Ours(benchmark::State& state, BankEngine engine) {
    run(state, engine, request(int(state.range(0)), {kChoice}), ours);
    state.SetComplexityN(state.range(0));
}
void BM_WholeCourse_Literal(benchmark::State& state, BankEngine engine) {
    run(state, engine, request(int(state.range(0)), {kChoice}), literalCompose);
}

// The floor under every figure: one write transaction of one row, committed.
void BM_OneRowCommit(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    for (auto _ : state) {
        db->inWriteTransaction([&] { addPaperRow(*db, kName, QString(), QVariant(), QVariant()); });
        state.PauseTiming();
        deletePaper(*db, kName);
        state.ResumeTiming();
    }
}

// Opening the bank as the program does at start: connecting, then checking its tables.
void BM_OpenBank(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    for (auto _ : state) {
        if (const auto opened = clsCurrentDb::open(db->path()); !opened)
            qFatal("%s", qPrintable(opened.message()));
    }
}

// A large course: 选择题, 填空题 and 简答题 of one course, range(0) of each, difficulties
// and ten knowledge points spread evenly, in a bank of its own per size.
const QStringList kLargeTypes{kChoice, kFillIn, kShortAnswer};
const QString kLargeCourse = QStringLiteral("大课程");

clsCurrentDb* largeCourse(benchmark::State& state, BankEngine engine) {
    const int perType = int(state.range(0));
    QString error;
    clsCurrentDb* db = benchBank(
        engine, QStringLiteral("large_%1").arg(perType),
        [perType](clsCurrentDb& bank) {
            // Every question answered; the 选择题 with two options.
            for (const QString& type : kLargeTypes)
                insertRows(bank, type,
                           {QStringLiteral("题目"), QStringLiteral("难易度"),
                            QStringLiteral("课程"), QStringLiteral("知识点"),
                            type == kFillIn ? QStringLiteral("K1") : QStringLiteral("答案")},
                           perType, [&](int row) {
                               return QVariantList{QStringLiteral("%1 第%2题").arg(type).arg(row),
                                                   difficulties().at(row % 3), kLargeCourse,
                                                   QStringLiteral("知识点%1").arg(row / 3 % 10),
                                                   QStringLiteral("答案%1").arg(row)};
                           });
            for (const QString& option : {QStringLiteral("A"), QStringLiteral("B")})
                bank.ExeSql(QStringLiteral("UPDATE %1 SET %2 = ?")
                                .arg(quotedName(kChoice), quotedName(option)),
                            {QStringLiteral("选项") + option});
            // As a server's autovacuum leaves a table long filled: its statistics known.
            if (isServerLocation(bank.path()))
                bank.executeUnprepared(QStringLiteral("VACUUM ANALYZE"));
        },
        &error);
    if (!db)
        state.SkipWithError(qPrintable(error));
    return db;
}

// The floor of a composition on the large course: the SQL it cannot do without, by hand.
// Per type one draw of `perCell` questions per difficulty (none given: one draw of any),
// with `pointDraw` of them of the point; the rows then written in one statement and
// committed.
void floorCompose(clsCurrentDb& db, const QStringList& cellDifficulties, int perCell,
                  int pointDraw) {
    const Engine& engine = db.engine();
    QVariantList rows;
    for (const QString& type : kLargeTypes) {
        QStringList conditions;
        QVector<QVariantList> params;
        for (const QString& difficulty : cellDifficulties) {
            conditions << QStringLiteral(" AND \"难易度\" = ?");
            params << QVariantList{kLargeCourse, difficulty, perCell};
        }
        if (cellDifficulties.isEmpty()) {
            conditions << QString();
            params << QVariantList{kLargeCourse, perCell};
        }
        if (pointDraw > 0) {
            conditions << QStringLiteral(" AND \"知识点\" = ?");
            params << QVariantList{kLargeCourse, QStringLiteral("知识点3"), pointDraw};
        }
        for (qsizetype i = 0; i < conditions.size(); ++i) {
            const Recordset rs = db.OpenRecordset(
                QStringLiteral("SELECT \"ID\" FROM %1 WHERE %2%3 ORDER BY %4 LIMIT ?")
                    .arg(quotedName(type), engine.sameName(QStringLiteral("课程")), conditions[i],
                         engine.randomOrder()),
                params[i]);
            for (int row = 0; row < rs.RecordCount(); ++row)
                rows << kName << type << rs.value(row, 0) << 2 << kLargeCourse;
        }
    }
    const qsizetype n = rows.size() / 5;
    db.inWriteTransaction([&] {
        db.ExeSql(QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", "
                                 "\"题目分值\", \"课程\") VALUES %1")
                      .arg(QStringList(n, QStringLiteral("(?, ?, ?, ?, ?)")).join(',')),
                  rows);
    });
}

// Ours beside the floor on the large course, timed in turn within each iteration; x_floor
// is ours over the floor.
void againstFloor(benchmark::State& state, BankEngine engine,
                  const std::function<void(clsCurrentDb&)>& compose,
                  const std::function<void(clsCurrentDb&)>& floor) {
    clsCurrentDb* db = largeCourse(state, engine);
    if (!db)
        return;
    double ours = 0;
    double least = 0;
    const auto timed = [&](const std::function<void(clsCurrentDb&)>& work) {
        QElapsedTimer clock;
        clock.start();
        work(*db);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        deletePaper(*db, kName);
        return ms;
    };
    for (auto _ : state) {
        ours += timed(compose);
        state.PauseTiming();
        least += timed(floor);
        state.ResumeTiming();
    }
    state.counters["x_floor"] = ours / least;
}

void BM_LargeCourse_Blueprint(benchmark::State& state, BankEngine engine) {
    againstFloor(
        state, engine,
        [](clsCurrentDb& db) { byPlan(db, blueprint(1, kLargeCourse, kLargeTypes)); },
        [](clsCurrentDb& db) { floorCompose(db, difficulties(), 7, 10); });
}

void BM_LargeCourse_Random(benchmark::State& state, BankEngine engine) {
    RandomPaperRequest r{kName, kLargeCourse, {}};
    for (const QString& type : kLargeTypes)
        r.quotas[type] = {20, 2};
    againstFloor(
        state, engine, [r](clsCurrentDb& db) { ours(db, r); },
        [](clsCurrentDb& db) { floorCompose(db, {}, 20, 0); });
}

void fiveRuns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
}

void largeCourses(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Arg(20000)
        ->Arg(200000)
        ->Iterations(10)
        ->Repetitions(5)
        ->ReportAggregatesOnly();
}

void registerBenchmarks() {
    onBothEngines("BM_LargeCourse_Blueprint", BM_LargeCourse_Blueprint, largeCourses);
    onBothEngines("BM_LargeCourse_Random", BM_LargeCourse_Random, largeCourses);
    onBothEngines("BM_OpenBank", BM_OpenBank, fiveRuns);
    onBothEngines("BM_OneRowCommit", BM_OneRowCommit, fiveRuns);
    onBothEngines("BM_Paper100_Ours", BM_Paper100_Ours, fiveRuns);
    onBothEngines("BM_Blueprint100", BM_Blueprint100, fiveRuns);
    onBothEngines("BM_Blueprint100_TwoVersions", BM_Blueprint100_TwoVersions, fiveRuns);
    onBothEngines(
        "BM_Paper100_Literal", BM_Paper100_Literal, [](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();
        });
    onBothEngines(
        "BM_WholeCourse_Ours", BM_WholeCourse_Ours, [](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Complexity();
        });
    onBothEngines("BM_WholeCourse_Literal", BM_WholeCourse_Literal,
                  [](benchmark::internal::Benchmark* b) {
                      b->Unit(benchmark::kMillisecond)->Arg(250)->Arg(1000)->Iterations(1);
                  });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeBenchBanks();
    return 0;
}
