#include "pdfexport.h"
#include "officeprocess.h"

#include "core/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

// The resource lives in a static library: register it before its first use.
static void initFontResource() {
    Q_INIT_RESOURCE(fonts);
}

namespace juanzi {

namespace {

const QString kWorkFailure =
    QStringLiteral("无法建立转换 PDF 用的临时文件夹,请检查磁盘空间和写入权限。");

// A fontconfig file for LibreOffice: our aliases of the Chinese faces first, then the
// system's configuration.
Status writeFontConfig(const QString& folder) {
    initFontResource();
    QFile rule(QStringLiteral(":/fontconfig/juanzi-fonts.conf"));
    if (!rule.open(QIODevice::ReadOnly))
        return fail(kWorkFailure);
    const QString rulePath = folder + QStringLiteral("/juanzi-fonts.conf");
    if (const Status saved = saveFileWhole(rulePath, rule.readAll()); !saved)
        return saved;
    const QString config = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n"
        "  <include ignore_missing=\"yes\">%1</include>\n"
        "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
        "</fontconfig>\n");
    return saveFileWhole(folder + QStringLiteral("/fonts.conf"),
                         config.arg(rulePath.toHtmlEscaped()).toUtf8());
}

// The largest PDF accepted from LibreOffice; a paper's PDF is far smaller.
constexpr qint64 kPdfLimit = qint64(256) << 20;

// What LibreOffice wrote, accepted only as a whole PDF: not empty, within kPdfLimit,
// starting with %PDF- and ending with %%EOF (the PDF end marker lies in the last 1024 bytes).
Result<QByteArray> readPdf(const QString& path) {
    const QString kept = QStringLiteral("原来的 PDF 没有改动。");
    const QString tooLarge =
        QStringLiteral("LibreOffice 生成的 PDF 超过 %1 MB,不像是一份试卷,已丢弃;")
            .arg(kPdfLimit >> 20) +
        kept;
    QFile file(path);
    const auto unreadable = [&file] {
        return fail(QStringLiteral("无法读取 LibreOffice 生成的 PDF:%1").arg(file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    if (file.size() > kPdfLimit)
        return fail(tooLarge);
    QByteArray bytes = file.read(kPdfLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable();
    if (bytes.isEmpty())
        return fail(QStringLiteral("LibreOffice 生成的 PDF 是空文件,已丢弃;") + kept);
    if (bytes.size() > kPdfLimit)
        return fail(tooLarge);
    if (!bytes.startsWith("%PDF-") || !bytes.right(1024).contains("%%EOF"))
        return fail(QStringLiteral("LibreOffice 生成的文件不是完整的 PDF,已丢弃;") + kept +
                    QStringLiteral("请检查 LibreOffice 能否正常打开这份文档,再试一次。"));
    return bytes;
}

// 五号, the body size of a paper, in the whole points Math takes.
constexpr int kFormulaBaseSize = 11;

// LibreOffice sets the equations of a Word file at Math's base size, whatever size their
// runs name: the base size of the body text keeps them at the size of the text around them.
QString formulaSettings() {
    return QStringLiteral("<item oor:path=\"/org.openoffice.Office.Math/StandardFormat\">"
                          "<prop oor:name=\"BaseSize\" oor:op=\"fuse\"><value>%1</value></prop>"
                          "</item>")
        .arg(kFormulaBaseSize);
}

} // namespace

Result<Ended> convertDocxToPdf(const QString& docx, const QString& pdf,
                               const QString& officeProgram, const CancelToken* cancel,
                               int timeLimitMs, bool destinations) {
    if (!QFileInfo(docx).isFile())
        return fail(QStringLiteral("找不到要转换的文档 %1。").arg(docx));
    QTemporaryDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    const QString out = work.filePath(QStringLiteral("out"));
    if (!work.isValid() || !QDir().mkpath(in) || !QDir().mkpath(out))
        return fail(kWorkFailure, work.errorString());
    // The document goes to LibreOffice through a link of a plain name: a name that looks
    // like an option cannot disturb the call, and nothing is copied.
    const QString link = in + QStringLiteral("/document.docx");
    if (!QFile::link(QFileInfo(docx).absoluteFilePath(), link))
        return fail(kWorkFailure, link);
    if (const Status fonts = writeFontConfig(work.path()); !fonts)
        return fonts.failure();
    const Result<OfficeRun> run = runOffice(
        {officeProgram.isEmpty() ? QStringLiteral("soffice") : officeProgram,
         {QStringLiteral("--convert-to"),
          destinations
              ? QStringLiteral("pdf:writer_pdf_Export:{\"ExportBookmarksToPDFDestination\":"
                               "{\"type\":\"boolean\",\"value\":\"true\"}}")
              : QStringLiteral("pdf"),
          QStringLiteral("--outdir"), out, link},
         timeLimitMs,
         pdfOfficeMissingMessage(),
         {{QStringLiteral("FONTCONFIG_FILE"), work.filePath(QStringLiteral("fonts.conf"))}},
         cancel,
         formulaSettings()});
    if (!run)
        return run.failure();
    if (run->ended == Ended::Cancelled)
        return Ended::Cancelled; // the work folder goes, with whatever LibreOffice left there
    const QString staged = out + QStringLiteral("/document.pdf");
    if (!QFileInfo(staged).isFile())
        return fail(QStringLiteral("LibreOffice 没有生成 PDF 文件。") +
                    (run->log.isEmpty() ? QString() : QStringLiteral("\n") + run->log));
    const Result<QByteArray> bytes = readPdf(staged);
    if (!bytes)
        return bytes.failure();
    if (const Status saved = saveFileWhole(pdf, *bytes); !saved)
        return saved.failure();
    return Ended::Done;
}

namespace {

// The dictionary of object `number` ("N 0 obj" up to its stream or "endobj"); empty when
// there is none.
QByteArray objectText(const QByteArray& pdf, const QByteArray& number) {
    const QByteArray head = number + " 0 obj";
    qsizetype at = 0;
    while ((at = pdf.indexOf(head, at)) >= 0) {
        if (at == 0 || pdf.at(at - 1) == '\n' || pdf.at(at - 1) == '\r' || pdf.at(at - 1) == ' ')
            break;
        at += head.size();
    }
    if (at < 0)
        return {};
    const qsizetype end = pdf.indexOf("endobj", at);
    QByteArray text = pdf.mid(at + head.size(), end < 0 ? -1 : end - at - head.size());
    if (const qsizetype stream = text.indexOf("stream"); stream >= 0)
        text.truncate(stream);
    return text;
}

QByteArray referenced(const QByteArray& text, const char* key) {
    const QRegularExpression ref(QStringLiteral("/%1\\s*(\\d+)\\s+0\\s+R").arg(QLatin1String(key)));
    return ref.match(QString::fromLatin1(text)).captured(1).toLatin1();
}

// The page objects under the page tree node `number`, in order; at most 64 levels deep.
void collectPages(const QByteArray& pdf, const QByteArray& number, QList<QByteArray>& pages,
                  int depth = 0) {
    const QByteArray node = objectText(pdf, number);
    static const QRegularExpression kids(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    const QRegularExpressionMatch m = kids.match(QString::fromLatin1(node));
    if (!m.hasMatch() || depth > 64) {
        pages << number;
        return;
    }
    static const QRegularExpression kid(QStringLiteral("(\\d+)\\s+0\\s+R"));
    for (const QRegularExpressionMatch& k : kid.globalMatch(m.captured(1)))
        collectPages(pdf, k.captured(1).toLatin1(), pages, depth + 1);
}

} // namespace

PdfPages readPdfPages(const QByteArray& pdf) {
    static const QRegularExpression catalog(QStringLiteral("/Type\\s*/Catalog"));
    const QString text = QString::fromLatin1(pdf);
    const QRegularExpressionMatch found = catalog.match(text);
    if (!found.hasMatch())
        return {};
    // The catalog's dictionary runs from the last "obj" before its type to the next "endobj".
    const qsizetype from = text.lastIndexOf(QStringLiteral(" obj"), found.capturedStart());
    const qsizetype to = text.indexOf(QStringLiteral("endobj"), found.capturedStart());
    if (from < 0 || to < 0)
        return {};
    const QByteArray root = pdf.mid(from, to - from);
    QList<QByteArray> pages;
    if (const QByteArray tree = referenced(root, "Pages"); !tree.isEmpty())
        collectPages(pdf, tree, pages);
    PdfPages result;
    result.count = int(pages.size());
    const QByteArray dests = referenced(root, "Dests");
    if (dests.isEmpty())
        return result;
    static const QRegularExpression destination(QStringLiteral(
        "/([A-Za-z0-9_.-]+)\\s*\\[\\s*(\\d+)\\s+0\\s+R\\s*(?:/XYZ\\s+([-\\d.]+)\\s+([-\\d.]+))?"));
    for (const QRegularExpressionMatch& m :
         destination.globalMatch(QString::fromLatin1(objectText(pdf, dests)))) {
        const qsizetype page = pages.indexOf(m.captured(2).toLatin1());
        if (page < 0)
            continue;
        result.destinationPage.insert(m.captured(1), int(page));
        if (!m.captured(3).isEmpty())
            result.destinationPoint.insert(
                m.captured(1), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return result;
}

QString pdfOfficeMissingMessage() {
    return QStringLiteral("未找到 LibreOffice，无法导出 PDF。请安装软件包 libreoffice-writer。");
}

QString pdfWorkFailureMessage() {
    return kWorkFailure;
}

} // namespace juanzi
