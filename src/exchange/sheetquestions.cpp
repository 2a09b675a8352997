#include "sheetquestions.h"

#include "core/answerforms.h"
#include "core/questiontypes.h"
#include "importkinds.h"
#include "importlayout.h"
#include "questionfields.h"
#include "wordlines.h"
#include "xlsxbook.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace juanzi {

namespace {

// Names each blank left empty before the last one written: it keeps its place, so that
// the others keep theirs.
void noteEmptyBlanks(ExchangeQuestion& question) {
    if (question.type != kFillIn)
        return;
    // With only K1 and K3 written the list has three entries, and the empty second one is reported
    // as K2.
    for (int i = 0; i < question.blanks.size(); ++i)
        if (question.blanks.at(i).isEmpty())
            question.problems << QStringLiteral("第%1个空（K%1列）没有答案").arg(i + 1);
}

// The rows a header may be found in: a title and notes may stand above it.
constexpr int kHeaderRows = 10;

const QString kDifficulty = QStringLiteral("难易度");

// A column's letters as a spreadsheet shows them: A…Z, AA….
QString columnLetters(int index) {
    // There is no zero digit, hence the n - 1: index 25 gives Z, while index 26 starts at n = 27,
    // yields A, goes on with n = 1 and yields A again, so AA.
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Fields a sheet's column may hold beside the layout's own columns.
const QString kAllOptions = QStringLiteral("选项");         // every option in one cell
const QString kQuestionNumber = QStringLiteral("题目序号"); // one row per option: its question
const QString kRightOption = QStringLiteral("是否正确项");  // that row's option is right
const QString kOptionText = QStringLiteral("选项内容");     // that row's option
const QString kScore = QStringLiteral("分值");
const QString kPicture = QStringLiteral("图片"); // a picture's name or address: not imported
const QString kIgnore = QStringLiteral("忽略");  // --map: leave the column out

// The names other sheets give the fields, by their compared form.
const QHash<QString, QString>& headerSynonyms() {
    static const QHash<QString, QString> synonyms = [] {
        const std::pair<const char*, std::vector<const char*>> table[] = {
            {"题型", {"类型", "题目类型", "试题类型", "题类", "type"}},
            {"题目", {"题干", "题目内容", "问题", "试题", "试题内容", "题目名称", "question"}},
            {"答案", {"正确答案", "参考答案", "标准答案", "answer"}},
            {"难易度", {"难度", "难易程度", "难度等级", "难易", "difficulty"}},
            {"课程", {"科目", "学科", "所属题库", "所属课程"}},
            {"知识点", {"章节", "考点", "所属章节"}},
            {"认知层次", {"认知水平", "能力层次", "能力要求", "认知要求"}},
            {"解析", {"答案解析", "整体解析", "试题解析", "题目解析", "analysis"}},
            {"分值", {"分数", "得分", "score"}},
            {"选项", {"全部选项", "选项列表"}},
            {"题目序号", {"试题序号", "题号"}},
            {"是否正确项", {"是否正确", "正确项", "是否答案"}},
            {"选项内容", {}},
            {"图片", {"题目图片", "题目视频", "选项图片", "图片地址"}},
        };
        QHash<QString, QString> names;
        for (const auto& [field, others] : table) {
            names.insert(headerKey(QString::fromUtf8(field)), QString::fromUtf8(field));
            for (const char* other : others)
                names.insert(headerKey(QString::fromUtf8(other)), QString::fromUtf8(field));
        }
        for (const QString& column : importHeader())
            names.insert(headerKey(column), column);
        for (int i = 0; i < kMaxOptions; ++i) {
            const QString letter(optionLetter(i));
            for (const QString& name :
                 {QStringLiteral("选项") + letter, QStringLiteral("option") + letter, letter})
                names.insert(headerKey(name), letter);
        }
        return names;
    }();
    return synonyms;
}

// The field a header names; empty for none.
QString fieldOfHeader(const QString& name) {
    return headerSynonyms().value(headerKey(name));
}

// A header row: per column the field it holds, empty for a column ignored, and whether it
// has a name at all; the names ignored and the columns matched by another name than their
// field's, in the sheet's order.
struct SheetHeader {
    QStringList columns;
    QList<bool> named;
    QStringList ignored;
    QStringList mapped;   // "B列“题干”→题目", every column taken
    bool renamed = false; // a column was taken by another name than its field's, or by a map
    bool hasField(const QString& field) const { return columns.contains(field); }
};

SheetHeader readHeader(const QStringList& cells, const ColumnMap& map) {
    SheetHeader header;
    for (int c = 0; c < cells.size(); ++c) {
        const QString name = cells.at(c).trimmed();
        const QString letters = columnLetters(c);
        const auto chosen = map.contains(name) ? map.find(name) : map.find(letters);
        const bool overridden = chosen != map.end();
        QString field = overridden ? chosen.value() : fieldOfHeader(name);
        header.renamed |= overridden;
        if (field == kIgnore) { // left out as the map asks: named as mapped, not as ignored
            header.mapped << QStringLiteral("%1列“%2”→%3").arg(letters, name, field);
            header.columns << QString();
            header.named << true;
            continue;
        }
        // Any number of columns may name pictures, all left out alike.
        const bool taken =
            !field.isEmpty() && (field == kPicture || !header.columns.contains(field));
        header.columns << (taken ? field : QString());
        header.named << !name.isEmpty();
        if (!taken && !name.isEmpty())
            header.ignored << (field.isEmpty() ? name : QStringLiteral("%1（重复）").arg(name));
        if (taken) {
            header.mapped << QStringLiteral("%1列“%2”→%3").arg(letters, name, field);
            header.renamed |= name != field;
        }
    }
    return header;
}

bool isBlankRow(const QStringList& cells) {
    return std::all_of(cells.cbegin(), cells.cend(), [](const QString& cell) {
        return std::all_of(cell.cbegin(), cell.cend(), [](QChar c) { return c.isSpace(); });
    });
}

// 题型 cells as numbers, as some exam systems write them.
const QHash<QString, QString>& typeCodes() {
    static const QHash<QString, QString> codes{{QStringLiteral("1"), kChoice},
                                               {QStringLiteral("2"), kMultiChoice},
                                               {QStringLiteral("3"), kTrueFalse},
                                               {QStringLiteral("4"), kFillIn},
                                               {QStringLiteral("5"), kShortAnswer}};
    return codes;
}

// A difficulty as the bank keeps it: 容易, 一般 or 困难 from the words and the 1–5 scale
// other banks use; another value stays as written, for the preview to name.
QString bankDifficulty(const QString& written) {
    static const QHash<QString, QString> levels = [] {
        QHash<QString, QString> names;
        const QString easy = QStringLiteral("容易");
        const QString middle = QStringLiteral("一般");
        const QString hard = QStringLiteral("困难");
        for (const char* name : {"容易", "简单", "易", "较易", "低", "1", "2", "easy"})
            names.insert(QString::fromUtf8(name), easy);
        for (const char* name : {"一般", "中等", "中", "适中", "普通", "3", "medium", "normal"})
            names.insert(QString::fromUtf8(name), middle);
        for (const char* name : {"困难", "难", "较难", "很难", "高", "4", "5", "hard"})
            names.insert(QString::fromUtf8(name), hard);
        return names;
    }();
    return levels.value(headerKey(written), written);
}

// Options written in one cell: "A.北京 B.上海", one a line, or apart by "|".
QStringList splitOptions(const QString& cell) {
    QStringList lines = cell.split(QRegularExpression(QStringLiteral("[|｜\\n]")));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    QStringList options;
    for (const QString& line : lines) {
        const QVector<wordlines::OptionStart> starts =
            wordlines::options(line, QChar(char16_t(u'A' + options.size())));
        if (starts.isEmpty()) {
            options << line;
            continue;
        }
        options << wordlines::optionTexts(line, starts);
    }
    return options;
}

bool isRightMark(const QString& cell) {
    // Besides the ways of writing 对: 1, 是, y, yes.
    static const QStringList yes{QStringLiteral("1"), QStringLiteral("是"), QStringLiteral("y"),
                                 QStringLiteral("yes")};
    return trueFalseAnswer(cell) == kTrue || yes.contains(headerKey(cell));
}

// The type of a question its sheet does not name: options make a 选择题 (a 多选题 when its
// answer has several letters), an answer of 对/错 a 判断题, blanks a 填空题, else a 简答题.
QString inferredType(const ExchangeQuestion& question) {
    const QStringList options(question.options.cbegin(), question.options.cend());
    if (optionCount(options) > 0)
        return multiChoiceAnswer(question.answer, optionCount(options)).size() > 1 ? kMultiChoice
                                                                                   : kChoice;
    if (!trueFalseAnswer(question.answer).isEmpty())
        return kTrueFalse;
    if (!question.blanks.isEmpty() || wordlines::hasBlanks(question.stem))
        return kFillIn;
    return kShortAnswer;
}

// A question's type by the name the sheet gives it ("单选题", "1" is a 选择题) or by its
// content, its answer in the stored form; a 填空题's answers from the 答案 column.
void settleTypeAndAnswer(ExchangeQuestion& question) {
    const QString written = question.type.trimmed();
    if (written.isEmpty())
        question.type = inferredType(question);
    else if (const QString type = kindTypes().value(written, typeCodes().value(written));
             !type.isEmpty())
        question.type = type;
    if (question.type == kFillIn && question.blanks.isEmpty() && !question.answer.isEmpty()) {
        question.blanks = wordlines::blanks(question.answer);
        question.answer.clear();
    }
    if (question.type == kChoice)
        question.answer = wordlines::choiceAnswer(question.answer).letters;
    settleAnswer(question);
}

// Puts a cell's value in the question's field of its column.
void takeCell(ExchangeQuestion& question, const QString& field, const QString& value) {
    if (field == kAllOptions) {
        const QStringList options = splitOptions(value);
        for (int i = 0; i < options.size() && i < kMaxOptions; ++i)
            question.options[size_t(i)] = options.at(i);
        if (options.size() > kMaxOptions)
            question.skipped = wrongOptionCount(int(options.size()));
    } else if (field == kScore) {
        question.problems << QStringLiteral("建议分值：%1分（见“分值”列）").arg(value);
    } else if (field == kPicture) {
        if (!question.problems.contains(QStringLiteral("图片未导入")))
            question.problems << QStringLiteral("图片未导入");
    } else if (field == kDifficulty) {
        question.difficulty = bankDifficulty(value);
    } else {
        setFieldOfColumn(question, field, value);
    }
}

// Reads the rows below the header: a question a row, or in the layout of one row per
// option (题目序号, 是否正确项, 选项内容) a question a run of rows of one number.
class RowReader {
public:
    RowReader(const SheetHeader& header, ExchangeRead& read)
        : header_(header), read_(read), numberColumn_(int(header.columns.indexOf(kQuestionNumber))),
          rightColumn_(int(header.columns.indexOf(kRightOption))),
          optionColumn_(int(header.columns.indexOf(kOptionText))) {
        perOption_ = numberColumn_ >= 0 && optionColumn_ >= 0;
        // The columns of one row per option are read by takeOption, not as fields.
        for (const QString& field : header.columns)
            perOptionField_ << (field == kOptionText || field == kRightOption ||
                                field == kQuestionNumber);
    }

    void take(int r, const QStringList& cells) {
        const QString number = cell(cells, numberColumn_);
        const bool continues =
            perOption_ && !read_.questions.isEmpty() && (number.isEmpty() || number == number_);
        if (!continues) {
            finish();
            ExchangeQuestion question;
            question.position = r + 1;
            read_.questions << question;
            number_ = number;
            options_ = 0;
        }
        ExchangeQuestion& question = read_.questions.last();
        for (int c = 0; c < cells.size(); ++c) {
            const QString value = cells.at(c).trimmed();
            if (value.isEmpty()) // a blank left empty stays so only before one written
                continue;
            const bool inHeader = c < header_.columns.size();
            if (inHeader && perOptionField_.at(c))
                continue;
            const QString field = inHeader ? header_.columns.at(c) : QString();
            if (!field.isEmpty()) {
                if (!continues || fieldOfColumn(question, field).isEmpty())
                    takeCell(question, field, value);
            } else if (c >= header_.named.size() || !header_.named.at(c)) {
                unnamedWithData_.insert(c);
            }
        }
        if (perOption_)
            takeOption(question, cells);
    }

    void finish() {
        if (read_.questions.isEmpty() || finished_ == read_.questions.size())
            return;
        finished_ = int(read_.questions.size());
        ExchangeQuestion& question = read_.questions.last();
        settleTypeAndAnswer(question);
        noteEmptyBlanks(question);
    }

    QList<int> unnamedWithData() const {
        QList<int> unnamed(unnamedWithData_.cbegin(), unnamedWithData_.cend());
        std::sort(unnamed.begin(), unnamed.end());
        return unnamed;
    }

private:
    static QString cell(const QStringList& cells, int column) {
        return column >= 0 ? cells.value(column).trimmed() : QString();
    }

    void takeOption(ExchangeQuestion& question, const QStringList& cells) {
        const QString text = cell(cells, optionColumn_);
        if (text.isEmpty())
            return;
        if (options_ >= kMaxOptions) {
            question.skipped = wrongOptionCount(++options_);
            return;
        }
        question.options[size_t(options_)] = text;
        if (isRightMark(cell(cells, rightColumn_)))
            question.answer += optionLetter(options_);
        ++options_;
    }

    const SheetHeader& header_;
    ExchangeRead& read_;
    const int numberColumn_; // of the fields of one row per option; -1 for none
    const int rightColumn_;
    const int optionColumn_;
    QList<bool> perOptionField_; // by column
    bool perOption_ = false;
    QString number_; // of the question read, in the one-row-per-option layout
    int options_ = 0;
    int finished_ = 0;
    QSet<int> unnamedWithData_;
};

QString csvField(const QString& text) {
    // Blanks at either end force quotes as well; a"b becomes "a""b".
    const bool plain = !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
                       !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
                       text.trimmed().size() == text.size();
    if (plain)
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

QString headerKey(const QString& name) {
    // Read per row: the blanks \s stands for (space, tab, line breaks, form feed) go
    // without a regular expression.
    QString key = wordlines::foldedWidth(name).toLower();
    key.removeIf([](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); });
    return key;
}

struct SheetQuestionReader::State {
    explicit State(const ColumnMap& columnMap) : map(columnMap) {}

    // Chooses the header among the rows kept: the row among the first ten that names a 题目
    // column and the most fields (a title and notes may stand above it). Below the first
    // row a header names at least one more field, so that a sheet of notes on the columns
    // is none. Then reads the kept rows below it.
    void chooseHeader() {
        decided = true;
        qsizetype mostFields = 0;
        for (const auto& [r, cells] : firstRows) {
            SheetHeader row = readHeader(cells, map);
            const qsizetype fields = row.columns.size() - row.columns.count(QString());
            if (row.hasField(QStringLiteral("题目")) && fields > mostFields &&
                (r == 0 || fields > 1)) {
                headerRow = r;
                header = std::move(row);
                mostFields = fields;
            }
        }
        if (headerRow >= 0) {
            rows.emplace(header, read);
            for (const auto& [r, cells] : firstRows)
                take(r, cells);
        }
        firstRows.clear();
    }
    void take(int r, const QStringList& cells) {
        if (r > headerRow && !isBlankRow(cells))
            rows->take(r, cells);
    }

    ColumnMap map;
    std::map<int, QStringList> firstRows; // the rows that may hold the header, until chosen
    bool decided = false;
    int headerRow = -1;
    SheetHeader header;
    ExchangeRead read;
    std::optional<RowReader> rows;
};

SheetQuestionReader::SheetQuestionReader(const ColumnMap& map)
    : state_(std::make_unique<State>(map)) {}

SheetQuestionReader::~SheetQuestionReader() = default;

void SheetQuestionReader::takeRow(int row, const QStringList& cells) {
    State& s = *state_;
    if (!s.decided && row < kHeaderRows) {
        s.firstRows[row] = cells;
        return;
    }
    if (!s.decided)
        s.chooseHeader();
    if (s.rows)
        s.take(row, cells);
}

Result<ExchangeRead> SheetQuestionReader::finish(const QString& sheetName) {
    State& s = *state_;
    if (!s.decided)
        s.chooseHeader();
    if (s.headerRow < 0)
        return fail(QStringLiteral("工作表“%1”缺少“题目”列（前十行中没有含“题目”“题干”“题目内容”"
                                   "“问题”或“试题”的列名行），可参照导入模板。")
                        .arg(sheetName));
    s.rows->finish();
    ExchangeRead read = std::move(s.read);
    if (s.header.renamed)
        read.notes << QStringLiteral("列的对应（第%1行为列名）：%2")
                          .arg(s.headerRow + 1)
                          .arg(s.header.mapped.join(QStringLiteral("；")));
    QStringList ignored = s.header.ignored;
    for (int c : s.rows->unnamedWithData())
        ignored << QStringLiteral("%1 列（无列名）").arg(columnLetters(c));
    if (!ignored.isEmpty())
        read.notes << QStringLiteral("忽略的列：%1").arg(ignored.join(QStringLiteral("、")));
    return read;
}

Result<ExchangeRead> readQuestionSheet(const Sheet& sheet, const ColumnMap& map) {
    SheetQuestionReader reader(map);
    for (int r = 0; r < sheet.rows.size(); ++r)
        if (!sheet.rows.at(r).isEmpty())
            reader.takeRow(r, sheet.rows.at(r));
    return reader.finish(sheet.name);
}

QStringList mappableFields() {
    QStringList fields = importHeader();
    fields << QStringLiteral("解析") << kAllOptions << kScore << kQuestionNumber << kRightOption
           << kOptionText << kIgnore;
    return fields;
}

Result<ColumnMap> parseColumnMap(const QString& text) {
    ColumnMap map;
    for (const QString& item : text.split(QRegularExpression(QStringLiteral("[,，]")))) {
        if (item.trimmed().isEmpty())
            continue;
        const qsizetype equals = item.indexOf(u'=');
        const QString column = item.left(equals).trimmed();
        const QString name = equals < 0 ? QString() : item.mid(equals + 1).trimmed();
        const QString field = mappableFields().contains(name) ? name : fieldOfHeader(name);
        if (equals < 0 || column.isEmpty())
            return fail(QStringLiteral("--map 的“%1”无效：应写成“列名=字段”，如“题干=题目”")
                            .arg(item.trimmed()));
        if (field.isEmpty() || !mappableFields().contains(field))
            return fail(QStringLiteral("--map 中的字段“%1”无效：应为%2之一")
                            .arg(name, mappableFields().join(QStringLiteral("、"))));
        map.insert(column, field);
    }
    return map;
}

QVector<QStringList> questionSheetRows(const QList<ExchangeQuestion>& questions) {
    const QStringList header = importHeader();
    QVector<QStringList> rows{header};
    rows.reserve(questions.size() + 1);
    for (const ExchangeQuestion& question : questions) {
        QStringList cells;
        cells.reserve(header.size());
        // Each header column gets a cell, empty where the question has no text, so that the
        // columns stay aligned.
        for (const QString& column : header)
            cells << fieldOfColumn(question, column);
        rows << cells;
    }
    return rows;
}

Result<QByteArray> xlsxOfRows(const QVector<QStringList>& rows, const QString& sheetName) {
    return buildXlsx([&](lxw_workbook* book) { return addLayoutSheet(book, sheetName, rows); });
}

QByteArray csvOfRows(const QVector<QStringList>& rows) {
    QString text;
    for (const QStringList& cells : rows) {
        QStringList fields;
        fields.reserve(cells.size());
        for (const QString& cell : cells)
            fields << csvField(cell);
        // The last row ends in a line break too, which readCsv does not take for a further row.
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return "\xEF\xBB\xBF" + text.toUtf8();
}

} // namespace juanzi
