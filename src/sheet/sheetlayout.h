#pragma once
#include "omr/sheetgeometry.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

// What an answer sheet needs to know of a paper: its questions numbered 1…n in the order of
// the standard paper, with their types, option counts and scores.
struct SheetQuestion {
    int number = 0;
    QString type;    // one of questionTypes()
    int options = 0; // 2…6 for 选择题 and 多选题; 2 (T, F) for 判断题; 0 for the others
    int score = 0;
};

struct SheetPaper {
    QString title; // what the sheet's head names: the exam
    QVector<SheetQuestion> questions;
    QStringList versions; // "A", "B", … when the paper has versions; empty otherwise
    int idDigits = 8;     // digits of the 考号
};

enum class SheetPageSize { A4, A3 };

// A text the sheet prints, in millimetres from the page's top left.
struct SheetText {
    QRectF rect;
    QString text;
    double size = 3.5; // the font's height in millimetres
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

// Everything one of a student's pages shows besides the geometry's marks.
struct SheetPageDecor {
    QVector<QRectF> frames;  // boxes drawn in outline: the head, the notes, answer areas
    QVector<QRectF> writeIn; // the boxes above the 考号 columns, to write the digits in
    QVector<SheetText> texts;
    QRectF nameLine, classLine, idLine; // where 姓名, 班级 and 考号 go in the head
    QRectF sample;                      // the 填涂样例
};

struct SheetLayout {
    SheetGeometry geometry;
    QVector<SheetPageDecor> decor; // one per page of geometry.pages
};

// Lays out a paper's answer sheet: the head, 考号 grid, 卷型 and 缺考 bubbles and 注意事项
// on the first page, then each kind of question under its heading (objective ones in
// blocks of five rows of bubbles, the others in answer frames sized by their scores with a
// teacher score strip), a kind moving whole to the next page when the rest of a page cannot
// hold it. A3 pages are landscape with two columns. A pure function of its arguments.
SheetLayout layOutSheet(const SheetPaper& paper, SheetPageSize size = SheetPageSize::A4);

// What each cell of a teacher score strip adds when marked, for a question of `score`
// points: the tens up to the score ("10", "20", …), the units ("0"…"9", or up to the
// score when it is below ten) and "0.5".
QStringList scoreStripValues(int score);

} // namespace juanzi
