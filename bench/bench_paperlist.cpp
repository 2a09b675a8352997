// The main window's paper list of 10,000 papers: the query, the model taking its rows, and
// the whole reload as the window does it.
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/questiontypes.h"
#include "core/settings.h"
#include "gui/app/frmmain.h"
#include "gui/app/paperlistmodel.h"

#include <QApplication>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

using namespace juanzi;

namespace {

// Two banks of 10,000 papers: of 1 and of 10 questions each. The paper list reads every
// paper row, so its query grows with the rows, the model only with the papers.
constexpr int kPapers = 10000;
constexpr int kQuestionsPerType = 200;
QMap<int, QString> bankPaths; // by questions per paper

void fillBank(const clsCurrentDb& db, int questionsPerPaper) {
    const QStringList courses{"数据结构", "操作系统", "高等数学"};
    QRandomGenerator random(11);
    db.inWriteTransaction([&] {
        for (const QString& type : questionTypes())
            for (int i = 0; i < kQuestionsPerType; ++i)
                addQuestion(db, type,
                            {{"题目", QString("%1 第%2题").arg(type).arg(i)},
                             {"难易度", "一般"},
                             {"课程", courses.at(i % courses.size())}});
        for (int paper = 0; paper < kPapers; ++paper) {
            const QString name = QString("2026年春季第%1次测验").arg(paper);
            for (int q = 0; q < questionsPerPaper; ++q)
                addPaperRow(db, name, questionTypes().at(q % questionTypes().size()),
                            random.bounded(1, kQuestionsPerType + 1), 5 + q % 3);
        }
    });
}

// Makes the program's connection serve the bank with that many questions per paper.
bool useBank(benchmark::State& state) {
    closeCurrentDb();
    const QString error = openCurrentDb(bankPaths.value(int(state.range(0))));
    if (!error.isEmpty())
        state.SkipWithError(qPrintable(error));
    return error.isEmpty();
}

void BM_PaperQuery(benchmark::State& state) {
    if (!useBank(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(paperListLines(CurrentDb()));
}
BENCHMARK(BM_PaperQuery)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// For comparison: the plain query of the distinct paper names, the list's former source.
void BM_NamesOnlyQuery(benchmark::State& state) {
    if (!useBank(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(CurrentDb().OpenRecordset(
            QStringLiteral("SELECT \"试卷名称\" FROM \"试卷\" GROUP BY \"试卷名称\"")));
}
BENCHMARK(BM_NamesOnlyQuery)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ModelReset(benchmark::State& state) {
    if (!useBank(state))
        return;
    const QVector<PaperListLine> papers = paperListLines(CurrentDb());
    PaperListModel model(QIcon{});
    for (auto _ : state) {
        model.setPapers(papers);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelReset)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The window's reload, including laying out and painting the rows in view.
void BM_ListViewLoadData(benchmark::State& state) {
    if (!useBank(state))
        return;
    frmMain main;
    main.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        main.ListViewLoadData();
        main.list()->viewport()->repaint();
        benchmark::DoNotOptimize(main.list()->model()->rowCount());
    }
}
BENCHMARK(BM_ListViewLoadData)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir dir;
    setAppFolder(dir.path() + QLatin1Char('/')); // the settings file goes with the banks
    for (const int questions : {1, 10}) {
        const QString path = dir.filePath(QStringLiteral("Data%1.mdb").arg(questions));
        QString error;
        const std::unique_ptr<clsCurrentDb> db = createDatabaseFile(path, &error);
        if (!db) {
            fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        fillBank(*db, questions);
        bankPaths.insert(questions, path);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeCurrentDb();
    return 0;
}
