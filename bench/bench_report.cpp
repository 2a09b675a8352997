// The answer document of a paper of 1,000 questions (200 per type, a few of them with
// inserted question documents): time per document and the peak memory of the process, to
// temp.docx and to a file named by the caller; beside it, the time to zip that document's
// own word/document.xml alone. And the paper document in both layouts written by juanzi-cli,
// a whole process, beside its floor: the CLI's own start and bank open (juanzi-cli papers)
// plus zip -6 of the document's parts.
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/questiontypes.h"
#include "core/settings.h"
#include "ooxml/docxpackage.h"
#include "report/wordreport.h"

#include "benchspread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/resource.h>

using namespace juanzi;

namespace {

const QString kPaper = QStringLiteral("千题卷");

QString filler(int i) {
    return QStringLiteral("第%1题：设某二叉树的前序序列与中序序列已知，试求其后序序列并说明理由。")
        .arg(i);
}

void fillBank(clsCurrentDb& db) {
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

// A program folder with the template, the demo question documents and a database
// holding the 1,000-question paper; the folder goes away with the object.
class ThousandQuestionFolder {
public:
    ThousandQuestionFolder() {
        setAppFolder(dir_.path());
        const QString program = QStringLiteral(JUANZI_BUILD_PROGRAM_DIR);
        QFile::copy(program + "/试卷模板.docx", dir_.filePath("试卷模板.docx"));
        QDir().mkpath(dir_.filePath("doc"));
        for (const QString& name : QDir(program + "/doc").entryList(QDir::Files))
            QFile::copy(program + "/doc/" + name, dir_.filePath("doc/" + name));
        auto created = createDatabaseFile(dir_.filePath("Data.mdb"));
        if (!created) {
            error_ = created.message();
            return;
        }
        db_ = std::move(*created);
        fillBank(*db_);
    }
    ~ThousandQuestionFolder() { setAppFolder(QString()); }

    // Empty when the folder is ready, else why not.
    const QString& error() const { return error_; }
    // To temp.docx after the lock test, or to a file of the caller's without either.
    bool writeAnswers(const QString& outputPath = QString()) const {
        ReportHooks hooks;
        hooks.outputPath = outputPath;
        const Result<ReportRun> run = MakeWordReport(*db_, kPaper, ReportMode::Answers, hooks);
        return run && run->ended == Ended::Done;
    }
    QString output() const { return dir_.filePath("temp.docx"); }
    QString bank() const { return dir_.filePath("Data.mdb"); }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString error_;
    std::unique_ptr<clsCurrentDb> db_;
};

void BM_AnswerDocument1000(benchmark::State& state) {
    ThousandQuestionFolder folder;
    if (!folder.error().isEmpty()) {
        state.SkipWithError(folder.error().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        if (!folder.writeAnswers()) {
            state.SkipWithError("the document was not written");
            break;
        }
    }
    state.counters["docx_KiB"] = double(QFile(folder.output()).size()) / 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024;
}

// The same document written to a file named by the caller: no lock test on temp.docx and
// no template copy written there first, so the difference to the above is their cost.
void BM_AnswerDocument1000NamedFile(benchmark::State& state) {
    ThousandQuestionFolder folder;
    if (!folder.error().isEmpty()) {
        state.SkipWithError(folder.error().toStdString().c_str());
        return;
    }
    const QString named = folder.output() + QStringLiteral(".named.docx");
    for (auto _ : state) {
        if (!folder.writeAnswers(named)) {
            state.SkipWithError("the document was not written");
            break;
        }
    }
}

// The word/document.xml of that answer document zipped alone, at the documents' level: the
// least time any writer of the document needs.
void BM_ZipDocumentXml1000(benchmark::State& state) {
    static const std::string documentXml = [] {
        ThousandQuestionFolder folder;
        if (!folder.error().isEmpty() || !folder.writeAnswers())
            return std::string();
        return DocxPackage::fromFile(folder.output()).part("word/document.xml");
    }();
    if (documentXml.empty()) {
        state.SkipWithError("the answer document was not written");
        return;
    }
    DocxPackage alone;
    alone.setPart("word/document.xml", documentXml);
    qsizetype zipped = 0;
    for (auto _ : state)
        zipped = alone.toBytes().size();
    state.counters["xml_KiB"] = double(documentXml.size()) / 1024;
    state.counters["zip_KiB"] = double(zipped) / 1024;
}

// Runs a program to its end; false when it fails or exits with a status other than 0.
bool runProgram(const QString& program, const QStringList& args, const QString& folder = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

const char* const kLayouts[] = {"standard", "classic"};

// The folder of the 1,000-question paper's documents: for each layout, the document written
// once and its parts unzipped into a folder of their own, for the floor.
const ThousandQuestionFolder* cliFolder() {
    static const ThousandQuestionFolder folder;
    static const bool made = [] {
        for (const char* layout : kLayouts) {
            const QString docx = folder.path(QStringLiteral("%1.docx").arg(layout));
            const QString parts = folder.path(QStringLiteral("%1-parts").arg(layout));
            if (!runProgram(QStringLiteral(JUANZI_CLI),
                            {"make-doc", "--db", folder.bank(), "--paper", kPaper, "--layout",
                             layout, "--out", docx}) ||
                !QDir().mkpath(parts) ||
                !runProgram(QStringLiteral("unzip"), {"-q", docx, "-d", parts}))
                return false;
        }
        return true;
    }();
    return made && folder.error().isEmpty() ? &folder : nullptr;
}

// Times `run` with the folder and the layout of the argument (0 standard, 1 classic); it
// gives false when a program failed.
void timeLayout(benchmark::State& state,
                const std::function<bool(const ThousandQuestionFolder&, const QString&)>& run) {
    const ThousandQuestionFolder* const folder = cliFolder();
    if (!folder) {
        state.SkipWithError("the documents were not written");
        return;
    }
    const QString layout = QString::fromLatin1(kLayouts[state.range(0)]);
    for (auto _ : state)
        if (!run(*folder, layout)) {
            state.SkipWithError("a program failed");
            break;
        }
}

// juanzi-cli make-doc of the paper, a whole process.
void BM_CliPaper1000(benchmark::State& state) {
    QString out;
    timeLayout(state, [&](const ThousandQuestionFolder& folder, const QString& layout) {
        out = folder.path(layout + QStringLiteral("-run.docx"));
        return runProgram(QStringLiteral(JUANZI_CLI), {"make-doc", "--db", folder.bank(), "--paper",
                                                       kPaper, "--layout", layout, "--out", out});
    });
    state.counters["docx_KiB"] = double(QFile(out).size()) / 1024;
}

// The floor of the above: juanzi-cli papers (start, bank open, a read of the papers), then
// zip -6 of the same document's parts, two whole processes.
void BM_CliPaperFloor1000(benchmark::State& state) {
    QString zipped;
    timeLayout(state, [&](const ThousandQuestionFolder& folder, const QString& layout) {
        zipped = folder.path(layout + QStringLiteral("-floor.zip"));
        QFile::remove(zipped);
        return runProgram(QStringLiteral(JUANZI_CLI), {"papers", "--db", folder.bank()}) &&
               runProgram(QStringLiteral("zip"), {"-6", "-q", "-r", "-X", zipped, "."},
                          folder.path(layout + QStringLiteral("-parts")));
    });
    state.counters["zip_KiB"] = double(QFile(zipped).size()) / 1024;
}

void bothLayouts(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1);
    singleRunsWithSpread(b, 11);
}

} // namespace

BENCHMARK(BM_CliPaper1000)->Apply(bothLayouts);
BENCHMARK(BM_CliPaperFloor1000)->Apply(bothLayouts);
BENCHMARK(BM_AnswerDocument1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AnswerDocument1000NamedFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZipDocumentXml1000)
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
