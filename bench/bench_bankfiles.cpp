// Previewing 10,000-question banks as teachers bring them: a Word 题库 without headings
// (numbers, options a line, "正确答案：" lines, 判断题 and 多选题 mixed) and a sheet under a
// title row with other banks' column names. Each reads the file and previews it against an
// empty bank; the Word bank is also imported whole once. The counter peak_MB is the process's peak
// resident memory so far (run one benchmark alone, with --benchmark_filter, for its own peak).
#include "benchbank.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "exchange/importcommit.h"
#include "exchange/importfile.h"
#include "exchange/importpreview.h"
#include "exchange/sheetquestions.h"

#include "../tests/exchange/wordfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>
#include <sys/resource.h>

using namespace juanzi;

namespace {

constexpr int kQuestions = 10000;

QString stem(int n) {
    return QStringLiteral("下列关于数据结构中线性表的说法，哪一项是正确的？（第%1题）").arg(n);
}

// Question n of the Word bank: its lines.
QStringList wordQuestion(int n) {
    QStringList lines{QStringLiteral("%1．").arg(n) + stem(n)};
    switch (n % 4) {
    case 0:
        lines << QStringLiteral("A．正确") << QStringLiteral("B．错误")
              << QStringLiteral("正确答案：A");
        break;
    case 1:
        lines << QStringLiteral("A．顺序存储") << QStringLiteral("B．链式存储")
              << QStringLiteral("C．索引存储") << QStringLiteral("D．散列存储")
              << QStringLiteral("正确答案：ABD");
        break;
    default:
        lines << QStringLiteral("A．选项一  B．选项二  C．选项三  D．选项四")
              << QStringLiteral("正确答案：C") << QStringLiteral("解析：线性表可顺序存储。");
    }
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString docxFile() {
    static const QString path = [] {
        QStringList lines{QStringLiteral("数据结构复习题库")};
        for (int n = 1; n <= kQuestions; ++n)
            lines << wordQuestion(n);
        const QString file = folder().filePath(QStringLiteral("复习题库.docx"));
        writeFile(file, test::docxBytes(lines));
        return file;
    }();
    return path;
}

QString xlsxFile() {
    static const QString path = [] {
        QVector<QStringList> rows{
            {QStringLiteral("数据结构题库")},
            {QStringLiteral("题目类型"), QStringLiteral("题干"), QStringLiteral("选项A"),
             QStringLiteral("选项B"), QStringLiteral("选项C"), QStringLiteral("选项D"),
             QStringLiteral("正确答案"), QStringLiteral("难度"), QStringLiteral("答案解析")}};
        const QStringList types{QStringLiteral("单选题"), QStringLiteral("多选题"),
                                QStringLiteral("判断题"), QStringLiteral("单选")};
        const QStringList answers{QStringLiteral("B"), QStringLiteral("AB"), QStringLiteral("正确"),
                                  QStringLiteral("D")};
        for (int n = 1; n <= kQuestions; ++n) {
            const bool trueFalse = n % 4 == 2;
            rows << QStringList{types.at(n % 4),
                                stem(n),
                                trueFalse ? QString() : QStringLiteral("顺序存储"),
                                trueFalse ? QString() : QStringLiteral("链式存储"),
                                trueFalse ? QString() : QStringLiteral("索引存储"),
                                trueFalse ? QString() : QStringLiteral("散列存储"),
                                answers.at(n % 4),
                                QStringLiteral("中等"),
                                QStringLiteral("线性表可顺序存储。")};
        }
        const QString file = folder().filePath(QStringLiteral("题库.xlsx"));
        const auto bytes = xlsxOfRows(rows, QStringLiteral("试题"));
        if (!bytes)
            qFatal("%s", qPrintable(bytes.message()));
        writeFile(file, *bytes);
        return file;
    }();
    return path;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The file read and previewed into `db`; none (the state told why) when it cannot be read.
std::optional<ImportPreview> readAndPreview(benchmark::State& state, const clsCurrentDb& db,
                                            const QString& file) {
    const auto read = readQuestionFile(file);
    if (!read) {
        state.SkipWithError(qPrintable(read.message()));
        return std::nullopt;
    }
    return previewImport(
        db, *read, {QStringLiteral("数据结构"), QStringLiteral("一般"), DuplicatePolicy::Skip});
}

void previewFile(benchmark::State& state, const QString& file) {
    QString error;
    clsCurrentDb* db = benchBank(
        BankEngine::File, QStringLiteral("bankfiles"), [](clsCurrentDb&) {}, &error);
    if (!db) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        const std::optional<ImportPreview> preview = readAndPreview(state, *db, file);
        if (!preview)
            return;
        if (preview->importable() != kQuestions)
            state.SkipWithError("not every question is importable");
        benchmark::DoNotOptimize(preview);
    }
    state.counters["peak_MB"] = peakMegabytes();
}

// The whole import of the Word bank: read, preview and every question written in one
// transaction, into a bank of its own (once: a second run would find them all there).
void BM_ImportWordBank(benchmark::State& state) {
    QString error;
    clsCurrentDb* db = benchBank(
        BankEngine::File, QStringLiteral("wordimport"), [](clsCurrentDb&) {}, &error);
    if (!db) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QString file = docxFile();
    for (auto _ : state) {
        const std::optional<ImportPreview> preview = readAndPreview(state, *db, file);
        if (!preview)
            return;
        const Result<ImportedQuestions> imported = commitImport(*db, *preview);
        if (!imported || preview->importable() != kQuestions)
            state.SkipWithError("the import failed");
    }
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_PreviewWordBank(benchmark::State& state) {
    previewFile(state, docxFile());
}

void BM_PreviewSheet(benchmark::State& state) {
    previewFile(state, xlsxFile());
}

// copy-db of a bank file of 100,000 questions (5 types x 20,000) and 20,000 paper rows into
// a new database on the server, beside pg_restore of a dump of the copy into another one,
// both whole processes, timed in turn within each iteration; x_restore is ours over
// pg_restore's.
void BM_CopyIntoServer(benchmark::State& state) {
    QString error;
    clsCurrentDb* source = benchBank(
        BankEngine::File, QStringLiteral("copysource"),
        [](clsCurrentDb& db) {
            for (const QString& type : {kChoice, kFillIn, kShortAnswer, kDesign, kCalculation})
                insertRows(db, type,
                           {QStringLiteral("题目"), QStringLiteral("难易度"),
                            QStringLiteral("课程"), QStringLiteral("知识点"),
                            QStringLiteral("解析")},
                           20000, [&](int row) {
                               return QVariantList{stem(row), difficulties().at(row % 3),
                                                   QStringLiteral("数据结构"),
                                                   QStringLiteral("线性表%1").arg(row % 10),
                                                   QStringLiteral("顺序表按下标直接存取。")};
                           });
            insertRows(db, QStringLiteral("试卷"),
                       {QStringLiteral("试卷名称"), QStringLiteral("题目类型"),
                        QStringLiteral("题目编号"), QStringLiteral("题目分值")},
                       20000, [](int row) {
                           return QVariantList{QStringLiteral("试卷%1").arg(row / 100), kChoice,
                                               row + 1, 2};
                       });
        },
        &error);
    const QTemporaryDir dumps;
    const QString dump = dumps.filePath(QStringLiteral("copy.dump"));
    const auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            error =
                program + QStringLiteral(": ") +
                QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    };
    // JUANZI_CLI names another build's juanzi-cli, to compare.
    const QString cli = qEnvironmentVariable("JUANZI_CLI", QStringLiteral(JUANZI_CLI));
    static int round = 0; // each copy and restore goes to a database of its own
    double ours = 0;
    double restored = 0;
    for (auto _ : state) {
        ++round;
        const QString copy =
            source ? newServerDatabase(QStringLiteral("copy%1").arg(round), &error) : QString();
        const QString restore =
            copy.isEmpty() ? QString()
                           : newServerDatabase(QStringLiteral("restore%1").arg(round), &error);
        if (restore.isEmpty())
            break;
        QElapsedTimer clock;
        clock.start();
        run(cli, {QStringLiteral("copy-db"), source->path(), copy});
        ours += double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        if (!QFile::exists(dump))
            run(serverProgram(QStringLiteral("pg_dump")),
                {QStringLiteral("-Fc"), QStringLiteral("-f"), dump, copy});
        clock.restart();
        run(serverProgram(QStringLiteral("pg_restore")), {QStringLiteral("-d"), restore, dump});
        restored += double(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        if (!error.isEmpty())
            break;
    }
    if (!error.isEmpty())
        state.SkipWithError(qPrintable(error));
    else
        state.counters["x_restore"] = ours / restored;
}

BENCHMARK(BM_PreviewWordBank)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewSheet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportWordBank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    withMinAndMax(benchmark::RegisterBenchmark("BM_CopyIntoServer", BM_CopyIntoServer))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3)
        ->Repetitions(3);
    benchmark::RunSpecifiedBenchmarks();
    closeBenchBanks();
    benchmark::Shutdown();
    return 0;
}
