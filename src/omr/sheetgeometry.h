#pragma once
#include "core/result.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVector>

namespace juanzi {

// Where everything is on one student's answer sheet, in millimetres from the page's top
// left. The sheet writer lays it out; the reader looks for marks in these places; a file of
// it (toJson) lets any other reader or test do the same.

// A place a student or teacher marks: a bubble of an answer, a digit of the 考号, a version,
// a score strip cell.
struct SheetCell {
    QRectF rect;
    int question = 0; // the question's number on the paper; 0 for 考号 and version cells
    int digit = 0;    // which digit of the 考号 (0 = the first); id cells only
    QString value;    // "A"…"F" or "T"/"F" for 判断; a digit; "A"/"B"; a score ("10", "0.5")
};

struct SheetPageGeometry {
    int page = 1; // 1… within one student's pages
    double width = 210;
    double height = 297;
    QVector<QRectF> locators; // the four corner squares: top left, top right, bottom left,
                              // bottom right
    QRectF qr;
    QVector<SheetCell> idCells;      // 考号 bubbles (first page only)
    QVector<SheetCell> versionCells; // 卷型 bubbles, when the exam has versions
    QRectF absent;                   // 缺考 bubble; empty on pages without it
    QVector<SheetCell> bubbles;      // answer bubbles of objective questions
    QVector<SheetCell> scoreCells;   // teacher score strips of subjective questions
};

struct SheetStudent {
    QString id; // 考号
    QString name;
    QString className;
};

struct SheetGeometry {
    QString exam;
    QVector<SheetStudent> students;   // in the PDF's order; empty for blank sheets
    QVector<SheetPageGeometry> pages; // one student's pages; the PDF repeats them

    int pagesPerStudent() const { return pages.size(); }
};

// The geometry as the JSON file describes it: {"unit":"mm","exam":…,"pages_per_student":P,
// "students":[{"考号","姓名","班级"}…],"pages":[{"page","width","height","locators":[rect…],
// "qr":rect,"id_cells":[{"digit","value",x,y,w,h}…],"version_cells":[…],"absent":rect,
// "bubbles":[{"question","option",x,y,w,h}…],"score_cells":[{"question","value",x,y,w,h}…]}…]},
// a rect being {"x","y","w","h"}.
QByteArray toJson(const SheetGeometry& geometry);
// The geometry a file of toJson holds; a failure naming what is wrong for anything else.
Result<SheetGeometry> geometryFromJson(const QByteArray& json);

} // namespace juanzi
