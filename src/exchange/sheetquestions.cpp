#include "sheetquestions.h"

#include "core/questiontypes.h"
#include "importlayout.h"
#include "questionfields.h"
#include "xlsxbook.h"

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

bool isBlankRow(const QStringList& cells) {
    return std::all_of(cells.cbegin(), cells.cend(),
                       [](const QString& cell) { return cell.trimmed().isEmpty(); });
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

ExchangeRead readQuestionSheet(const Sheet& sheet) {
    ExchangeRead read;
    if (sheet.rows.isEmpty() || isBlankRow(sheet.rows.first())) {
        read.error = QStringLiteral("工作表“%1”的第一行没有列名：第一行应是“题型”“题目”等列名，"
                                    "可参照导入模板。")
                         .arg(sheet.name);
        return read;
    }
    const QStringList layout = importHeader();
    QStringList columns; // per column of the sheet: its layout name, or empty when ignored
    QStringList ignored;
    for (const QString& cell : sheet.rows.first()) {
        const QString name = cell.trimmed();
        const bool taken = layout.contains(name) && !columns.contains(name);
        columns << (taken ? name : QString());
        if (!taken && !name.isEmpty())
            ignored << (layout.contains(name) ? QStringLiteral("%1（重复）").arg(name) : name);
    }
    QStringList missing;
    for (const ImportColumn& column : importColumns())
        if (column.required && !columns.contains(column.name))
            missing << column.name;
    if (!missing.isEmpty()) {
        read.error = QStringLiteral("工作表“%1”缺少“%2”列")
                         .arg(sheet.name, missing.join(QStringLiteral("”、“")));
        return read;
    }
    if (!ignored.isEmpty())
        read.notes << QStringLiteral("忽略的列：%1").arg(ignored.join(QStringLiteral("、")));

    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows.at(r);
        if (isBlankRow(cells))
            continue;
        ExchangeQuestion question;
        question.position = r + 1;
        for (int c = 0; c < qMin(cells.size(), columns.size()); ++c) {
            const QString value = cells.at(c).trimmed();
            if (!value.isEmpty()) // a blank left empty stays so only before one written
                setFieldOfColumn(question, columns.at(c), value);
        }
        noteEmptyBlanks(question);
        read.questions << question;
    }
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

QByteArray xlsxOfRows(const QVector<QStringList>& rows, const QString& sheetName, QString* error) {
    return buildXlsx([&](lxw_workbook* book) { return addLayoutSheet(book, sheetName, rows); },
                     error);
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
