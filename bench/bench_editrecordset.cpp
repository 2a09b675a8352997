// The record editors list a table's keys when they open and on Refresh, read values a page
// of rows at a time, and write one row per move. Measured on the largest table the editors
// allow (32767 rows, the ID range) and on 100,000 rows, in a file and on a PostgreSQL server;
// beside each load, a plain read of the same columns in the same run. The questions test
// 200 knowledge points, kept in the course's knowledge tree as the program keeps them.
#include "bank/editordescription.h"
#include "bank/editrecordset.h"
#include "benchbank.h"
#include "core/currentdb.h"
#include "core/knowledgelinks.h"
#include "core/questiontypes.h"
#include "core/settings.h"
#include "gui/bank/frmrecordeditor.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace juanzi;

namespace {

const QStringList kFields{"ID", "题目", "答案", "难易度", "课程"};
const int kKnowledgePoints = 200;

// The bank whose short-answer table holds `rows` questions, built at its first use; null,
// with the benchmark skipped, when the engine cannot serve one.
clsCurrentDb* fullTable(benchmark::State& state, BankEngine engine, int rows) {
    QString error;
    clsCurrentDb* db = benchBank(
        engine, QStringLiteral("short_answers_%1").arg(rows),
        [rows](clsCurrentDb& bank) {
            insertRows(
                bank, kShortAnswer, kFields.mid(1) << QStringLiteral("知识点"), rows, [](int row) {
                    return QVariantList{
                        QString("第%1题:简述顺序存储结构与链式存储结构的主要区别。").arg(row),
                        QString(200, QChar(0x7b54)), QStringLiteral("一般"),
                        QStringLiteral("数据结构"),
                        QString("第%1章 线性表的存储").arg(row % kKnowledgePoints)};
                });
            bank.inWriteTransaction([&] { linkKnowledgeTexts(bank, LinkMode::CreateMissing); });
        },
        &error);
    if (!db)
        state.SkipWithError(qPrintable(error));
    return db;
}

// The least any loader of the table needs: the same columns read value by value through
// a forward-only query, into nothing.
void plainRead(clsCurrentDb& db) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT \"ID\", \"题目\", \"答案\", \"难易度\", \"课程\" FROM \"%1\"")
                   .arg(kShortAnswer));
    while (query.next())
        for (int c = 0; c < kFields.size(); ++c)
            benchmark::DoNotOptimize(query.value(c));
}

void BM_PlainRead(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = fullTable(state, engine, int(state.range(0)));
    if (!db)
        return;
    for (auto _ : state)
        plainRead(*db);
}

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Its counter x_plain is the work's time over a plain read's, both timed in turn within
// each iteration, so that a busy machine slows both alike.
void timedAgainstPlainRead(benchmark::State& state, clsCurrentDb& db,
                           const std::function<void()>& work) {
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

// Work on the editors' record set of the table, timed against a plain read.
void timedOnRecordset(benchmark::State& state, BankEngine engine,
                      const std::function<void(EditRecordset&)>& work) {
    clsCurrentDb* db = fullTable(state, engine, int(state.range(0)));
    if (!db)
        return;
    EditRecordset rs(*db, kShortAnswer, kFields);
    timedAgainstPlainRead(state, *db, [&] { work(rs); });
}

// The editor's load: every key listed and the current row's page read, all it needs to
// show the current row.
void BM_LoadTable(benchmark::State& state, BankEngine engine) {
    timedOnRecordset(state, engine, [](EditRecordset& rs) {
        rs.Requery();
        benchmark::DoNotOptimize(rs.value(1));
    });
}

// The load, then every value read, as a find in the grid does.
void BM_LoadAndReadEveryValue(benchmark::State& state, BankEngine engine) {
    timedOnRecordset(state, engine, [](EditRecordset& rs) {
        rs.Requery();
        for (int r = 0; r < rs.RecordCount(); ++r)
            for (int c = 0; c < kFields.size(); ++c)
                benchmark::DoNotOptimize(rs.value(r, c));
    });
}

// The short-answer editor window opened on the table, shown and painted.
void BM_OpenEditorWindow(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = fullTable(state, engine, int(state.range(0)));
    if (!db)
        return;
    const EditorDescription* description = nullptr;
    for (const EditorDescription& d : editorDescriptions())
        if (d.table == kShortAnswer)
            description = &d;
    const Status opened = openCurrentDb(db->path());
    if (!opened || !description) {
        state.SkipWithError(opened ? "no short-answer editor" : qPrintable(opened.message()));
        return;
    }
    timedAgainstPlainRead(state, *db, [&] {
        frmRecordEditor editor(*description);
        editor.Load();
        editor.show();
        QCoreApplication::processEvents();
        editor.repaint();
        benchmark::DoNotOptimize(editor.recordset()->RecordCount());
    });
    closeCurrentDb();
}

// Typing into a row and leaving it: one checked update and the row read back. Its counter
// x_commit is its time over that of the least a save needs, timed in turn within each
// iteration: a write transaction updating the one row by its key.
void BM_SaveOnMove(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = fullTable(state, engine, int(state.range(0)));
    if (!db)
        return;
    EditRecordset rs(*db, kShortAnswer, kFields);
    rs.Requery();
    const QVariant lastKey = rs.value(rs.RecordCount() - 1, 0);
    const QString update =
        QStringLiteral("UPDATE \"%1\" SET \"题目\" = ? WHERE \"ID\" = ?").arg(kShortAnswer);
    int n = 0;
    double saved = 0;
    double committed = 0;
    for (auto _ : state) {
        saved += millisecondsOf([&] {
            rs.setValue(1, QString("改过的题目 %1").arg(++n));
            rs.MoveTo(rs.CurrentRow() == 0 ? 1 : 0);
        });
        state.PauseTiming();
        committed += millisecondsOf([&] {
            db->inWriteTransaction([&] {
                db->ExeSql(update, {QString("改过的题目 %1").arg(n), lastKey});
            });
        });
        state.ResumeTiming();
    }
    state.counters["x_commit"] = saved / committed;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(32767)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void registerBenchmarks() {
    onBothEngines("BM_PlainRead", BM_PlainRead, sizes);
    onBothEngines("BM_LoadTable", BM_LoadTable, sizes);
    onBothEngines("BM_LoadAndReadEveryValue", BM_LoadAndReadEveryValue, sizes);
    // Opening an editor against a plain read of its rows, at a small, a middle and a large
    // school's table.
    onBothEngines("BM_OpenEditorWindow", BM_OpenEditorWindow,
                  [](benchmark::internal::Benchmark* b) {
                      b->Arg(2000)
                          ->Arg(20000)
                          ->Arg(200000)
                          ->Unit(benchmark::kMillisecond)
                          ->Repetitions(5)
                          ->ReportAggregatesOnly(true);
                  });
    onBothEngines("BM_SaveOnMove", BM_SaveOnMove, [](benchmark::internal::Benchmark* b) {
        b->Arg(32767)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5);
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir settings;
    setAppFolder(settings.path() + QLatin1Char('/'));
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeBenchBanks();
    return 0;
}
