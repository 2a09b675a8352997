#include "sheetfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace juanzi {

namespace {

// A larger file is refused before it is read: far beyond any question bank.
constexpr qint64 kMaxFileBytes = 128ll << 20;

bool startsWith(const QByteArray& bytes, const char* magic, int size) {
    return bytes.startsWith(QByteArray::fromRawData(magic, size));
}

// The text of CSV bytes: UTF-8 when they are valid UTF-8 (a byte order mark says they must
// be), else GB18030 (which covers GBK), as Chinese Excel saves CSV. False when neither
// decodes them.
bool decodeCsv(const QByteArray& bytes, QString* text) {
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(marked ? bytes.mid(3) : bytes);
    if (!utf8.hasError())
        return true;
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (marked || !gb.isValid())
        return false;
    *text = gb.decode(bytes);
    return !gb.hasError();
}

// Splits CSV text into rows of fields: fields in double quotes may hold commas, line
// breaks and doubled quotes; rows end with LF or CRLF.
class CsvParser {
public:
    explicit CsvParser(const QString& text) : text_(text) {}

    // False when a quoted field is never closed; openedOnLine() tells where it began.
    bool parse(QVector<QStringList>* rows) {
        for (qsizetype i = 0; i < text_.size(); ++i) {
            const QChar c = text_.at(i);
            if (inQuotes_) {
                takeQuoted(c, &i);
            } else if (c == QLatin1Char('"') && field_.isEmpty() && !quoted_) {
                inQuotes_ = quoted_ = true;
                openedOn_ = line_;
            } else if (c == QLatin1Char(',')) {
                endField();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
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
        while (!row_.isEmpty() && row_.last().isEmpty())
            row_.removeLast();
        rows->push_back(row_);
        row_.clear();
    }

    const QString& text_;
    QString field_;
    QStringList row_;
    bool inQuotes_ = false;
    bool quoted_ = false; // the current field began with a quote
    int line_ = 1;
    int openedOn_ = 0;
};

} // namespace

SheetOutcome readCsv(const QByteArray& bytes, const QString& label) {
    SheetOutcome outcome;
    outcome.sheet.name = QFileInfo(label).completeBaseName();
    QString text;
    if (!decodeCsv(bytes, &text)) {
        outcome.error =
            QStringLiteral("文件 %1 的文字编码无法识别(既不是 UTF-8 也不是 GBK/GB18030)。"
                           "请在表格软件中另存为“CSV UTF-8”后再试。")
                .arg(label);
        return outcome;
    }
    CsvParser parser(text);
    if (!parser.parse(&outcome.sheet.rows)) {
        outcome.sheet.rows.clear();
        outcome.error = QStringLiteral("文件 %1 第 %2 行开始的引号没有结束,文件可能不完整。"
                                       "请检查该行的双引号后再试。")
                            .arg(label)
                            .arg(parser.openedOnLine());
    }
    return outcome;
}

SheetOutcome readSheetFile(const QString& path, const QString& sheetName) {
    SheetOutcome outcome;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.error = QStringLiteral("无法打开文件 %1:%2").arg(path, file.errorString());
        return outcome;
    }
    if (file.size() > kMaxFileBytes) {
        outcome.error =
            QStringLiteral("文件 %1 太大(超过 128 MB),无法读取。请拆分成几个文件后再导入。")
                .arg(path);
        return outcome;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) {
        outcome.error = QStringLiteral("无法读取文件 %1:%2").arg(path, file.errorString());
        return outcome;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (bytes.isEmpty())
        outcome.error = QStringLiteral("文件 %1 是空的,没有可读取的内容。").arg(path);
    else if (startsWith(bytes, "PK\x03\x04", 4) || suffix == QLatin1String("xlsx"))
        return readXlsx(bytes, path, sheetName);
    else if (startsWith(bytes, "\xD0\xCF\x11\xE0", 4))
        outcome.error = QStringLiteral("文件 %1 是旧的 Excel 97-2003 (.xls) 格式,无法读取。"
                                       "请在 Excel 或 WPS 中另存为 .xlsx 或 CSV 后再导入。")
                            .arg(path);
    else if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return readCsv(bytes, path);
    else
        outcome.error = QStringLiteral("文件 %1 不是 .xlsx 或 .csv 表格,无法读取。").arg(path);
    return outcome;
}

} // namespace juanzi
