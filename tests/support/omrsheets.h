#pragma once
#include "omr/sheetcode.h"
#include "omr/sheetgeometry.h"
#include "sheet/sheetdrawing.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <QVector>

namespace juanzi::test {

// Answer sheets drawn for tests and benchmarks: a geometry like the sheet writer's, a
// painted page with its locators, QR and cells, marks of every kind a student makes, and
// the ways a scanner or a phone camera spoils the picture.

// An A4 sheet: 考号 of `idDigits` digits, 卷型 A/B, 缺考, 40 objective questions (选择 A–D,
// 多选 A–E from question 31, 判断 T/F 21–30) and two score strips (questions 41, 42).
SheetGeometry demoSheetGeometry(int idDigits = 8);

// How a cell was marked. Dark, Light and Partial count as marked; Erased as not.
enum class Mark { None, Dark, Light, Partial, Erased };
inline bool counts(Mark m) {
    return m == Mark::Dark || m == Mark::Light || m == Mark::Partial;
}

// One mark per cell, in the order of the page's vectors.
struct SheetMarks {
    QVector<Mark> ids, versions, bubbles, scores;
    Mark absent = Mark::None;
    bool pencil = false; // light marks are a soft grey, dark ones pencil-dark, not pen-black
};

SheetMarks noMarks(const SheetPageGeometry& page);

// A student's sheet as the generator marks it: a random 考号, version, answers (some
// blank, some doubled, some light or half filled, some changed with an erasure) and teacher
// scores. `pencil` picks the student's tool.
SheetMarks randomMarks(const SheetPageGeometry& page, QRandomGenerator& random, bool pencil);

// What the marks say, as the reader should give it.
QString truthStudentId(const SheetPageGeometry& page, const SheetMarks& marks);
QString truthLetters(const SheetPageGeometry& page, const SheetMarks& marks, int question);
double truthScore(const SheetPageGeometry& page, const SheetMarks& marks, int question);

// The page painted into an image of `size` pixels through `toImage` (mm → pixels; any
// QTransform, projective ones included), the rest of the image `surround` grey.
QImage paintSheet(const SheetPageGeometry& page, const SheetCode& code, const SheetMarks& marks,
                  QSize size, const QTransform& toImage, int surround = 255, quint32 seed = 1);

// Only the marks, on a painter working in the page's millimetres (over a sheet the real
// sheet writer drew, say).
void paintMarks(QPainter& painter, const SheetPageGeometry& page, const SheetMarks& marks,
                quint32 seed = 1);

// Page `page` of a sheet the sheet writer laid out, drawn by it for `face` and marked, into
// an image of `size` through `toImage` as paintSheet does.
QImage paintLaidOutSheet(const SheetLayout& layout, int page, const SheetFace& face,
                         const SheetMarks& marks, QSize size, const QTransform& toImage,
                         int surround = 255, quint32 seed = 1);

// The page straight on at `dpi`, filling the image.
QImage paintSheet(const SheetPageGeometry& page, const SheetCode& code, const SheetMarks& marks,
                  double dpi);

// The page turned by `degrees` about its centre and shifted by (dx, dy) mm, in an image of
// the page's size at `dpi`: how a scanner sees a sheet laid crooked.
QTransform scanTransform(const SheetPageGeometry& page, double dpi, double degrees, double dx,
                         double dy);

// A phone photo's view: the page's corners at the given points of an image.
QTransform photoTransform(const SheetPageGeometry& page, const QPolygonF& corners);

// The images as the pages of one uncompressed grey TIFF file, as a scanner's feeder writes
// them (Qt's TIFF writer writes one page only).
QByteArray multiPageTiff(const QVector<QImage>& pages);

// Spoiling the picture.
void addNoise(QImage& grey, double sigma, QRandomGenerator& random);
void addLightGradient(QImage& grey, double darkest, double angle); // 1 = none, 0.5 = half
void addShadow(QImage& grey, const QPolygonF& area, double factor);
void blur(QImage& grey, int radius);
QImage blackAndWhite(const QImage& grey, int threshold = 140);

} // namespace juanzi::test
