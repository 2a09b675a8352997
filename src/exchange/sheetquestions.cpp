#include "sheetquestions.h"

#include "core/questiontypes.h"
#include "importkinds.h"
#include "importlayout.h"
#include "questionfields.h"
#include "xlsxbook.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace juanzi {

namespace {

// Names each blank left empty before the last one written: it keeps its place, so that
// the others keep theirs.
void noteEmptyBlanks(ExchangeQuestion& question) {
    if (question.type != kFillIn)
        return;
    for (int i = 0; i < question.blanks.size(); ++i)
        if (question.blanks.at(i).isEmpty())
            question.problems << QStringLiteral("第%1个空（K%1列）没有答案").arg(i + 1);
}

// The first row of a sheet: per column the layout's name it holds, empty for a column
// ignored, and whether it has a name at all; the names ignored, in the sheet's order.
struct SheetHeader {
    QStringList columns;
    QList<bool> named;
    QStringList ignored;
};

// The layout's name for a header other sheets use: "正确答案" for 答案, "选项A" for A …
QString layoutName(const QString& name) {
    static const QHash<QString, QString> others = [] {
        QHash<QString, QString> names{{QStringLiteral("正确答案"), QStringLiteral("答案")},
                                      {QStringLiteral("题干"), QStringLiteral("题目")},
                                      {QStringLiteral("难度"), QStringLiteral("难易度")}};
        for (int i = 0; i < kMaxOptions; ++i)
            names.insert(QStringLiteral("选项") + optionLetter(i), QString(optionLetter(i)));
        return names;
    }();
    return others.value(name, name);
}

SheetHeader readHeader(const QStringList& cells) {
    const QStringList layout = importHeader();
    SheetHeader header;
    for (const QString& cell : cells) {
        const QString name = cell.trimmed();
        const QString column = layoutName(name);
        const bool taken = layout.contains(column) && !header.columns.contains(column);
        header.columns << (taken ? column : QString());
        header.named << !name.isEmpty();
        if (!taken && !name.isEmpty())
            header.ignored << (layout.contains(column) ? QStringLiteral("%1（重复）").arg(name)
                                                       : name);
    }
    return header;
}

// A column's letters as a spreadsheet shows them: A…Z, AA….
QString columnLetters(int index) {
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

bool isBlankRow(const QStringList& cells) {
    return std::all_of(cells.cbegin(), cells.cend(),
                       [](const QString& cell) { return cell.trimmed().isEmpty(); });
}

// The layout's required columns the header lacks.
QStringList missingColumns(const SheetHeader& header) {
    QStringList missing;
    for (const ImportColumn& column : importColumns())
        if (column.required && !header.columns.contains(column.name))
            missing << column.name;
    return missing;
}

// Whether the row holds a title only: one cell with text, as above a sheet's header.
bool isTitleRow(const QStringList& cells) {
    return std::count_if(cells.cbegin(), cells.cend(),
                         [](const QString& cell) { return !cell.trimmed().isEmpty(); }) == 1;
}

// A question's type by the name the sheet gives it ("单选题" is a 选择题), its answer in the
// stored form.
void settleTypeAndAnswer(ExchangeQuestion& question) {
    if (const QString type = kindTypes().value(question.type); !type.isEmpty())
        question.type = type;
    settleAnswer(question);
}

QString csvField(const QString& text) {
    const bool plain = !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
                       !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
                       text.trimmed().size() == text.size();
    if (plain)
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

Result<ExchangeRead> readQuestionSheet(const Sheet& sheet) {
    if (sheet.rows.isEmpty() || isBlankRow(sheet.rows.first()))
        return fail(QStringLiteral("工作表“%1”的第一行没有列名：第一行应是“题型”“题目”等列名，"
                                   "可参照导入模板。")
                        .arg(sheet.name));
    // A title in the first row may stand above the header.
    int headerRow = 0;
    SheetHeader header = readHeader(sheet.rows.first());
    QStringList missing = missingColumns(header);
    if (!missing.isEmpty() && sheet.rows.size() > 1 && isTitleRow(sheet.rows.first())) {
        const SheetHeader below = readHeader(sheet.rows.at(1));
        if (missingColumns(below).isEmpty()) {
            headerRow = 1;
            header = below;
            missing.clear();
        }
    }
    if (!missing.isEmpty())
        return fail(QStringLiteral("工作表“%1”缺少“%2”列")
                        .arg(sheet.name, missing.join(QStringLiteral("”、“"))));
    ExchangeRead read;
    QSet<int> unnamedWithData;
    for (int r = headerRow + 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows.at(r);
        if (isBlankRow(cells))
            continue;
        ExchangeQuestion question;
        question.position = r + 1;
        for (int c = 0; c < cells.size(); ++c) {
            const QString value = cells.at(c).trimmed();
            if (value.isEmpty()) // a blank left empty stays so only before one written
                continue;
            if (c < header.named.size() && !header.columns.at(c).isEmpty())
                setFieldOfColumn(question, header.columns.at(c), value);
            else if (c >= header.named.size() || !header.named.at(c))
                unnamedWithData.insert(c);
        }
        settleTypeAndAnswer(question);
        noteEmptyBlanks(question);
        read.questions << question;
    }
    QStringList ignored = header.ignored;
    QList<int> unnamed(unnamedWithData.cbegin(), unnamedWithData.cend());
    std::sort(unnamed.begin(), unnamed.end());
    for (int c : unnamed)
        ignored << QStringLiteral("%1 列（无列名）").arg(columnLetters(c));
    if (!ignored.isEmpty())
        read.notes << QStringLiteral("忽略的列：%1").arg(ignored.join(QStringLiteral("、")));
    return read;
}

QVector<QStringList> questionSheetRows(const QList<ExchangeQuestion>& questions) {
    const QStringList header = importHeader();
    QVector<QStringList> rows{header};
    rows.reserve(questions.size() + 1);
    for (const ExchangeQuestion& question : questions) {
        QStringList cells;
        cells.reserve(header.size());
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
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return "\xEF\xBB\xBF" + text.toUtf8();
}

} // namespace juanzi
