#include "pdfexport.h"
#include "officeprocess.h"

#include "core/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

Result<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    return fail(QStringLiteral("无法读取 LibreOffice 生成的 PDF:%1").arg(file.errorString()));
}

} // namespace

Result<Ended> convertDocxToPdf(const QString& docx, const QString& pdf,
                               const QString& officeProgram, const CancelToken* cancel,
                               int timeLimitMs) {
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
         {QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out,
          link},
         timeLimitMs,
         pdfOfficeMissingMessage(),
         {{QStringLiteral("FONTCONFIG_FILE"), work.filePath(QStringLiteral("fonts.conf"))}},
         cancel});
    if (!run)
        return run.failure();
    if (run->ended == Ended::Cancelled)
        return Ended::Cancelled; // the work folder goes, with whatever LibreOffice left there
    const QString staged = out + QStringLiteral("/document.pdf");
    if (!QFileInfo(staged).isFile())
        return fail(QStringLiteral("LibreOffice 没有生成 PDF 文件。") +
                    (run->log.isEmpty() ? QString() : QStringLiteral("\n") + run->log));
    const Result<QByteArray> bytes = readWhole(staged);
    if (!bytes)
        return bytes.failure();
    if (const Status saved = saveFileWhole(pdf, *bytes); !saved)
        return saved.failure();
    return Ended::Done;
}

QString pdfOfficeMissingMessage() {
    return QStringLiteral("未找到 LibreOffice，无法导出 PDF。请安装软件包 libreoffice-writer。");
}

QString pdfWorkFailureMessage() {
    return kWorkFailure;
}

} // namespace juanzi
