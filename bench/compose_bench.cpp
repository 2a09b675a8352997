// Composition on a bank of 100,000 questions (5 types x 20 courses x 1,000), in a
// temporary file: our one-transaction draw beside the question-by-question draw that
// fetches the whole course per draw and commits every row on its own.
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "compose/randompaper.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/engine.h"
#include "core/questiontypes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace juanzi;

namespace {

constexpr int kCourses = 20;
constexpr int kPerCourse = 1000;
const QString kCourse = QStringLiteral("课程7");
const QString kName = QStringLiteral("基准试卷");

// The bank every benchmark draws from; owned by main(), so that the connection closes
// before Qt's connection registry and the temporary folder go.
const clsCurrentDb* theBank = nullptr;

const clsCurrentDb& bank() {
    return *theBank;
}

std::unique_ptr<clsCurrentDb> createBank(const QString& path) {
    QString error;
    std::unique_ptr<clsCurrentDb> db = createDatabaseFile(path, &error);
    if (!db)
        qFatal("%s", qPrintable(error));
    db->inWriteTransaction([&] {
        for (const QString& type : questionTypes())
            for (int c = 0; c < kCourses; ++c)
                for (int i = 0; i < kPerCourse; ++i)
                    addQuestion(
                        *db, type,
                        {{QStringLiteral("题目"), QStringLiteral("%1 第%2题").arg(type).arg(i)},
                         {QStringLiteral("难易度"), difficulties().at(i % 3)},
                         {QStringLiteral("课程"), QStringLiteral("课程%1").arg(c)}});
    });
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
void literalCompose(const clsCurrentDb& db, const RandomPaperRequest& r) {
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

template <typename Compose>
void run(benchmark::State& state, const RandomPaperRequest& r, Compose compose) {
    const clsCurrentDb& db = bank();
    int rows = 0;
    for (auto _ : state) {
        compose(db, r);
        state.PauseTiming();
        rows = deletePaper(db, kName);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void ours(const clsCurrentDb& db, const RandomPaperRequest& r) {
    if (composeRandomPaper(db, r).outcome != ComposeOutcome::Composed)
        qFatal("compose failed");
}

void BM_Paper100_Ours(benchmark::State& state) {
    run(state, request(20, questionTypes()), ours);
}
void BM_Paper100_Literal(benchmark::State& state) {
    run(state, request(20, questionTypes()), literalCompose);
}
void BM_WholeCourse_Ours(benchmark::State& state) {
    run(state, request(int(state.range(0)), {kChoice}), ours);
    state.SetComplexityN(state.range(0));
}
void BM_WholeCourse_Literal(benchmark::State& state) {
    run(state, request(int(state.range(0)), {kChoice}), literalCompose);
}

// The floor under every figure on a disk: one write transaction of one row, committed.
void BM_OneRowCommit(benchmark::State& state) {
    const clsCurrentDb& db = bank();
    for (auto _ : state) {
        db.inWriteTransaction([&] { addPaperRow(db, kName, QString(), QVariant(), QVariant()); });
        state.PauseTiming();
        deletePaper(db, kName);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OneRowCommit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Paper100_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Paper100_Literal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(BM_WholeCourse_Ours)
    ->Unit(benchmark::kMillisecond)
    ->RangeMultiplier(2)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Complexity();
BENCHMARK(BM_WholeCourse_Literal)
    ->Unit(benchmark::kMillisecond)
    ->Arg(250)
    ->Arg(1000)
    ->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir dir;
    const std::unique_ptr<clsCurrentDb> db = createBank(dir.filePath(QStringLiteral("Data.mdb")));
    theBank = db.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
