// Importing 10,000 choice questions into a bank already holding 10,000, in a file and on a
// PostgreSQL server: the preview (checks and the duplicate search against the bank), the
// commit (every question written in one transaction), and the whole import of a .xlsx file
// (read, preview, commit). Beside them, the bare read of the bank's stems the preview starts
// from, and the export of the bank's 10,000 questions as a .xlsx file. And juanzi-cli import
// of a .xlsx file of 100,000 questions into a new bank, a whole process (time and peak
// memory), beside its floor: xmllint parsing the sheet's parts as a stream, then sqlite3
// inserting the same rows in one transaction.
#include "bank/bankstore.h"
#include "benchbank.h"
#include "benchspread.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "exchange/importcommit.h"
#include "exchange/importfile.h"
#include "exchange/importpreview.h"
#include "exchange/questionexport.h"
#include "exchange/sheetquestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace juanzi;

namespace {

// Both the bank's row count and the size of each import. BM_ExportXlsx also compares its result
// with it, so the bank must hold exactly this many questions of the course whenever that benchmark
// runs.
constexpr int kQuestions = 10000;

// The texts differ in the number alone, so two stems are the same question exactly when n is the
// same.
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
ExchangeRead newQuestions(int count = kQuestions) {
    ExchangeRead read;
    for (int i = 0; i < count; ++i) {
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

// A school's bank file: 100,000 questions.
constexpr int kSchoolQuestions = 100000;

// Runs a program to its end with standard input and output on /dev/null; its peak resident
// memory in MiB, or -1 when it could not run or did not exit with 0. A forked child, not a
// spawned one: a spawned child shares this process's memory until its program starts, and
// its peak would count this process's highest.
double runMeasured(const QStringList& command, const QString& input = QStringLiteral("/dev/null")) {
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(command.size()));
    for (const QString& arg : command)
        bytes.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(bytes.size() + 1);
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray from = input.toLocal8Bit();
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int in = ::open(from.constData(), O_RDONLY);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        if (in < 0 || nowhere < 0 || dup2(in, 0) < 0 || dup2(nowhere, 1) < 0 ||
            dup2(nowhere, 2) < 0)
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) / 1024;
}

// The 100,000-question file, an empty bank to copy for each run, and, for the floor, the
// sheet's parts unzipped and the SQL script inserting the same rows.
struct SchoolImport {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("全校题库.xlsx"));
    QString emptyBank = dir.filePath(QStringLiteral("empty.mdb"));
    QString bank = dir.filePath(QStringLiteral("Data.mdb"));
    QString parts = dir.filePath(QStringLiteral("parts"));
    QString script = dir.filePath(QStringLiteral("insert.sql"));
    bool ready = false;

    SchoolImport() {
        const ExchangeRead read = newQuestions(kSchoolQuestions);
        const auto bytes = xlsxOfRows(questionSheetRows(read.questions), QStringLiteral("试题"));
        QFile out(file);
        if (!bytes || !out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size())
            return;
        out.close();
        if (runMeasured({QStringLiteral(JUANZI_CLI), "init-db", emptyBank, "--password-stdin"},
                        writeText("password.txt", "secret12\n")) < 0 ||
            runMeasured({"unzip", "-q", file, "-d", parts}) < 0)
            return;
        // The rows as CSV, read by sqlite3's .import (its own bound inserts) into a table of
        // their own and moved into 选择题 in the same transaction.
        QString csv;
        const auto field = [](QString text) {
            return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
        };
        for (const ExchangeQuestion& q : read.questions)
            csv +=
                QStringList{field(q.stem),          field(q.options.at(0)), field(q.options.at(1)),
                            field(q.options.at(2)), field(q.options.at(3)), field(q.answer),
                            field(q.difficulty),    field(q.course)}
                    .join(QLatin1Char(',')) +
                QLatin1Char('\n');
        const QString rows = writeText(QStringLiteral("rows.csv"), csv);
        const QString columns =
            QStringLiteral("\"题目\", \"A\", \"B\", \"C\", \"D\", \"答案\", \"难易度\", \"课程\"");
        const QString sql =
            QStringLiteral("BEGIN;\nCREATE TABLE \"rows\" (%1);\n.import --csv %2 rows\n"
                           "INSERT INTO \"选择题\" (%1) SELECT %1 FROM \"rows\";\n"
                           "DROP TABLE \"rows\";\nCOMMIT;\n")
                .arg(columns, rows);
        ready = !writeText("insert.sql", sql).isEmpty();
    }
    // Writes a file of the folder; its path, empty when it could not be written.
    QString writeText(const QString& name, const QString& text) const {
        QFile f(dir.filePath(name));
        const QByteArray utf8 = text.toUtf8();
        return f.open(QIODevice::WriteOnly) && f.write(utf8) == utf8.size() ? f.fileName()
                                                                            : QString();
    }
    // A new empty bank for the run.
    bool freshBank() const {
        return QFile::remove(bank) || !QFile::exists(bank) ? QFile::copy(emptyBank, bank) : false;
    }
};

const SchoolImport* schoolImport() {
    static const SchoolImport import;
    // A child's peak memory counts this process's pages until it starts its program: the
    // memory of the file's questions, gone now, goes back to the system first.
    static const int trimmed = malloc_trim(0);
    (void)trimmed;
    return import.ready ? &import : nullptr;
}

// Times `run` on a new empty bank each time; it gives the peak memory of its programs in MiB,
// or -1 when one failed.
void timeOnNewBanks(benchmark::State& state,
                    const std::function<double(const SchoolImport&)>& run) {
    const SchoolImport* import = schoolImport();
    if (!import) {
        state.SkipWithError("the file or the bank was not made");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool fresh = import->freshBank();
        state.ResumeTiming();
        const double rss = fresh ? run(*import) : -1;
        if (rss < 0) {
            state.SkipWithError("a program failed");
            break;
        }
        peak = std::max(peak, rss);
    }
    state.counters["peak_rss_MiB"] = peak;
}

void BM_CliImport100k(benchmark::State& state) {
    timeOnNewBanks(state, [](const SchoolImport& import) {
        return runMeasured(
            {QStringLiteral(JUANZI_CLI), "import", "--db", import.bank, import.file});
    });
}

// The floor: the sheet's XML parts parsed as a stream, then the rows inserted by sqlite3.
void BM_CliImportFloor100k(benchmark::State& state) {
    timeOnNewBanks(state, [](const SchoolImport& import) {
        const double parsed =
            runMeasured({"xmllint", "--stream", "--noout",
                         import.parts + QStringLiteral("/xl/worksheets/sheet1.xml"),
                         import.parts + QStringLiteral("/xl/sharedStrings.xml")});
        const double inserted =
            parsed >= 0 ? runMeasured({"sqlite3", import.bank}, import.script) : -1;
        return inserted < 0 ? -1 : std::max(parsed, inserted);
    });
}

void singleRuns(benchmark::internal::Benchmark* b) {
    singleRunsWithSpread(b, 7);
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
    benchmark::RegisterBenchmark("BM_CliImport100k", BM_CliImport100k)->Apply(singleRuns);
    benchmark::RegisterBenchmark("BM_CliImportFloor100k", BM_CliImportFloor100k)->Apply(singleRuns);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeBenchBanks();
    return 0;
}
