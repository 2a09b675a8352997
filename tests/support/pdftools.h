#pragma once
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace juanzi::test {

// What poppler-utils read from a PDF; empty results when the tool is missing or fails.

// The whole text, laid out as on the page (pdftotext -layout).
QString pdfText(const QString& pdf);
// The text of each page, in order.
QStringList pdfPageTexts(const QString& pdf);
// The text of each column of each page (pdftotext -layout), in order: a landscape page is
// read as two halves, left then right; `leftCut` points of the left edge are left out.
QStringList pdfColumnTexts(const QString& pdf, int leftCut = 0);
// The number of pages pdfinfo reports; -1 when it cannot read the file.
int pdfPageCount(const QString& pdf);
// The first page's size in points (A4 portrait: about 595 × 842).
QSizeF pdfPageSizePoints(const QString& pdf);
// The names of the fonts embedded (pdffonts), without the subset prefix ("ABCDEF+").
QStringList pdfFonts(const QString& pdf);
// Whether pdftotext, pdfinfo and pdffonts are installed.
bool pdfToolsInstalled();

} // namespace juanzi::test
