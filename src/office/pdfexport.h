#pragma once
#include "core/cancel.h"
#include "core/result.h"

#include <QHash>
#include <QPointF>
#include <QString>

namespace juanzi {

// Converts the .docx file `docx` into the PDF `pdf` with LibreOffice headless: a temporary
// user profile of its own, the Chinese fonts a document names (宋体, 黑体, …) mapped to the
// installed Noto CJK faces, killed after `timeLimitMs` or when `cancel` (may be null) is
// cancelled. `officeProgram`: the LibreOffice command, looked up on PATH unless it is a
// path; empty: soffice. Blocks the calling thread. The failure's message is the Chinese
// description (pdfOfficeMissingMessage() when LibreOffice cannot be started). `pdf` is
// replaced only by a finished PDF (not empty, within 256 MB, from %PDF- to %%EOF): a
// failed or cancelled conversion, or one that gives anything else, leaves it as it was.
// `destinations`: the document's bookmarks become the PDF's named destinations.
Result<Ended> convertDocxToPdf(const QString& docx, const QString& pdf,
                               const QString& officeProgram, const CancelToken* cancel = nullptr,
                               int timeLimitMs = 300000, bool destinations = false);

// Where a PDF written by LibreOffice puts things: its page count and the page (from 0) of
// each named destination, and its point in points from the page's bottom left corner.
// Nothing when the file is not laid out as LibreOffice writes it (a page tree and a
// destination dictionary in plain objects).
struct PdfPages {
    int count = 0;
    QHash<QString, int> destinationPage;
    QHash<QString, QPointF> destinationPoint;
};
PdfPages readPdfPages(const QByteArray& pdf);

// The message when LibreOffice is not installed; it names the package to install.
QString pdfOfficeMissingMessage();

// The message when no temporary folder for the conversion can be made.
QString pdfWorkFailureMessage();

} // namespace juanzi
