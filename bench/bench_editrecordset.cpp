// The record editors list a table's keys when they open and on Refresh, read values a page
// of rows at a time, and write one row per move. Measured on the largest table the editors
// allow (32767 rows, the ID range) and on 100,000 rows; beside each load, a plain read of
// the same columns in the same run.
#include "bank/bankstore.h"
#include "bank/editordescription.h"
#include "bank/editrecordset.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/questiontypes.h"
#include "core/settings.h"
#include "gui/bank/frmrecordeditor.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>

using namespace juanzi;

namespace {

const QStringList kFields{"ID", "题目", "答案", "难易度", "课程"};

// A bank whose short-answer table holds `rows` questions; the files go with the object.
struct FullTable {
    QTemporaryDir dir;
    std::unique_ptr<clsCurrentDb> db;

    explicit FullTable(int rows) {
        QString error;
        db = createDatabaseFile(dir.filePath("Data.mdb"), &error);
        db->inWriteTransaction([&] {
            for (int i = 0; i < rows; ++i)
                addQuestion(
                    *db, kShortAnswer,
                    {{"题目", QString("第%1题:简述顺序存储结构与链式存储结构的主要区别。").arg(i)},
                     {"答案", QString(200, QChar(0x7b54))},
                     {"难易度", "一般"},
                     {"课程", "数据结构"}});
        });
    }
};

// Built once per size and closed before the application object goes.
std::map<int, std::unique_ptr<FullTable>>& tables() {
    static std::map<int, std::unique_ptr<FullTable>> all;
    return all;
}

FullTable& table(int rows) {
    auto& t = tables()[rows];
    if (!t)
        t = std::make_unique<FullTable>(rows);
    return *t;
}

// The least any loader of the table needs: the same columns read value by value through
// a forward-only query, into nothing.
void plainRead(const clsCurrentDb& db) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT \"ID\", \"题目\", \"答案\", \"难易度\", \"课程\" FROM \"%1\"")
                   .arg(kShortAnswer));
    while (query.next())
        for (int c = 0; c < kFields.size(); ++c)
            benchmark::DoNotOptimize(query.value(c));
}

void BM_PlainRead(benchmark::State& state) {
    const clsCurrentDb& db = *table(int(state.range(0))).db;
    for (auto _ : state)
        plainRead(db);
}
BENCHMARK(BM_PlainRead)
    ->Arg(32767)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Its counter x_plain is the work's time over a plain read's, both timed in turn within
// each iteration, so that a busy machine slows both alike.
void timedAgainstPlainRead(benchmark::State& state, const std::function<void()>& work) {
    const clsCurrentDb& db = *table(int(state.range(0))).db;
    double worked = 0;
    double plain = 0;
    for (auto _ : state) {
        worked += millisecondsOf(work);
        state.PauseTiming();
        plain += millisecondsOf([&] { plainRead(db); });
        state.ResumeTiming();
    }
    state.counters["x_plain"] = worked / plain;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(32767)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// The editor's load: every key listed and the current row's page read, all it needs to
// show the current row.
void BM_LoadTable(benchmark::State& state) {
    EditRecordset rs(*table(int(state.range(0))).db, kShortAnswer, kFields);
    timedAgainstPlainRead(state, [&] {
        rs.Requery();
        benchmark::DoNotOptimize(rs.value(1));
    });
}
BENCHMARK(BM_LoadTable)->Apply(sizes);

// The load, then every value read, as a find in the grid does.
void BM_LoadAndReadEveryValue(benchmark::State& state) {
    EditRecordset rs(*table(int(state.range(0))).db, kShortAnswer, kFields);
    timedAgainstPlainRead(state, [&] {
        rs.Requery();
        for (int r = 0; r < rs.RecordCount(); ++r)
            for (int c = 0; c < kFields.size(); ++c)
                benchmark::DoNotOptimize(rs.value(r, c));
    });
}
BENCHMARK(BM_LoadAndReadEveryValue)->Apply(sizes);

// The short-answer editor window opened on the table, shown and painted.
void BM_OpenEditorWindow(benchmark::State& state) {
    const EditorDescription* description = nullptr;
    for (const EditorDescription& d : editorDescriptions())
        if (d.table == kShortAnswer)
            description = &d;
    const QString error = openCurrentDb(table(int(state.range(0))).db->path());
    if (!error.isEmpty() || !description) {
        state.SkipWithError(error.isEmpty() ? "no short-answer editor" : qPrintable(error));
        return;
    }
    timedAgainstPlainRead(state, [&] {
        frmRecordEditor editor(*description);
        editor.Load();
        editor.show();
        QCoreApplication::processEvents();
        editor.repaint();
        benchmark::DoNotOptimize(editor.recordset()->RecordCount());
    });
    closeCurrentDb();
}
BENCHMARK(BM_OpenEditorWindow)->Apply(sizes);

// Typing into a row and leaving it: one checked update and the row read back.
void BM_SaveOnMove(benchmark::State& state) {
    EditRecordset rs(*table(32767).db, kShortAnswer, kFields);
    rs.Requery();
    int n = 0;
    for (auto _ : state) {
        rs.setValue(1, QString("改过的题目 %1").arg(++n));
        rs.MoveTo(rs.CurrentRow() == 0 ? 1 : 0);
    }
}
BENCHMARK(BM_SaveOnMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir settings;
    setAppFolder(settings.path() + QLatin1Char('/'));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tables().clear();
    return 0;
}
