// The peak memory of juanzi-cli on small hostile files: sheets of countless empty cells or
// shared strings, a shared text shown by countless cells, Word documents of countless nodes,
// zip entries that inflate to a gigabyte; imported (`import`) or copied into a paper as a
// question's document (`make-doc`). Beside them the files just inside the limits, and real
// banks of 20,000 questions, which must still import. Each case runs the tool once in a
// process of its own and reports its peak resident memory (wait4's ru_maxrss), the size of
// the file and the tool's exit status. The files are generated piece by piece, so the
// benchmark itself stays small.
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/questiontypes.h"
#include "core/settings.h"
#include "exchange/importlayout.h"
#include "support/hostilefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>
#include <xlsxwriter.h>

extern char** environ;

using namespace juanzi;
using namespace juanzi::test;

namespace {

constexpr int kRealQuestions = 20000;
const QString kPaper = QStringLiteral("恶意卷");

// A program folder holding juanzi-cli, the template, doc/ and a bank; it goes with the
// object.
class Folder {
public:
    Folder() {
        const QString program = QStringLiteral(JUANZI_BUILD_PROGRAM_DIR);
        QFile::copy(program + "/juanzi-cli", cli());
        QFile::copy(program + "/试卷模板.docx", dir_.filePath("试卷模板.docx"));
        QDir().mkpath(dir_.filePath("doc"));
    }

    QString cli() const { return dir_.filePath("juanzi-cli"); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A new bank at `name`, holding, when `document` is given, the paper kPaper of one 设计题
    // whose question document is doc/q.docx with those bytes.
    QString bank(const QString& name, const QByteArray& document = {}) const {
        const QString file = path(name);
        auto created = createDatabaseFile(file);
        if (!created)
            return {};
        clsCurrentDb& db = **created;
        db.inWriteTransaction([&] {
            addCourse(db, QStringLiteral("数学"));
            if (document.isEmpty())
                return;
            QFile out(path("doc/q.docx"));
            if (out.open(QIODevice::WriteOnly))
                out.write(document);
            const qint64 id = addQuestion(db, kDesign,
                                          {{"题目", QStringLiteral("设计题")},
                                           {"课程", QStringLiteral("数学")},
                                           {"题目文档名", QStringLiteral("q.docx")}});
            addPaperRow(db, kPaper, kDesign, id, 10);
        });
        return file;
    }

private:
    QTemporaryDir dir_;
};

// Runs the tool with `args`; its exit status (-1: it did not end normally) and its peak
// resident memory in KiB.
std::pair<int, long> runTool(const QString& program, const QStringList& args) {
    std::vector<QByteArray> owned{QFile::encodeName(program)};
    owned.reserve(size_t(args.size()) + 1);
    for (const QString& a : args)
        owned.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, 0};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {-1, 0};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

void report(benchmark::State& state, qint64 fileBytes, const std::pair<int, long>& run) {
    state.counters["file_KiB"] = double(fileBytes) / 1024;
    state.counters["peak_rss_MiB"] = double(run.second) / 1024;
    state.counters["exit"] = run.first;
}

// Imports `file` (into a new bank, writing what it may).
void importCase(benchmark::State& state, const QString& name,
                const std::function<QByteArray()>& generate) {
    const QByteArray bytes = generate();
    Folder folder;
    const QString file = folder.path(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    out.close();
    const QString bank = folder.bank(QStringLiteral("Data.mdb"));
    std::pair<int, long> run;
    for (auto _ : state)
        run = runTool(folder.cli(),
                      {"import", "--db", bank, file, "--course", "数学", "--difficulty", "一般"});
    report(state, bytes.size(), run);
}

// Writes the paper whose one question's document is `document`.
void makeDocCase(benchmark::State& state, const std::function<QByteArray()>& generate) {
    const QByteArray document = generate();
    Folder folder;
    const QString bank = folder.bank(QStringLiteral("Data.mdb"), document);
    std::pair<int, long> run;
    for (auto _ : state)
        run = runTool(folder.cli(), {"make-doc", "--db", bank, "--paper", kPaper, "--out",
                                     folder.path("out.docx")});
    report(state, document.size(), run);
}

// A real bank: kRealQuestions 选择题 of usual length in the import layout.
QByteArray realXlsx() {
    QTemporaryDir dir;
    const QString path = dir.filePath("题库.xlsx");
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const QStringList header = importHeader();
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header.at(c).toUtf8().constData(), nullptr);
    for (int r = 1; r <= kRealQuestions; ++r) {
        QStringList cells(header.size());
        cells[0] = kChoice;
        cells[1] =
            QStringLiteral("第%1题：下列关于数据结构中线性表的说法，哪一项是正确的？请说明理由。")
                .arg(r);
        for (int option = 0; option < 4; ++option)
            cells[2 + option] =
                QStringLiteral("选项%1的内容，第%2题").arg(QChar(u'A' + option)).arg(r);
        cells[6] = QString(QChar(u'A' + r % 4));
        for (int c = 0; c < cells.size(); ++c)
            if (!cells.at(c).isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       cells.at(c).toUtf8().constData(), nullptr);
    }
    workbook_close(book);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A real Word 题库 of kRealQuestions 选择题, each a numbered stem and four options.
QByteArray realWordBank() {
    auto paragraph = [](const QString& text) {
        return "<w:p><w:pPr><w:spacing w:line=\"360\" w:lineRule=\"auto\"/></w:pPr><w:r><w:rPr>"
               "<w:rFonts w:hint=\"eastAsia\"/></w:rPr><w:t xml:space=\"preserve\">" +
               text.toUtf8() + "</w:t></w:r></w:p>";
    };
    QByteArray body = paragraph(QStringLiteral("一、选择题"));
    for (int q = 1; q <= kRealQuestions; ++q) {
        body += paragraph(
            QStringLiteral("%1．下列关于数据结构中线性表的说法，哪一项是正确的？（  ）").arg(q));
        for (int option = 0; option < 4; ++option)
            body += paragraph(
                QStringLiteral("%1．选项%1的内容，第%2题").arg(QChar(u'A' + option)).arg(q));
        body += paragraph(QStringLiteral("【答案】%1").arg(QChar(u'A' + q % 4)));
    }
    return hostileDocx(content(body));
}

const QByteArray kRun = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";

// Each case runs the tool once: its peak memory is the figure, not its time.
void once(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// The attack files, as small as those that took 2 to 6 GB.
BENCHMARK_CAPTURE(importCase, xlsx_30M_empty_cells, "空格.xlsx", [] {
    return emptyCellsXlsx(30000, 1000);
})->Apply(once);
BENCHMARK_CAPTURE(importCase, xlsx_shared_text_in_40000_rows, "共享.xlsx", [] {
    return sharedTextXlsx(32767, 40000);
})->Apply(once);
BENCHMARK_CAPTURE(importCase, xlsx_25M_shared_strings, "共享条目.xlsx", [] {
    return sharedStringsXlsx(25'000'000);
})->Apply(once);
BENCHMARK_CAPTURE(importCase, docx_30M_nodes, "节点.docx", [] {
    return wordBankOf("<w:p/>", 30'000'000);
})->Apply(once);
BENCHMARK_CAPTURE(importCase, docx_object_of_1GiB, "炸弹.docx", [] {
    return zerosWordBank(1ll << 30);
})->Apply(once);
BENCHMARK_CAPTURE(makeDocCase, question_document_8M_paragraphs, [] {
    return questionDocumentOf(kRun, 8'000'000);
})->Apply(once);
BENCHMARK_CAPTURE(makeDocCase, question_document_object_of_1GiB, [] {
    return zerosQuestionDocument(1ll << 30);
})->Apply(once);
// Just inside the limits: the most each kind of content may take.
BENCHMARK_CAPTURE(importCase, xlsx_2M_empty_cells, "空格.xlsx", [] {
    return emptyCellsXlsx(1999, 1000);
})->Apply(once);
BENCHMARK_CAPTURE(importCase, xlsx_shared_text_of_29M_characters, "共享.xlsx", [] {
    return sharedTextXlsx(32000, 450);
})->Apply(once);
BENCHMARK_CAPTURE(importCase, docx_2M_nodes, "节点.docx", [] {
    return wordBankOf("<w:p><w:r/><w:r/><w:r/></w:p>", 499'000);
})->Apply(once);
// Padded with noise to 1 MB, a file may unpack to 100 MB: its text and cells at the limit.
BENCHMARK_CAPTURE(importCase, docx_19M_characters, "文字.docx", [] {
    return hostileDocx(content("<w:p><w:r><w:t>一、简答题</w:t></w:r></w:p><w:p><w:r><w:t>1．题",
                               QByteArray(1000, 'a'), 19'000, "</w:t></w:r></w:p>"),
                       {noise("word/media/noise.bin", 500 << 10)});
})->Apply(once);
BENCHMARK_CAPTURE(importCase, xlsx_2M_cells_with_values, "数值.xlsx", [] {
    return hostileXlsx(
        content({}, "<row>" + QByteArray("<c><v>1</v></c>").repeated(1000) + "</row>", 1990),
        content({}), {noise("xl/media/noise.bin", 700 << 10)});
})->Apply(once);
BENCHMARK_CAPTURE(importCase, docx_600k_paragraphs, "段落.docx", [] {
    return wordBankOf("<w:p/>", 599'000);
})->Apply(once);
BENCHMARK_CAPTURE(importCase, docx_object_of_16MiB, "炸弹.docx", [] {
    return zerosWordBank(15 << 20);
})->Apply(once);
BENCHMARK_CAPTURE(makeDocCase, question_document_90MB_of_text, [] {
    return hostileDocx(content("<w:p><w:r><w:t>", "a", 90 << 20, "</w:t></w:r></w:p>"),
                       {noise("word/media/noise.bin", 950 << 10)});
})->Apply(once);
BENCHMARK_CAPTURE(makeDocCase, question_document_31MB_of_text, [] {
    return hostileDocx(content("<w:p><w:r><w:t>", "a", 31 << 20, "</w:t></w:r></w:p>"),
                       {noise("word/media/noise.bin", 400 << 10)});
})->Apply(once);
BENCHMARK_CAPTURE(importCase, docx_90MB_of_attributes, "属性.docx", [] {
    return hostileDocx(
        content("<w:p><w:r><w:t>一、简答题</w:t></w:r></w:p><w:p w:x=\"", "a", 90 << 20, "\"/>"),
        {noise("word/media/noise.bin", 950 << 10)});
})->Apply(once);
BENCHMARK_CAPTURE(importCase, docx_63MB_of_attributes, "属性.docx", [] {
    return hostileDocx(
        content("<w:p><w:r><w:t>一、简答题</w:t></w:r></w:p><w:p w:x=\"", "a", 63 << 20, "\"/>"),
        {noise("word/media/noise.bin", 700 << 10)});
})->Apply(once);
BENCHMARK_CAPTURE(makeDocCase, question_document_1M_nodes, [] {
    return questionDocumentOf("<w:p/>", 999'000);
})->Apply(once);
BENCHMARK_CAPTURE(makeDocCase, question_document_object_of_16MiB, [] {
    return zerosQuestionDocument(15 << 20);
})->Apply(once);
// Real banks, which must import.
BENCHMARK_CAPTURE(importCase, xlsx_20000_questions, "题库.xlsx", [] {
    return realXlsx();
})->Apply(once);
BENCHMARK_CAPTURE(importCase, docx_20000_questions, "题库.docx", [] {
    return realWordBank();
})->Apply(once);

BENCHMARK_MAIN();
