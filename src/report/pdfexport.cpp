/*
 * Answers PDF requests with one fixed message that LibreOffice was not found: the arguments are
 * ignored, nothing is converted, and the report's result carries only that text.
 */
#include "pdfexport.h"

namespace juanzi {

QString convertDocxToPdf(const QString&, const QString&, const QString&,
                         const std::function<void()>&, int) {
    return pdfOfficeMissingMessage();
}

QString pdfOfficeMissingMessage() {
    return QStringLiteral("未找到 LibreOffice，无法导出 PDF。请安装软件包 libreoffice-writer。");
}

ReportResult MakePdfReport(const clsCurrentDb&, const QString&, ReportMode, const QString&,
                           const ReportHooks&) {
    ReportResult result;
    result.message = pdfOfficeMissingMessage();
    return result;
}

} // namespace juanzi
