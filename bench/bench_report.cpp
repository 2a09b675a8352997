// The answer document of a paper of 1,000 questions (200 per type, a few of them with
// inserted question documents): time per document and the peak memory of the process.
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/questiontypes.h"
#include "core/settings.h"
#include "report/wordreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace juanzi;

namespace {

const QString kPaper = QStringLiteral("千题卷");

QString filler(int i) {
    return QStringLiteral("第%1题：设某二叉树的前序序列与中序序列已知，试求其后序序列并说明理由。")
        .arg(i);
}

void fillBank(const clsCurrentDb& db) {
    db.inWriteTransaction([&] {
        for (const QString& type : questionTypes()) {
            for (int i = 0; i < 200; ++i) {
                QString doc;
                if (i % 40 == 0 && type == kDesign)
                    doc = QStringLiteral("单链表逆置.docx");
                if (i % 40 == 0 && type == kCalculation)
                    doc = i % 80 ? QStringLiteral("二叉树结点数.docx")
                                 : QStringLiteral("数组地址计算.docx");
                const QString answer = QStringLiteral("答案：") + filler(i);
                QVariantMap values{{"题目", filler(i)}};
                if (type == kFillIn)
                    values.insert({{"K1", answer}, {"K2", "k2"}});
                else
                    values.insert("答案", answer);
                if (type == kChoice)
                    values.insert({{"A", "甲"}, {"B", "乙"}, {"C", "丙"}, {"D", "丁"}});
                if (type == kDesign)
                    values.insert("题目文档名", doc);
                if (type == kCalculation)
                    values.insert("公式文档名", doc);
                addPaperRow(db, kPaper, type, addQuestion(db, type, values), 2);
            }
        }
    });
}

void BM_AnswerDocument1000(benchmark::State& state) {
    QTemporaryDir dir;
    setAppFolder(dir.path());
    const QString program = QStringLiteral(JUANZI_BUILD_PROGRAM_DIR);
    QFile::copy(program + "/试卷模板.docx", dir.filePath("试卷模板.docx"));
    QDir().mkpath(dir.filePath("doc"));
    for (const QString& name : QDir(program + "/doc").entryList(QDir::Files))
        QFile::copy(program + "/doc/" + name, dir.filePath("doc/" + name));
    QString error;
    auto db = createDatabaseFile(dir.filePath("Data.mdb"), &error);
    if (!db) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    fillBank(*db);

    for (auto _ : state) {
        if (MakeWordReport(*db, kPaper, ReportMode::Answers).outcome != ReportOutcome::Written) {
            state.SkipWithError("the document was not written");
            break;
        }
    }
    state.counters["docx_KiB"] = double(QFile(dir.filePath("temp.docx")).size()) / 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024;
    setAppFolder(QString());
}

} // namespace

BENCHMARK(BM_AnswerDocument1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
