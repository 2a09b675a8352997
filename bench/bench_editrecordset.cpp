// The record editors load a whole table when they open and on Refresh, and write one row
// per move. Measured on the largest table the editors allow (32767 rows, the ID range).
#include "bank/bankstore.h"
#include "bank/editrecordset.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/questiontypes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace juanzi;

namespace {

struct FullTable {
    QTemporaryDir dir;
    std::unique_ptr<clsCurrentDb> db;
    QStringList fields{"ID", "题目", "答案", "难易度", "课程"};

    FullTable() {
        QString error;
        db = createDatabaseFile(dir.filePath("Data.mdb"), &error);
        db->inWriteTransaction([&] {
            for (int i = 0; i < 32767; ++i)
                addQuestion(
                    *db, kShortAnswer,
                    {{"题目", QString("第%1题:简述顺序存储结构与链式存储结构的主要区别。").arg(i)},
                     {"答案", QString(200, QChar(0x7b54))},
                     {"难易度", "一般"},
                     {"课程", "数据结构"}});
        });
    }
};

FullTable& table() {
    static FullTable t;
    return t;
}

void BM_LoadWholeTable(benchmark::State& state) {
    EditRecordset rs(*table().db, kShortAnswer, table().fields);
    for (auto _ : state) {
        rs.Requery();
        benchmark::DoNotOptimize(rs.RecordCount());
    }
}
BENCHMARK(BM_LoadWholeTable)->Unit(benchmark::kMillisecond);

// Typing into a row and leaving it: one checked update and the row read back.
void BM_SaveOnMove(benchmark::State& state) {
    EditRecordset rs(*table().db, kShortAnswer, table().fields);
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
