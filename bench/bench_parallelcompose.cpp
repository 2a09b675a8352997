// Large compositions at once: 1, 16 and 32 juanzi-cli compose runs started together on one
// bank of 20,000 questions of every type (one course), each drawing 8,000 questions of every
// type, in a temporary file and on a throwaway PostgreSQL server. Our own runs take turns
// for the bank's writes: every run must write its paper. Reported: the wall time from the
// first start to the last end, the runs that wrote their paper, and on the server the same
// SQL run by as many psql processes at once, as the floor.
#include "benchbank.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace juanzi;

namespace {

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

// Starts every command at once and waits for them all; returns how many succeeded.
int runAtOnce(const QString& program, const QVector<QStringList>& commands) {
    std::vector<std::unique_ptr<QProcess>> runs;
    runs.reserve(size_t(commands.size()));
    for (const QStringList& arguments : commands) {
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::ForwardedErrorChannel); // a refusal says why
        run->start(program, arguments);
        runs.push_back(std::move(run));
    }
    int succeeded = 0;
    for (auto& run : runs) {
        run->waitForFinished(-1);
        if (run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0)
            ++succeeded;
    }
    return succeeded;
}

// The same work as one compose run, in psql: per type 8,000 questions of the course drawn in
// random order and written as paper rows, and the paper's record, in one transaction, the
// values passed as psql variables.
QString psqlScript() {
    QString script = QStringLiteral("BEGIN;\n");
    for (const QString& type : questionTypes())
        script += QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", "
                                 "\"题目分值\", \"课程\") SELECT :'paper', '%1', \"ID\", 1, "
                                 ":'course' FROM \"%1\" WHERE lower(CAST(\"课程\" AS text) "
                                 "COLLATE \"C\") = lower(CAST(:'course' AS text) COLLATE \"C\") "
                                 "ORDER BY random() LIMIT %2;\n")
                      .arg(type)
                      .arg(kDrawn);
    script += QStringLiteral("INSERT INTO \"试卷信息\" (\"试卷名称\", \"创建时间\", \"课程\") "
                             "VALUES (:'paper', CAST(now() AS text), :'course');\nCOMMIT;\n");
    return script;
}

// range(0) juanzi-cli compose runs started together. On the server, the same number of
// psql runs of the same SQL follow in each iteration, timed apart: x_psql is their time
// over ours (our speed as a share of psql's).
void BM_ComposesAtOnce(benchmark::State& state, BankEngine engine) {
    const int clients = int(state.range(0));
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
    const bool server = engine == BankEngine::Server;
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("compose.sql"));
    if (server) {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write(psqlScript().toUtf8()) < 0) {
            state.SkipWithError("cannot write the psql script");
            return;
        }
    }
    static int round = 0; // each repetition writes papers of new names
    int written = 0;
    int refused = 0;
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        ++round;
        QVector<QStringList> composes;
        QVector<QStringList> psqls;
        for (int i = 0; i < clients; ++i) {
            const QString name = QStringLiteral("试卷%1-%2").arg(round).arg(i);
            composes << common + QStringList{QStringLiteral("--name"), name};
            psqls << QStringList{QStringLiteral("-X"),
                                 QStringLiteral("-q"),
                                 QStringLiteral("-v"),
                                 QStringLiteral("ON_ERROR_STOP=1"),
                                 QStringLiteral("-v"),
                                 QStringLiteral("paper=psql") + name,
                                 QStringLiteral("-v"),
                                 QStringLiteral("course=") + kCourse,
                                 QStringLiteral("-f"),
                                 script,
                                 db->path()};
        }
        QElapsedTimer clock;
        clock.start();
        const int ok = runAtOnce(program, composes);
        ours += double(clock.nsecsElapsed()) / 1e6;
        written += ok;
        refused += clients - ok;
        if (server) {
            state.PauseTiming();
            clock.restart();
            if (runAtOnce(serverProgram(QStringLiteral("psql")), psqls) != clients)
                state.SkipWithError("a psql run failed");
            floor += double(clock.nsecsElapsed()) / 1e6;
            state.ResumeTiming();
        }
    }
    state.counters["written"] = written;
    state.counters["refused"] = refused;
    if (server)
        state.counters["x_psql"] = floor / ours;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    onBothEngines("BM_ComposesAtOnce", BM_ComposesAtOnce, [](benchmark::internal::Benchmark* b) {
        b->Arg(1)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
    });
    benchmark::RunSpecifiedBenchmarks();
    closeBenchBanks();
    benchmark::Shutdown();
    return 0;
}
