// The main window's paper list of 10,000 papers: the query, the model taking its rows, and
// the whole reload as the window does it; and at 100,000 papers, the longest stall of the
// event loop between 登陆's OK and the main window painted.
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/questiontypes.h"
#include "core/settings.h"
#include "gui/app/frmmain.h"
#include "gui/app/paperlistmodel.h"
#include "gui/app/startup.h"
#include "gui/users/frmlogin.h"
#include "users/password.h"
#include "users/userstore.h"

#include "benchspread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>

using namespace juanzi;

namespace {

// Banks of 10,000 papers, of 1 or 10 questions each, composed at random (every row names
// the paper's course) or by hand (no course in the rows: each question's is looked up).
// The paper list reads every paper row, so its query grows with the rows, the model only
// with the papers. Arguments: questions per paper, then 1 for random papers.
constexpr int kPapers = 10000;
constexpr int kQuestionsPerType = 200;
QMap<QPair<int, bool>, QString> bankPaths; // by questions per paper and random papers
// The school's bank: 100,000 papers of one question each.
constexpr int kSchoolPapers = 100000;
QString schoolBankPath;

void fillBank(clsCurrentDb& db, int questionsPerPaper, bool random, int papers = kPapers) {
    const QStringList courses{"数据结构", "操作系统", "高等数学"};
    QRandomGenerator generator(11);
    db.inWriteTransaction([&] {
        for (const QString& type : questionTypes())
            for (int i = 0; i < kQuestionsPerType; ++i)
                addQuestion(db, type,
                            {{"题目", QString("%1 第%2题").arg(type).arg(i)},
                             {"难易度", "一般"},
                             {"课程", courses.at(i % courses.size())}});
        for (int paper = 0; paper < papers; ++paper) {
            const QString name = QString("2026年春季第%1次测验").arg(paper);
            const QVariant course =
                random ? QVariant(courses.at(paper % courses.size())) : QVariant();
            for (int q = 0; q < questionsPerPaper; ++q)
                addPaperRow(db, name, questionTypes().at(q % questionTypes().size()),
                            generator.bounded(1, kQuestionsPerType + 1), 5 + q % 3, course);
        }
    });
}

// Makes the program's connection serve the bank with that many questions per paper.
bool useBank(benchmark::State& state) {
    closeCurrentDb();
    const Status opened =
        openCurrentDb(bankPaths.value({int(state.range(0)), state.range(1) != 0}));
    if (!opened)
        state.SkipWithError(qPrintable(opened.message()));
    return opened.ok();
}

void banks(benchmark::internal::Benchmark* b) {
    b->Args({1, 0})->Args({10, 0})->Args({10, 1});
}

void BM_PaperQuery(benchmark::State& state) {
    if (!useBank(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(paperListLines(CurrentDb()));
}
BENCHMARK(BM_PaperQuery)->Apply(banks)->Unit(benchmark::kMillisecond);

// For comparison: the plain query of the distinct paper names, the list's former source.
void BM_NamesOnlyQuery(benchmark::State& state) {
    if (!useBank(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(CurrentDb().OpenRecordset(
            QStringLiteral("SELECT \"试卷名称\" FROM \"试卷\" GROUP BY \"试卷名称\"")));
}
BENCHMARK(BM_NamesOnlyQuery)->Apply(banks)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_ModelReset)->Apply(banks)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_ListViewLoadData)->Apply(banks)->Unit(benchmark::kMillisecond);

void runsWithSpread(benchmark::internal::Benchmark* b) {
    singleRunsWithSpread(b, 11);
}

// Every paper read at once, as the list did before it read a page at a time: the stall
// the login had at 100,000 papers.
void BM_PaperQuerySchool(benchmark::State& state) {
    closeCurrentDb();
    if (const Status opened = openCurrentDb(schoolBankPath); !opened) {
        state.SkipWithError(qPrintable(opened.message()));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(paperListLines(CurrentDb()));
}

// Sees the first paint of a main window's widgets.
struct MainWindowPaint : QObject {
    QPointer<frmMain> main;
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            if (auto* window = qobject_cast<frmMain*>(static_cast<QWidget*>(watched)->window())) {
                main = window;
                painted = true;
            }
        return false;
    }
};

// The longest time the event loop does not come round, from the click on 登陆's OK to the
// main window painted, at 100,000 papers. A zero-interval timer ticks on every turn of the
// loop; the widest gap between two ticks (the first counted from the click) is the stall.
void BM_LoginStall(benchmark::State& state) {
    for (auto _ : state) {
        closeCurrentDb(); // closing the main window closes it too
        if (const Status opened = openCurrentDb(schoolBankPath); !opened) {
            state.SkipWithError(qPrintable(opened.message()));
            break;
        }
        const QPointer<frmLogin> login = startUp(nullptr);
        login->findChild<QLineEdit*>(QStringLiteral("TxtUser"))->setText(QStringLiteral("admin"));
        login->findChild<QLineEdit*>(QStringLiteral("txtPws"))->setText(QStringLiteral("secret"));
        QCoreApplication::processEvents();

        MainWindowPaint watch;
        qApp->installEventFilter(&watch);

        double stall = 0;
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(0);
        bool done = false;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
            done = watch.painted; // this tick came after the paint: its time is counted
        });
        tick.start();
        sinceTick.start();
        login->findChild<QPushButton*>(QStringLiteral("IsBOK"))->click();
        QElapsedTimer limit;
        limit.start();
        while (!done && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        qApp->removeEventFilter(&watch);
        if (!done) {
            state.SkipWithError("the main window was not painted");
            break;
        }
        state.counters["stall_ms"] = stall;
        watch.main->close();
        delete login.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

BENCHMARK(BM_PaperQuerySchool)->Apply(runsWithSpread);
BENCHMARK(BM_LoginStall)->Apply(runsWithSpread);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir dir;
    setAppFolder(dir.path() + QLatin1Char('/')); // the settings file goes with the banks
    for (const QPair<int, bool>& bank :
         {qMakePair(1, false), qMakePair(10, false), qMakePair(10, true)}) {
        const QString path =
            dir.filePath(QStringLiteral("Data%1%2.mdb").arg(bank.first).arg(bank.second));
        const auto db = createDatabaseFile(path);
        if (!db) {
            fprintf(stderr, "%s\n", qPrintable(db.message()));
            return 1;
        }
        fillBank(**db, bank.first, bank.second);
        bankPaths.insert(bank, path);
    }
    // The login's user, with the cheapest password hash: the check runs off the GUI thread
    // anyway, and the benchmark measures the list.
    useMinimalPasswordCostForTests();
    schoolBankPath = dir.filePath(QStringLiteral("School.mdb"));
    {
        const auto db = createDatabaseFile(schoolBankPath);
        if (!db) {
            fprintf(stderr, "%s\n", qPrintable(db.message()));
            return 1;
        }
        fillBank(**db, 1, false, kSchoolPapers);
        addUser(**db, QStringLiteral("admin"), QStringLiteral("secret"), 1);
    }
    // The login window finds the bank through the settings file.
    if (const Status written = WriteIniValue(QStringLiteral("DataBaseFilePath"), schoolBankPath);
        !written) {
        fprintf(stderr, "%s\n", qPrintable(written.message()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeCurrentDb();
    return 0;
}
