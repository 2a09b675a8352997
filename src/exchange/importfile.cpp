/*
 * Turns one question file into an ExchangeRead by finding out its format and handing it to the
 * reader for that format. readQuestionFile loads the bytes once and sorts them three ways: zip
 * packages go to readPackage, old binary Office files to readConverted, and the rest to readText.
 * A converted file comes back through readPackage, so new and old Office files end in the same
 * readers. Content decides before the extension in most places; the extension settles damaged
 * packages, CSV and what the text tests leave open.
 */
#include "importfile.h"

#include "aikenformat.h"
#include "giftformat.h"
#include "importsource.h"
#include "moodlexml.h"
#include "office/officeprocess.h"
#include "ooxml/docxpackage.h"
#include "ooxml/reportfailure.h"
#include "sheetfile.h"
#include "sheetquestions.h"
#include "wordbank.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace juanzi {

namespace {

Failure notImportable(const QString& path) {
    return fail(QStringLiteral("文件“%1”不是可导入的格式（支持 .xlsx、.xls、.csv、.docx、.doc、"
                               ".txt 题库、GIFT、Aiken、Moodle XML）")
                    .arg(path));
}

// The readers of the text formats tell what is wrong without naming the file.
Result<ExchangeRead> namingFile(Result<ExchangeRead> read, const QString& path) {
    // A message that already holds the path passes unchanged, so the user never sees the file
    // named twice. A successful read passes through untouched.
    if (!read && !read.message().contains(path))
        return fail(QStringLiteral("无法读取文件“%1”：%2").arg(path, read.message()));
    return read;
}

Result<ExchangeRead> fromSheet(const Result<Sheet>& sheet, const QString& path,
                               const ColumnMap& map) {
    return sheet ? namingFile(readQuestionSheet(*sheet, map), path) : sheet.failure();
}

// Damaged means the package could not be opened, Other that it opened but holds neither main part.
// Only Damaged lets readPackage fall back on the extension.
enum class PackageKind { Workbook, Document, Other, Damaged };

PackageKind packageKind(const QByteArray& bytes, const QString& path) {
    // The package is opened here just to look for its main part, with a budget of its own; the
    // reader chosen afterwards starts again from the same bytes.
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
                                 const QString& suffix, const QString& sheetName,
                                 const ColumnMap& map) {
    const PackageKind kind = packageKind(bytes, path);
    const bool damaged = kind == PackageKind::Damaged;
    // A sound package is judged by its parts alone: a Word document renamed to .xlsx has kind
    // Document and skips this branch. A damaged one named .xlsx enters it, while a damaged one
    // with neither extension ends at notImportable.
    if (kind == PackageKind::Workbook || (damaged && suffix == QLatin1String("xlsx"))) {
        // Row by row into questions: the rows of a large sheet are never held all at once.
        SheetQuestionReader reader(map);
        // The lambda fills `reader` by reference during this call, so finish() may run only after
        // it has returned successfully. On failure the rows taken so far are dropped with the
        // reader.
        const Result<QString> name =
            readXlsxRows(bytes, path, sheetName, [&reader](int row, const QStringList& cells) {
                reader.takeRow(row, cells);
            });
        if (!name)
            return name.failure();
        return namingFile(reader.finish(*name), path);
    }
    if (kind == PackageKind::Document || (damaged && suffix == QLatin1String("docx")))
        return namingFile(readWordBank(bytes, path), path);
    return notImportable(path);
}

bool looksLikeGift(const QString& text) {
    // Matches a line that starts with a ::title:: or $CATEGORY:, or a brace opening an answer.
    // "{}", "{=4}" and "{TRUE}" match, but "{a, b}" does not, so ordinary braces in a question are
    // not taken for GIFT.
    static const QRegularExpression marks(
        QStringLiteral("(^|\\n)\\s*(::[^\\n]*::|\\$CATEGORY:)|\\{\\s*(\\}|[=~#]|T(RUE)?\\s*\\}|"
                       "F(ALSE)?\\s*\\})"));
    return marks.match(text).hasMatch();
}

bool looksLikeAiken(const QString& text) {
    // "ANSWER: B", also of several letters ("ANSWER: AC"), with a full-width colon or with
    // words after the letters, as Chinese exports write it.
    static const QRegularExpression answerLine(
        QStringLiteral("^ANSWER\\s*[:：]\\s*[A-Fa-f]+(?![A-Za-z])"),
        QRegularExpression::MultilineOption);
    return answerLine.match(text).hasMatch();
}

// Moodle XML, GIFT or Aiken by their content; a CSV sheet by its extension.
Result<ExchangeRead> readText(const QByteArray& bytes, const QString& path, const QString& suffix,
                              const ColumnMap& map) {
    // Tested before any content, so a .csv file is read as a sheet even if its cells hold GIFT or
    // Aiken marks.
    if (suffix == QLatin1String("csv"))
        return fromSheet(readCsv(bytes, path), path, map);
    const std::optional<QString> decoded = decodeText(bytes);
    if (!decoded)
        return fail(QStringLiteral("无法读取文件“%1”：文字编码无法识别（既不是 UTF-8 也不是 "
                                   "GBK/GB18030）。请另存为 UTF-8 编码后再试。")
                        .arg(path));
    const QString& text = *decoded;
    const QString start = text.left(256).trimmed();
    // The XML reader gets the original bytes; the decoded text serves only to recognise the
    // format.
    if (start.startsWith(QLatin1String("<?xml")) || start.startsWith(QLatin1String("<quiz")))
        return namingFile(readMoodleXml(bytes), path);
    // The order matters: a text with both kinds of marks is read as GIFT. The .gift extension
    // counts only after both tests, so an Aiken text named .gift is still read as Aiken.
    if (looksLikeGift(text))
        return namingFile(readGift(text), path);
    if (looksLikeAiken(text))
        return namingFile(readAiken(text), path);
    if (suffix == QLatin1String("gift"))
        return namingFile(readGift(text), path);
    // The last resort for text. A file with another extension is accepted if questions are found;
    // if not, only .txt keeps the reader's own reason, and others are told the format is not
    // importable.
    Result<ExchangeRead> bank = readTextBank(text, path);
    if (bank || suffix == QLatin1String("txt"))
        return bank;
    return notImportable(path);
}

// An Office 97-2003 file (.doc, .xls) converted by LibreOffice to .docx or .xlsx and read
// as that; `toSuffix` names the format. The copy lives in a temporary folder only.
Result<ExchangeRead> readConverted(const QString& path, const QString& toSuffix,
                                   const QString& sheetName, const ColumnMap& map,
                                   const CancelToken* cancel) {
    // The folder is deleted when `work` goes out of scope, so the converted file must be loaded
    // into memory before this function returns.
    const QTemporaryDir work;
    const QString in = work.filePath(QFileInfo(path).fileName());
    // The link target is absolute because a relative one would be resolved from the temporary
    // folder.
    if (!work.isValid() || !QFile::link(QFileInfo(path).absoluteFilePath(), in))
        return fail(QStringLiteral("无法为转换文件“%1”准备临时文件夹，请检查磁盘空间。").arg(path));
    const QString missing =
        QStringLiteral("文件“%1”是旧的 Office 97-2003 格式，需要 LibreOffice 才能读取。请安装 "
                       "LibreOffice，或在 Word、Excel、WPS 中另存为 .docx、.xlsx 后再导入。")
            .arg(path);
    const Result<OfficeRun> run = runOffice(
        {QStringLiteral("soffice"),
         {QStringLiteral("--convert-to"), toSuffix, QStringLiteral("--outdir"), work.path(), in},
         120000,
         missing,
         {},
         cancel});
    if (!run)
        return run.failure();
    // A cancelled run counts as a successful Result, so it needs its own test before the output
    // file is looked for.
    if (run->ended == Ended::Cancelled)
        return fail(QStringLiteral("已取消读取文件“%1”。").arg(path));
    // Only the last extension is replaced: "a.b.doc" gives "a.b.docx".
    const QString out = work.filePath(QFileInfo(path).completeBaseName() + u'.' + toSuffix);
    // A missing output file becomes a failure too, so both cases share the message below, which
    // carries the run's log.
    const Result<QByteArray> converted =
        QFileInfo(out).isFile() ? readSourceFile(out) : Result<QByteArray>(fail(QString()));
    if (!converted)
        return fail(QStringLiteral("LibreOffice 无法转换文件“%1”，文件可能已损坏。请在 Word、"
                                   "Excel 或 WPS 中另存为 .docx、.xlsx 后再导入。")
                        .arg(path),
                    run->log);
    // `path` is still the user's file, so messages name that and not the temporary one.
    return readPackage(*converted, path, toSuffix, sheetName, map);
}

} // namespace

Result<ExchangeRead> readQuestionFile(const QString& path, const QString& sheetName,
                                      const ColumnMap& map, const CancelToken* cancel) {
    const auto read = readSourceFile(path);
    if (!read)
        return read.failure();
    const QByteArray& source = *read;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A file named .xlsx or .docx goes to readPackage even if it is no zip, so that the reader of
    // its format reports the problem instead of the text readers.
    if (isZipPackage(source) || suffix == QLatin1String("xlsx") || suffix == QLatin1String("docx"))
        return readPackage(source, path, suffix, sheetName, map);
    // .doc and .xls files share this signature, so the extension must say which one it is;
    // appending "x" then gives the format to convert to.
    if (source.startsWith("\xD0\xCF\x11\xE0")) {
        if (suffix == QLatin1String("doc") || suffix == QLatin1String("xls"))
            return readConverted(path, suffix + QLatin1Char('x'), sheetName, map, cancel);
        return fail(
            QStringLiteral("文件“%1”是旧的 Office 97-2003 格式，但扩展名不是 .doc 或 "
                           ".xls，无法判断它是 Word 还是 Excel 文件。请改正扩展名，或另存为 "
                           ".docx、.xlsx 后再导入。")
                .arg(path));
    }
    return readText(source, path, suffix, map);
}

} // namespace juanzi

namespace juanzi {

// Judges by name and size without opening the file. The limit is 4 × 1,048,576 = 4,194,304 bytes,
// and a file of exactly that size is not yet slow.
bool isSlowToRead(const QString& path) {
    const QFileInfo file(path);
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("doc") || suffix == QLatin1String("xls") ||
           file.size() > (4 << 20);
}

} // namespace juanzi
