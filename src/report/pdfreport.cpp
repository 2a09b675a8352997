/*
 * Makes a paper's PDF by writing the Word document into a temporary folder and having LibreOffice
 * convert it. The target path is checked before any work and again once the document's source
 * files are known. Folded question papers in the standard style are laid out twice to get their
 * page numbers, with a plain conversion to fall back on. The caller's hooks are wrapped, so the
 * Word step neither opens its document nor hides the progress display.
 */
#include "pdfreport.h"

#include "pagesetup.h"

#include "core/currentdb.h"
#include "core/filecopy.h"
#include "core/savefile.h"
#include "core/settings.h"
#include "office/pdfexport.h"
#include "ooxml/reportfailure.h"

#include <QTemporaryDir>
#include <optional>

namespace juanzi {

namespace {

// A folded paper through LibreOffice, whose footers cannot compute the halves' numbers:
// laid out once with its blocks marked, then given a section per sheet whose footer writes
// them out, and converted again. Where a sheet begins inside a block, or the second layout
// counts other sheets than the first, the document's own footers stand (the sheet's number).
Result<Ended> convertFoldedPaper(const QString& docx, const QString& pdf, const PaperLayout& layout,
                                 const QString& officeProgram, const CancelToken& cancel) {
    QTemporaryDir work;
    const Result<QByteArray> bytes = readFileWhole(docx);
    if (work.isValid() && bytes) {
        const QString marked = work.filePath(QStringLiteral("marked.docx"));
        const QString first = work.filePath(QStringLiteral("first.pdf"));
        QByteArray numbered;
        try {
            if (saveFileWhole(marked, withBlockMarks(*bytes))) {
                const Result<Ended> laidOut =
                    convertDocxToPdf(marked, first, officeProgram, &cancel, 300000, true);
                // A failed or cancelled conversion ends the run here; the plain conversion is not
                // tried after it.
                if (!laidOut || *laidOut == Ended::Cancelled)
                    return laidOut;
                const Result<QByteArray> firstPdf = readFileWhole(first);
                const PdfPages pages = firstPdf ? readPdfPages(*firstPdf) : PdfPages();
                // Built from the unmarked bytes: the marked copy serves only to learn on which
                // page and at which point each block lands.
                numbered = withSheetFooters(*bytes, pages.destinationPage, pages.count, layout.page,
                                            layout.seal, layout.duplex, pages.destinationPoint);
                const QString numberedDocx = work.filePath(QStringLiteral("numbered.docx"));
                const QString second = work.filePath(QStringLiteral("second.pdf"));
                if (!numbered.isEmpty() && saveFileWhole(numberedDocx, numbered)) {
                    const Result<Ended> done =
                        convertDocxToPdf(numberedDocx, second, officeProgram, &cancel);
                    if (!done || *done == Ended::Cancelled)
                        return done;
                    const Result<QByteArray> secondPdf = readFileWhole(second);
                    // The footers were written for the first layout's sheets. If that had 3 and
                    // this one has 4, the numbers would be wrong, so the result is dropped and the
                    // plain conversion below runs.
                    if (secondPdf && readPdfPages(*secondPdf).count == pages.count) {
                        // The target is written only now, after the second layout has been
                        // accepted.
                        if (const Status saved = saveFileWhole(pdf, *secondPdf); !saved)
                            return saved.failure();
                        return Ended::Done;
                    }
                }
            }
        } catch (const ReportFailure&) {
            // Our own document always reads; should it not, the plain conversion follows.
        }
    }
    return convertDocxToPdf(docx, pdf, officeProgram, &cancel);
}

} // namespace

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
    // The Word step gets a changed copy of the hooks: it writes to the temporary folder and has
    // nothing to open, since only the PDF is meant for the user.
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
        // The files the paper was read from are known only after the document is made, so the
        // target is compared with them here, before the conversion can overwrite one.
        const QString overSource = refusedTarget(pdf, pdfPath, db, result->sources);
        if (!overSource.isEmpty())
            result = fail(overSource);
    }
    if (result && result->ended == Ended::Done) {
        if (hooks.setProgressMaximum)
            hooks.setProgressMaximum(0); // busy: LibreOffice tells no progress
        std::optional<Result<Ended>> converted;
        // Without a layout, or for the answers, the plain conversion is used.
        const bool folded = hooks.layout && hooks.layout->style == PaperStyle::Standard &&
                            foldedSheet(hooks.layout->page) && mode != ReportMode::Answers;
        runSlow(
            hooks.runSlow, QStringLiteral("正在把试卷转换为 PDF…"), [&](const CancelToken& cancel) {
                // The lambda fills the optional by reference, and it is read right after runSlow,
                // which must therefore have run it to the end.
                converted = folded ? convertFoldedPaper(docx, pdfPath, *hooks.layout,
                                                        hooks.officeProgram, cancel)
                                   : convertDocxToPdf(docx, pdfPath, hooks.officeProgram, &cancel);
            });
        if (!*converted)
            result = fail(converted->message());
        else
            result->ended = **converted;
    }
    // Hides the display after success, failure and cancelling alike, as the wrapped hook above
    // passes on only the request to show it.
    if (hooks.showProgress)
        hooks.showProgress(false);
    // A PDF that cannot be opened is still a finished one, so this adds a notice and leaves the
    // result a success.
    if (result && result->ended == Ended::Done && hooks.openDocument &&
        !hooks.openDocument(pdfPath))
        result->notice = QStringLiteral("PDF 已生成,但没有程序能打开它:\n%1").arg(pdfPath);
    return result;
}

} // namespace juanzi
