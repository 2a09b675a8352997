// Reading a sheet of 10,000 questions in the import layout: from a .xlsx written by
// libxlsxwriter with shared strings, and the same rows saved as CSV. Beside them, the bare
// unzip of every part of the .xlsx, the floor any reader of the file pays. Then 10,000
// questions of every type exported as .xlsx, and that export read back into questions,
// beside the bare unzip of the exported file.
#include "core/questiontypes.h"
#include "exchange/importlayout.h"
#include "exchange/sheetfile.h"
#include "exchange/sheetquestions.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace juanzi;

namespace {

// The question rows in each test file. files() puts a header row above them, so readSheet()
// expects kRows + 1 = 10,001 rows, while BM_ImportXlsx counts questions and expects kRows.
constexpr int kRows = 10000;

// Cells are filled by fixed column number, so this must keep step with the order of
// importHeader(): type in 0, text in 1, options in 2 to 5, answer in 6, then difficulty, course
// and knowledge point in 7 to 9.
QStringList questionRow(int row) {
    QStringList cells(importHeader().size());
    cells[0] = QStringLiteral("选择题");
    cells[1] = QStringLiteral("第%1题:下列关于数据结构中线性表的说法,哪一项是正确的?").arg(row);
    for (int option = 0; option < 4; ++option)
        cells[2 + option] =
            QStringLiteral("选项%1的内容,第%2题").arg(QChar(u'A' + option)).arg(row);
    // The answer letter follows the row number: row 1 gives B, row 3 gives D and row 4 is back at
    // A.
    cells[6] = QString(QChar(u'A' + row % 4));
    cells[7] = QStringLiteral("一般");
    cells[8] = QStringLiteral("数据结构");
    cells[9] = QStringLiteral("线性表");
    return cells;
}

// The test files, written once: {xlsx path, csv path}.
const std::pair<QString, QString>& files() {
    // Must be set up before paths, whose initializer writes into it. Being static, the folder
    // lasts until the program exits, so later benchmarks and repeated runs find the same files.
    static QTemporaryDir dir;
    static const std::pair<QString, QString> paths = [] {
        const QString xlsx = dir.filePath(QStringLiteral("题库.xlsx"));
        lxw_workbook* book = workbook_new(QFile::encodeName(xlsx).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        QByteArray csv;
        // Row 0 is the header, rows 1 to kRows are questions. An empty cell is left out of the
        // workbook, while the CSV line keeps its place between two commas.
        for (int r = 0; r <= kRows; ++r) {
            const QStringList cells = r == 0 ? importHeader() : questionRow(r);
            for (int c = 0; c < cells.size(); ++c)
                if (!cells.at(c).isEmpty())
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                           cells.at(c).toUtf8().constData(), nullptr);
            csv += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
        }
        // libxlsxwriter assembles the .xlsx file in this call and frees the workbook with its
        // sheet, so the file cannot be read earlier and `sheet` must not be used later.
        workbook_close(book);
        const QString csvPath = dir.filePath(QStringLiteral("题库.csv"));
        QFile out(csvPath);
        if (out.open(QIODevice::WriteOnly))
            out.write(csv);
        return std::make_pair(xlsx, csvPath);
    }();
    return paths;
}

// The callers pass files().first or files().second as the argument, so writing the test files
// happens before the timed loop starts.
void readSheet(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        const Result<Sheet> read = readSheetFile(path);
        if (!read.ok() || read->rows.size() != kRows + 1)
            state.SkipWithError(qPrintable(read.message()));
        benchmark::DoNotOptimize(read->rows.data());
    }
}

void BM_ReadXlsx(benchmark::State& state) {
    readSheet(state, files().first);
}

void BM_ReadCsv(benchmark::State& state) {
    readSheet(state, files().second);
}

// 10,000 questions, the five types in turn, with texts of a usual length.
QList<ExchangeQuestion> exportedQuestions() {
    QList<ExchangeQuestion> questions;
    for (int i = 0; i < kRows; ++i) {
        ExchangeQuestion q;
        // Types go round by the length of questionTypes(), difficulties by the first three
        // entries: question 7 takes difficulty 7 % 3 = 1, the second one.
        q.type = questionTypes().at(i % questionTypes().size());
        q.stem = QStringLiteral("第%1题:在数据结构课程中,关于线性表顺序存储与链式存储的比较,"
                                "请按题型要求作答。")
                     .arg(i);
        q.difficulty = difficulties().at(i % 3);
        q.course = QStringLiteral("数据结构");
        q.knowledgePoint = QStringLiteral("线性表");
        // The answer goes into different fields by type: a letter beside four options for a choice
        // question, the list of blanks for a fill-in question, plain text in `answer` for the
        // rest.
        if (q.type == kChoice) {
            for (int k = 0; k < 4; ++k)
                q.options[k] = QStringLiteral("选项%1:顺序表第%2种说法").arg(k).arg(i);
            q.answer = QStringLiteral("C");
        } else if (q.type == kFillIn) {
            q.blanks = {QStringLiteral("顺序存储"), QStringLiteral("链式存储")};
        } else {
            q.answer = QStringLiteral("参考答案:顺序表随机存取快,插入删除需移动元素;链表反之。");
        }
        questions << q;
    }
    return questions;
}

// The export of exportedQuestions(), written once.
const QString& exportedFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString xlsx = dir.filePath(QStringLiteral("导出.xlsx"));
        QFile out(xlsx);
        // The bytes are tested before the file is opened, so a failed export creates no file. The
        // path is returned all the same, and BM_ImportXlsx then stops with the reading error.
        if (const auto bytes =
                xlsxOfRows(questionSheetRows(exportedQuestions()), QStringLiteral("试题"));
            bytes && out.open(QIODevice::WriteOnly))
            out.write(*bytes);
        return xlsx;
    }();
    return path;
}

void BM_ExportXlsx(benchmark::State& state) {
    // Built outside the loop: the time covers turning questions into rows and rows into .xlsx
    // bytes, not making the questions.
    const QList<ExchangeQuestion> questions = exportedQuestions();
    for (auto _ : state) {
        const auto bytes = xlsxOfRows(questionSheetRows(questions), QStringLiteral("试题"));
        if (!bytes)
            state.SkipWithError(qPrintable(bytes.message()));
        benchmark::DoNotOptimize(bytes ? bytes->data() : nullptr);
    }
}

void BM_ImportXlsx(benchmark::State& state) {
    const QString& path = exportedFile();
    for (auto _ : state) {
        const Result<Sheet> sheet = readSheetFile(path);
        // A sheet that could not be read hands its failure on as the result of the second step, so
        // the one test below covers both steps.
        const Result<ExchangeRead> read = sheet ? readQuestionSheet(*sheet) : sheet.failure();
        if (!read || read->questions.size() != kRows) {
            state.SkipWithError(qPrintable(read.message()));
            return;
        }
        benchmark::DoNotOptimize(read->questions.data());
    }
}

void unzip(benchmark::State& state, const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    for (auto _ : state) {
        zip_t* archive = zip_open(path.constData(), ZIP_RDONLY, nullptr);
        std::string data;
        for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
            zip_stat_t st;
            zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
            if (file && zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0) {
                // One buffer serves all entries of the archive, so it grows only for an entry
                // larger than those before. The size from the zip directory is the unpacked
                // length, which lets a single zip_fread() ask for the whole entry.
                data.resize(st.size);
                zip_fread(file, data.data(), st.size);
            }
            if (file)
                zip_fclose(file);
            benchmark::DoNotOptimize(data.data());
        }
        // zip_discard() closes the archive without writing anything back, which suits one opened
        // read-only.
        if (archive)
            zip_discard(archive);
    }
}

void BM_UnzipXlsx(benchmark::State& state) {
    unzip(state, files().first);
}

void BM_UnzipExport(benchmark::State& state) {
    unzip(state, exportedFile());
}

} // namespace

BENCHMARK(BM_UnzipXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnzipExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
