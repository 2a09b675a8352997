#include "importfile.h"

#include "aikenformat.h"
#include "giftformat.h"
#include "importsource.h"
#include "moodlexml.h"
#include "ooxml/docxpackage.h"
#include "ooxml/reportfailure.h"
#include "sheetfile.h"
#include "sheetquestions.h"
#include "wordbank.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace juanzi {

namespace {

Failure notImportable(const QString& path) {
    return fail(QStringLiteral("文件“%1”不是可导入的格式（支持 .xlsx、.csv、.docx、GIFT、"
                               "Aiken、Moodle XML）")
                    .arg(path));
}

// The readers of the text formats tell what is wrong without naming the file.
Result<ExchangeRead> namingFile(Result<ExchangeRead> read, const QString& path) {
    if (!read && !read.message().contains(path))
        return fail(QStringLiteral("无法读取文件“%1”：%2").arg(path, read.message()));
    return read;
}

Result<ExchangeRead> fromSheet(const Result<Sheet>& sheet, const QString& path) {
    return sheet ? namingFile(readQuestionSheet(*sheet), path) : sheet.failure();
}

enum class PackageKind { Workbook, Document, Other, Damaged };

PackageKind packageKind(const QByteArray& bytes, const QString& path) {
    try {
        ReadBudget budget;
        const PackageReader package(bytes, path, budget);
        if (package.contains("xl/workbook.xml"))
            return PackageKind::Workbook;
        if (package.contains("word/document.xml"))
            return PackageKind::Document;
        return PackageKind::Other;
    } catch (const ReportFailure&) {
        return PackageKind::Damaged;
    }
}

// A .xlsx or .docx by its parts; a damaged package by its extension, whose reader then
// says what is wrong with it.
Result<ExchangeRead> readPackage(const QByteArray& bytes, const QString& path,
                                 const QString& suffix, const QString& sheetName) {
    const PackageKind kind = packageKind(bytes, path);
    const bool damaged = kind == PackageKind::Damaged;
    if (kind == PackageKind::Workbook || (damaged && suffix == QLatin1String("xlsx")))
        return fromSheet(readXlsx(bytes, path, sheetName), path);
    if (kind == PackageKind::Document || (damaged && suffix == QLatin1String("docx")))
        return namingFile(readWordBank(bytes, path), path);
    return notImportable(path);
}

bool looksLikeGift(const QString& text) {
    static const QRegularExpression marks(
        QStringLiteral("(^|\\n)\\s*(::[^\\n]*::|\\$CATEGORY:)|\\{\\s*(\\}|[=~#]|T(RUE)?\\s*\\}|"
                       "F(ALSE)?\\s*\\})"));
    return marks.match(text).hasMatch();
}

bool looksLikeAiken(const QString& text) {
    static const QRegularExpression answerLine(QStringLiteral("^ANSWER:\\s*[A-Za-z]\\s*$"),
                                               QRegularExpression::MultilineOption);
    return answerLine.match(text).hasMatch();
}

// Moodle XML, GIFT or Aiken by their content; a CSV sheet by its extension.
Result<ExchangeRead> readText(const QByteArray& bytes, const QString& path, const QString& suffix) {
    if (suffix == QLatin1String("csv"))
        return fromSheet(readCsv(bytes, path), path);
    const std::optional<QString> decoded = decodeText(bytes);
    if (!decoded)
        return fail(QStringLiteral("无法读取文件“%1”：文字编码无法识别（既不是 UTF-8 也不是 "
                                   "GBK/GB18030）。请另存为 UTF-8 编码后再试。")
                        .arg(path));
    const QString& text = *decoded;
    const QString start = text.left(256).trimmed();
    if (start.startsWith(QLatin1String("<?xml")) || start.startsWith(QLatin1String("<quiz")))
        return namingFile(readMoodleXml(bytes), path);
    if (looksLikeGift(text))
        return namingFile(readGift(text), path);
    if (looksLikeAiken(text))
        return namingFile(readAiken(text), path);
    if (suffix == QLatin1String("gift"))
        return namingFile(readGift(text), path);
    return notImportable(path);
}

} // namespace

Result<ExchangeRead> readQuestionFile(const QString& path, const QString& sheetName) {
    const auto read = readSourceFile(path);
    if (!read)
        return read.failure();
    const QByteArray& source = *read;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (isZipPackage(source) || suffix == QLatin1String("xlsx") || suffix == QLatin1String("docx"))
        return readPackage(source, path, suffix, sheetName);
    if (source.startsWith("\xD0\xCF\x11\xE0"))
        return fail(QStringLiteral("文件“%1”是旧的 Office 97-2003 格式（.xls 或 .doc），无法读取。"
                                   "请在 Excel、Word 或 WPS 中另存为 .xlsx 或 .docx 后再导入。")
                        .arg(path));
    return readText(source, path, suffix);
}

} // namespace juanzi
