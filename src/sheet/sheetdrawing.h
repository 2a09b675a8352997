#pragma once
#include "sheetlayout.h"

#include "core/result.h"

#include <QString>
#include <QVector>

class QFont;
class QPainter;

namespace juanzi {

// Who and what one printed set of a student's pages is for.
struct SheetFace {
    int exam = 0;         // the exam's ID, carried by the QR symbol
    QString version;      // the version printed for the student; empty: to be marked
    SheetStudent student; // empty id: a blank sheet to fill in
};

// The modules of the QR symbol carrying `text` (true = dark), row by row, without quiet
// zone; empty when the text cannot be encoded.
QVector<QVector<bool>> qrModules(const QString& text);

// The font of the sheet's texts at `sizeMm` millimetres high, for a painter working in tenths
// of a millimetre, as paintSheetPage's does: a text of `size` fits a rect `w` mm wide when
// its advance in this font is at most 10·w.
QFont sheetFont(double sizeMm, bool bold = false);

// Paints page `page` (0-based) of `layout` for `face` on the whole of the painter's device,
// at any resolution: a QPdfWriter page or a QImage of the page's proportions.
void paintSheetPage(QPainter& painter, const SheetLayout& layout, int page, const SheetFace& face);

// Writes every face's pages into one vector PDF with embedded fonts, the pages of each face
// in turn, the file whole or not at all; a failure naming the file when it cannot be
// written.
Status writeSheetPdf(const QString& path, const SheetLayout& layout,
                     const QVector<SheetFace>& faces);

} // namespace juanzi
