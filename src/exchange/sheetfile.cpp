/*
 * Reads a spreadsheet file into a Sheet of cell texts. readSheetFile loads the bytes and picks a
 * reader by signature and extension: readXlsx for packages, readCsv for text. readCsv decodes the
 * bytes, then a single-use CsvParser walks the text once, collecting characters into a field,
 * fields into a row and rows into the sheet. Failures come back as messages for the user instead
 * of a partial sheet.
 */
#include "sheetfile.h"
#include "importsource.h"

#include <QFileInfo>

namespace juanzi {

namespace {

// Splits CSV text into rows of fields: fields in double quotes may hold commas, line
// breaks and doubled quotes; rows end with LF or CRLF.
class CsvParser {
public:
    explicit CsvParser(const QString& text) : text_(text) {}

    // False when a quoted field is never closed; openedOnLine() tells where it began.
    bool parse(QVector<QStringList>* rows) {
        for (qsizetype i = 0; i < text_.size(); ++i) {
            const QChar c = text_.at(i);
            // Must be tested first: inside quotes, commas and line breaks are text and must not
            // reach the branches below.
            if (inQuotes_) {
                takeQuoted(c, &i);
            } else if (c == QLatin1Char('"') && field_.isEmpty() && !quoted_) {
                inQuotes_ = quoted_ = true;
                openedOn_ = line_;
            } else if (c == QLatin1Char(',')) {
                endField();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // CR LF is consumed as one break, otherwise each line would be followed by a blank
                // row. A lone CR ends a row too.
                if (c == QLatin1Char('\r') && next(i) == QLatin1Char('\n'))
                    ++i;
                endRow(rows);
                ++line_;
            } else {
                field_ += c;
            }
        }
        if (inQuotes_)
            return false;
        if (!field_.isEmpty() || quoted_ || !row_.isEmpty())
            endRow(rows); // the last line had no line break
        while (!rows->isEmpty() && rows->last().isEmpty())
            rows->removeLast();
        return true;
    }
    int openedOnLine() const { return openedOn_; }

private:
    QChar next(qsizetype i) const { return i + 1 < text_.size() ? text_.at(i + 1) : QChar(); }

    void takeQuoted(QChar c, qsizetype* i) {
        if (c == QLatin1Char('"')) {
            // Skips the second quote of a pair, so that "a""b" yields a"b and the field stays
            // open.
            if (next(*i) == QLatin1Char('"')) {
                field_ += c;
                ++*i;
            } else {
                inQuotes_ = false;
            }
            return;
        }
        if (c == QLatin1Char('\r') && next(*i) == QLatin1Char('\n'))
            return; // a line break inside a cell is kept as LF alone
        if (c == QLatin1Char('\n'))
            ++line_;
        field_ += c;
    }
    void endField() {
        row_ << field_;
        field_.clear();
        quoted_ = false;
    }
    void endRow(QVector<QStringList>* rows) {
        endField();
        // Only empty cells at the end go: a,,b,, becomes three cells, the middle one empty. A
        // blank line becomes an empty row, which keeps the index of later rows.
        while (!row_.isEmpty() && row_.last().isEmpty())
            row_.removeLast();
        rows->push_back(row_);
        row_.clear();
    }

    // Held by reference: the text must outlive the parser.
    const QString& text_;
    QString field_;
    QStringList row_;
    bool inQuotes_ = false;
    bool quoted_ = false; // the current field began with a quote
    int line_ = 1;
    int openedOn_ = 0;
};

} // namespace

Result<Sheet> readCsv(const QByteArray& bytes, const QString& label) {
    const std::optional<QString> text = decodeText(bytes);
    if (!text)
        return fail(QStringLiteral("文件 %1 的文字编码无法识别(既不是 UTF-8 也不是 GBK/GB18030)。"
                                   "请在表格软件中另存为“CSV UTF-8”后再试。")
                        .arg(label));
    Sheet sheet;
    // Only the last extension is dropped: a.b.csv gives a.b.
    sheet.name = QFileInfo(label).completeBaseName();
    CsvParser parser(*text);
    if (!parser.parse(&sheet.rows))
        return fail(QStringLiteral("文件 %1 第 %2 行开始的引号没有结束,文件可能不完整。"
                                   "请检查该行的双引号后再试。")
                        .arg(label)
                        .arg(parser.openedOnLine()));
    return sheet;
}

Result<Sheet> readSheetFile(const QString& path, const QString& sheetName) {
    const auto source = readSourceFile(path);
    if (!source)
        return source.failure();
    const QByteArray& bytes = *source;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Content goes before extension, so a zip package named .csv is still read as a workbook.
    if (isZipPackage(bytes) || suffix == QLatin1String("xlsx"))
        return readXlsx(bytes, path, sheetName);
    if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        return fail(QStringLiteral("文件 %1 是旧的 Excel 97-2003 (.xls) 格式,无法读取。"
                                   "请在 Excel 或 WPS 中另存为 .xlsx 或 CSV 后再导入。")
                        .arg(path));
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return readCsv(bytes, path);
    return fail(QStringLiteral("文件 %1 不是 .xlsx 或 .csv 表格,无法读取。").arg(path));
}

} // namespace juanzi
