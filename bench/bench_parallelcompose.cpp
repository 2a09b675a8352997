// Sixteen large compositions at once: sixteen juanzi-cli compose runs started together on
// one bank of 100,000 questions (5 types x 20,000, one course), each drawing 8,000 questions
// of every type (40,000 paper rows), in a temporary file and on a throwaway PostgreSQL server.
// Our own runs take turns for the bank: every run must write its paper. Reported: the wall
// time from the first start to the last end, and the runs that wrote their paper.
#include "benchbank.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace juanzi;

namespace {

constexpr int kRuns = 16;
constexpr int kPerType = 20000;
constexpr int kDrawn = 8000;
const QString kCourse = QStringLiteral("数学");

void fillBank(clsCurrentDb& db) {
    for (const QString& type : questionTypes())
        insertRows(db, type,
                   {QStringLiteral("题目"), QStringLiteral("难易度"), QStringLiteral("课程")},
                   kPerType, [&](int row) {
                       return QVariantList{QStringLiteral("%1 第%2题").arg(type).arg(row),
                                           difficulties().at(row % 3), kCourse};
                   });
}

void BM_SixteenComposesAtOnce(benchmark::State& state, BankEngine engine) {
    QString error;
    clsCurrentDb* db = benchBank(engine, QStringLiteral("parallel"), fillBank, &error);
    if (!db) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QStringList common{QStringLiteral("compose"), QStringLiteral("--db"), db->path(),
                       QStringLiteral("--course"), kCourse};
    for (const QString& type : questionTypes())
        common << QStringLiteral("--type") << QStringLiteral("%1=%2x1").arg(type).arg(kDrawn);
    // JUANZI_CLI names another build's juanzi-cli, to compare.
    const QString program = qEnvironmentVariable("JUANZI_CLI", QStringLiteral(JUANZI_CLI));
    static int round = 0; // each repetition writes papers of new names
    int written = 0;
    int refused = 0;
    for (auto _ : state) {
        ++round;
        std::vector<std::unique_ptr<QProcess>> runs;
        runs.reserve(kRuns);
        for (int i = 0; i < kRuns; ++i) {
            auto run = std::make_unique<QProcess>();
            run->start(program,
                       common + QStringList{QStringLiteral("--name"),
                                            QStringLiteral("试卷%1-%2").arg(round).arg(i)});
            runs.push_back(std::move(run));
        }
        for (auto& run : runs) {
            run->waitForFinished(-1);
            (run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0 ? written
                                                                               : refused)++;
        }
    }
    state.counters["written"] = written;
    state.counters["refused"] = refused;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    onBothEngines("BM_SixteenComposesAtOnce", BM_SixteenComposesAtOnce,
                  [](benchmark::internal::Benchmark* b) {
                      b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
                  });
    benchmark::RunSpecifiedBenchmarks();
    closeBenchBanks();
    benchmark::Shutdown();
    return 0;
}
