/*
 * Moves exam scores between a sheet and the database. Import looks up the exam and its key by
 * name, finds the header row and its columns, matches each later row to a roster student, turns
 * the cells into results and writes them one student at a time. Export reads the roster and stored
 * results into rows of text, then renders those same rows as CSV or as a workbook. Both start with
 * examAndKey, and their reads run inside dbStatus, so a database error comes back as a failure.
 */
#include "scoresheet.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <cmath>

#include "core/currentdb.h"
#include "exam/answerkey.h"
#include "exam/examstore.h"
#include "exchange/sheetfile.h"
#include "exchange/xlsxbook.h"

namespace juanzi {

namespace {

// Only this many leading rows are tried as the header, so title lines may stand above it.
constexpr int kHeaderRows = 10;

// Where the sheet's fields are: the header row and its columns.
struct Layout {
    int header = -1;
    int id = -1;
    int name = -1;
    int className = -1;
    QMap<int, int> questions; // column → question number
};

// Takes the first row that can identify a student. Question columns are not required here:
// importScores checks for them separately, so that each lack gets its own message. With no such
// row, header stays -1.
Layout layoutOf(const Sheet& sheet) {
    // Matches the whole cell: "3", "3题" and "第 3 题" all give 3, while "3分" is no question column.
    static const QRegularExpression numbered(
        QStringLiteral("^\\s*(?:第\\s*)?(\\d+)\\s*(?:题)?\\s*$"));
    for (int r = 0; r < std::min(int(sheet.rows.size()), kHeaderRows); ++r) {
        // Starts afresh for each row, so columns noted in a title row that was passed over do not
        // leak into the result.
        Layout l;
        l.header = r;
        const QStringList& row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QString field = rosterField(row.at(c));
            // The tests for < 0 let the first column of each name win when a heading is repeated.
            if (field == QStringLiteral("考号") && l.id < 0)
                l.id = c;
            else if (field == QStringLiteral("姓名") && l.name < 0)
                l.name = c;
            else if (field == QStringLiteral("班级") && l.className < 0)
                l.className = c;
            else if (const QRegularExpressionMatch m = numbered.match(row.at(c)); m.hasMatch())
                l.questions.insert(c, m.captured(1).toInt());
        }
        // A 考号 is enough alone, but a 姓名 identifies a student only together with a 班级.
        if (l.id >= 0 || (l.name >= 0 && l.className >= 0))
            return l;
    }
    return {};
}

// Row and column count from 0 in the code and from 1 in the message: row 2, column 4, question 4
// gives 第3行第5列（第4题）.
QString cellName(int row, int column, int number) {
    return QStringLiteral("第%1行第%2列（第%3题）").arg(row + 1).arg(column + 1).arg(number);
}

// Format 'g' drops trailing zeros, so 3.0 shows as 3 and 2.50 as 2.5.
QString scoreText(double v) {
    return QString::number(v, 'g', 6);
}

// The exam of that name with its key.
struct ExamKey {
    Exam exam;
    AnswerKey key;
};
Result<ExamKey> examAndKey(const clsCurrentDb& db, const QString& name) {
    std::optional<Exam> found;
    // A placeholder failure with no message, replaced once the exam is found. That is why a
    // missing exam must be reported before the key is tested, or the user would see an empty
    // reason.
    Result<AnswerKey> key = fail(QString());
    if (const Status read = dbStatus([&] {
            found = findExam(db, name);
            if (found)
                key = AnswerKey::read(db, *found);
        });
        !read)
        return read.failure();
    if (!found)
        return fail(QStringLiteral("没有名为“%1”的考试。请先用“exam create”建立考试。").arg(name));
    if (!key)
        return key.failure();
    return ExamKey{*found, std::move(*key)};
}

} // namespace

// A null score and a score of 0 differ: the first gives an empty cell, the second "0".
QString shownResult(const QuestionResult& result) {
    return !result.response.isEmpty() ? result.response
           : result.score.isNull()    ? QString()
                                      : scoreText(result.score.toDouble());
}

// Tries the cell as a number first and as letters only when that fails. Typed points leave
// response empty, so shownResult later shows the points; letters store both the response and the
// points it earned.
Result<QuestionResult> cellResult(const AnswerKey& key, const KeyItem& item, const QString& version,
                                  const QString& cell, const QString& source) {
    QuestionResult result;
    result.number = item.number;
    result.source = source;
    bool isNumber = false;
    const double value = cell.toDouble(&isNumber);
    if (isNumber) {
        const std::optional<double> given = AnswerKey::givenScore(item, value);
        if (!given)
            return fail(QStringLiteral("%1 不是 0 到 %2 之间的分数（以 0.5 分为单位）")
                            .arg(cell, scoreText(item.fullScore)));
        result.score = *given;
        return result;
    }
    const QString response = key.normalised(item, cell);
    // An empty normalised response is not sent for scoring; it fails just like a response the key
    // cannot score.
    const std::optional<double> points =
        response.isEmpty() ? std::nullopt : key.score(item, version, response);
    if (!points)
        return fail(item.kind == AnswerKind::Subjective
                        ? QStringLiteral("“%1”不是分数").arg(cell)
                        : QStringLiteral("“%1”既不是分数也不是选项").arg(cell));
    result.response = response;
    result.score = *points;
    return result;
}

// A bad cell or row is listed and passed over, but a failed write ends the import at once with
// that failure in place of the counts.
Result<ScoresImport> importScores(clsCurrentDb& db, const QString& exam, const Sheet& sheet,
                                  const QString& user) {
    const Result<ExamKey> ek = examAndKey(db, exam);
    if (!ek)
        return ek.failure();
    const Exam& found = ek->exam;
    const AnswerKey& key = ek->key;
    QVector<ExamStudent> roster;
    if (const Status read = dbStatus([&] { roster = examStudents(db, found.id); }); !read)
        return read.failure();
    const Layout l = layoutOf(sheet);
    if (l.header < 0)
        return fail(QStringLiteral("表中没有“考号”列（或“姓名”和“班级”两列）。请在第一行写上"
                                   "列名：考号，然后每题一列，列名为题号 1、2、…"));
    if (l.questions.isEmpty())
        return fail(
            QStringLiteral("表中没有题号列。请在表头写上每题的题号：1、2、… 或 第1题、第2题、…"));
    // Both maps point into roster, which must therefore stay unchanged while they are in use.
    QHash<QString, const ExamStudent*> byId;
    QHash<QString, const ExamStudent*> byName;
    for (const ExamStudent& s : roster) {
        byId.insert(s.examNumber, &s);
        // The separator keeps name and class apart: without it "ab" + "c" and "a" + "bc" would be
        // the same key. The lookup below must build its key in the same way.
        byName.insert(s.name + QChar(u'\x1f') + s.className, &s);
    }
    ScoresImport done;
    // Reports an unknown question once per column; the cell loop then skips that column without a
    // message for every row.
    for (auto it = l.questions.cbegin(); it != l.questions.cend(); ++it)
        if (!key.item(it.value()))
            done.problems << QStringLiteral("第%1列：试卷没有第%2题，该列未导入")
                                 .arg(it.key() + 1)
                                 .arg(it.value());
    for (int r = l.header + 1; r < sheet.rows.size(); ++r) {
        const QStringList& row = sheet.rows.at(r);
        if (row.join(QString()).trimmed().isEmpty())
            continue;
        const ExamStudent* student = nullptr;
        if (l.id >= 0) {
            // value() gives an empty string past the end of a short row, so missing trailing cells
            // read as blank.
            const QString id = row.value(l.id).trimmed();
            student = byId.value(id);
            // A 考号 that is filled in but unknown rejects the row even if name and class would
            // match. Only a blank one falls through to the name lookup.
            if (!student && !id.isEmpty()) {
                done.problems
                    << QStringLiteral("第%1行：考号 %2 不在考试名单中").arg(r + 1).arg(id);
                continue;
            }
        }
        if (!student && l.name >= 0 && l.className >= 0)
            student = byName.value(row.value(l.name).trimmed() + QChar(u'\x1f') +
                                   row.value(l.className).trimmed());
        if (!student) {
            done.problems
                << QStringLiteral("第%1行：找不到这名学生（请填写考号，或姓名和班级）").arg(r + 1);
            continue;
        }
        QVector<QuestionResult> results;
        for (auto it = l.questions.cbegin(); it != l.questions.cend(); ++it) {
            const KeyItem* item = key.item(it.value());
            const QString cell = row.value(it.key()).trimmed();
            // A blank cell means nothing was entered and yields no result, not a score of 0.
            if (!item || cell.isEmpty())
                continue;
            const Result<QuestionResult> result =
                cellResult(key, *item, student->version, cell, kImported);
            if (result)
                results << *result;
            else
                done.problems << cellName(r, it.key(), item->number) + QStringLiteral("：") +
                                     result.message();
        }
        // A student without one good cell is neither written nor counted.
        if (results.isEmpty())
            continue;
        const Result<int> written = writeResults(db, found.id, student->id, results, user);
        if (!written)
            return written.failure();
        ++done.students;
        done.cells += int(results.size());
    }
    return done;
}

// The rows are complete before either format is produced, so both hold the same cells.
Result<QByteArray> exportScores(const clsCurrentDb& db, const QString& exam, bool csv) {
    const Result<ExamKey> ek = examAndKey(db, exam);
    if (!ek)
        return ek.failure();
    const Exam& found = ek->exam;
    const AnswerKey& key = ek->key;
    QVector<QStringList> rows;
    if (const Status read = dbStatus([&] {
            QStringList header{QStringLiteral("考号"), QStringLiteral("姓名"),
                               QStringLiteral("班级")};
            for (const KeyItem& item : key.items())
                header << QString::number(item.number);
            rows << header;
            for (const ExamStudent& s : examStudents(db, found.id)) {
                QStringList row{s.examNumber, s.name, s.className};
                if (s.absent) {
                    // An absent student's row stops at the fourth column, and any stored results
                    // are not read.
                    rows << (row << QStringLiteral("缺考"));
                    continue;
                }
                // Starts with one empty cell per question, so a question without a stored result
                // keeps its column.
                QStringList cells(key.items().size());
                for (const QuestionResult& r : resultsOf(db, found.id, s.id)) {
                    // Result n goes to index n - 1; a number outside 1 to the count of questions
                    // would index past the list and is skipped.
                    if (r.number < 1 || r.number > cells.size())
                        continue;
                    cells[r.number - 1] = shownResult(r);
                }
                rows << row + cells;
            }
        });
        !read)
        return read.failure();
    if (csv) {
        QString text;
        for (const QStringList& row : rows) {
            QStringList quoted;
            for (QString cell : row) {
                // Quotes a cell holding a separator, quote or line feed and doubles its inner
                // quotes: a"b becomes "a""b".
                if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n'))
                    cell = u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"';
                quoted << cell;
            }
            text += quoted.join(u',') + QStringLiteral("\r\n");
        }
        // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, without
        // which Chinese text may be garbled.
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }
    return buildXlsx([&](lxw_workbook* book) -> QString {
        lxw_worksheet* sheet = workbook_add_worksheet(book, "成绩");
        if (!sheet)
            return QStringLiteral("无法在工作簿中加入工作表。");
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                // Below the header, points from the fourth column on become real numbers that
                // formulas can add up; letters and 缺考 do not parse and stay text.
                bool isNumber = false;
                const double v = rows[r][c].toDouble(&isNumber);
                // 考号 stays text: its leading zeros matter.
                const lxw_error e =
                    isNumber && r > 0 && c >= 3
                        ? worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v, nullptr)
                        : writeTextCell(sheet, r, c, rows[r][c]);
                if (e)
                    return xlsxErrorText(e);
            }
        return {};
    });
}

} // namespace juanzi
