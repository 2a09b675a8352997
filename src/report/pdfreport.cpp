#include "pdfreport.h"

#include "core/currentdb.h"
#include "core/settings.h"
#include "office/pdfexport.h"

#include <QTemporaryDir>
#include <optional>

namespace juanzi {

Result<ReportRun> MakePdfReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                                const QString& pdfPath, const ReportHooks& hooks) {
    const QString pdf = QStringLiteral("PDF ");
    const QString refused = refusedTarget(pdf, pdfPath, db, {UserFolder() + templateFileName()});
    if (!refused.isEmpty())
        return fail(refused);
    QTemporaryDir work;
    if (!work.isValid())
        return fail(pdfWorkFailureMessage());
    const QString docx = work.filePath(QStringLiteral("document.docx"));
    ReportHooks documentHooks = hooks;
    documentHooks.outputPath = docx;
    documentHooks.openDocument = {};
    // The progress display stays up from the document to the end of the conversion.
    documentHooks.showProgress = [&hooks](bool visible) {
        if (visible && hooks.showProgress)
            hooks.showProgress(true);
    };
    Result<ReportRun> result = MakeWordReport(db, PaperName, mode, documentHooks);
    if (result && result->ended == Ended::Done) {
        const QString overSource = refusedTarget(pdf, pdfPath, db, result->sources);
        if (!overSource.isEmpty())
            result = fail(overSource);
    }
    if (result && result->ended == Ended::Done) {
        if (hooks.setProgressMaximum)
            hooks.setProgressMaximum(0); // busy: LibreOffice tells no progress
        std::optional<Result<Ended>> converted;
        runSlow(hooks.runSlow, QStringLiteral("正在把试卷转换为 PDF…"),
                [&](const CancelToken& cancel) {
                    converted = convertDocxToPdf(docx, pdfPath, hooks.officeProgram, &cancel);
                });
        if (!*converted)
            result = fail(converted->message());
        else
            result->ended = **converted;
    }
    if (hooks.showProgress)
        hooks.showProgress(false);
    if (result && result->ended == Ended::Done && hooks.openDocument &&
        !hooks.openDocument(pdfPath))
        result->notice = QStringLiteral("PDF 已生成,但没有程序能打开它:\n%1").arg(pdfPath);
    return result;
}

} // namespace juanzi
