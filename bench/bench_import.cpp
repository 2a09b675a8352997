// Importing 10,000 choice questions into a bank already holding 10,000, in a file and on a
// PostgreSQL server: the preview (checks and the duplicate search against the bank), the
// commit (every question written in one transaction), and the whole import of a .xlsx file
// (read, preview, commit). Beside them, the bare read of the bank's stems the preview starts
// from, and the export of the bank's 10,000 questions as a .xlsx file.
#include "bank/bankstore.h"
#include "benchbank.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "exchange/importcommit.h"
#include "exchange/importfile.h"
#include "exchange/importpreview.h"
#include "exchange/questionexport.h"
#include "exchange/sheetquestions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace juanzi;

namespace {

constexpr int kQuestions = 10000;

QString stem(int n) {
    return QStringLiteral("第%1题：下列关于数据结构中线性表的说法，哪一项是正确的？").arg(n);
}

clsCurrentDb* bank(benchmark::State& state, BankEngine engine) {
    QString error;
    clsCurrentDb* db = benchBank(
        engine, QStringLiteral("import"),
        [](clsCurrentDb& b) {
            b.inWriteTransaction([&] { addCourse(b, QStringLiteral("数据结构")); });
            insertRows(b, kChoice,
                       {QStringLiteral("题目"), QStringLiteral("A"), QStringLiteral("B"),
                        QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("答案"),
                        QStringLiteral("难易度"), QStringLiteral("课程")},
                       kQuestions, [](int row) {
                           return QVariantList{stem(row),
                                               QStringLiteral("选项一"),
                                               QStringLiteral("选项二"),
                                               QStringLiteral("选项三"),
                                               QStringLiteral("选项四"),
                                               QStringLiteral("B"),
                                               QStringLiteral("一般"),
                                               QStringLiteral("数据结构")};
                       });
        },
        &error);
    if (!db)
        state.SkipWithError(qPrintable(error));
    return db;
}

// Questions the bank does not hold yet.
ExchangeRead newQuestions() {
    ExchangeRead read;
    for (int i = 0; i < kQuestions; ++i) {
        ExchangeQuestion q;
        q.type = kChoice;
        q.stem = stem(kQuestions + i);
        q.options = {QStringLiteral("选项一"), QStringLiteral("选项二"), QStringLiteral("选项三"),
                     QStringLiteral("选项四")};
        q.answer = QString(QChar(char16_t(u'A' + i % 4)));
        q.difficulty = QStringLiteral("一般");
        q.course = QStringLiteral("数据结构");
        q.position = i + 2;
        read.questions << q;
    }
    return read;
}

void BM_ReadStems(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(readQuestionTexts(*db, kChoice));
}

void BM_Preview(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    const ExchangeRead read = newQuestions();
    for (auto _ : state)
        benchmark::DoNotOptimize(previewImport(*db, read, {}));
}

// Imports the preview, then removes what it added.
void commitAndUndo(benchmark::State& state, clsCurrentDb& db, const ImportPreview& preview) {
    state.PauseTiming();
    const QString last =
        db.LookupFirstValue(QStringLiteral("SELECT max(\"ID\") FROM %1").arg(quotedName(kChoice)));
    state.ResumeTiming();
    if (!commitImport(db, preview))
        state.SkipWithError("import failed");
    state.PauseTiming();
    db.ExeSql(QStringLiteral("DELETE FROM %1 WHERE \"ID\" > ?").arg(quotedName(kChoice)),
              {last.toLongLong()});
    state.ResumeTiming();
}

void BM_Commit(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    const ImportPreview preview = previewImport(*db, newQuestions(), {});
    for (auto _ : state)
        commitAndUndo(state, *db, preview);
}

// The new questions as a .xlsx file in the import layout, written once.
QString xlsxFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("题库.xlsx"));
        QFile out(file);
        const auto bytes =
            xlsxOfRows(questionSheetRows(newQuestions().questions), QStringLiteral("试题"));
        if (!bytes || !out.open(QIODevice::WriteOnly) || !out.write(*bytes))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }();
    return path;
}

void BM_ImportXlsx(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    const QString file = xlsxFile();
    for (auto _ : state) {
        const auto read = readQuestionFile(file);
        if (!read) {
            state.SkipWithError(qPrintable(read.message()));
            return;
        }
        commitAndUndo(state, *db, previewImport(*db, *read, {}));
    }
}

// The course's questions read from the bank and written as a .xlsx file.
void BM_ExportXlsx(benchmark::State& state, BankEngine engine) {
    clsCurrentDb* db = bank(state, engine);
    if (!db)
        return;
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("导出.xlsx")));
    for (auto _ : state) {
        const Result<ExchangeWrite> written = writeQuestions(
            questionsForExport(*db, {QStringLiteral("数据结构"), {}, {}}), ExportFormat::Xlsx);
        if (!written || written->written != kQuestions || !out.open(QIODevice::WriteOnly) ||
            out.write(written->data) != written->data.size())
            state.SkipWithError("export failed");
        out.close();
    }
}

void settings(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    onBothEngines("BM_ReadStems", BM_ReadStems, settings);
    onBothEngines("BM_Preview", BM_Preview, settings);
    onBothEngines("BM_Commit", BM_Commit, settings);
    onBothEngines("BM_ImportXlsx", BM_ImportXlsx, settings);
    onBothEngines("BM_ExportXlsx", BM_ExportXlsx, settings);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeBenchBanks();
    return 0;
}
