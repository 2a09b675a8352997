#pragma once
#include "omr/sheetcode.h"
#include "omr/sheetgeometry.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

namespace juanzi {

// Reading one page of an answer sheet from a scan or a photo: find its four corner squares
// and its QR symbol, rectify it onto the geometry's page, judge every cell's darkness
// against this page's own marked and unmarked cells, and give what was marked.

// Why a page was not read.
enum class PageRefusal { None, NoImage, NoLocators, QrUnreadable, OtherExam, Duplicate };
// The Chinese reason shown beside a refused page.
QString refusalText(PageRefusal refusal);

enum class MarkState { Unmarked, Marked, Uncertain };

// What one cell's inside looks like: 0 white … 1 black, after the light is evened out.
struct CellReading {
    double darkness = 0;
    double level = 0; // where it lies from this page's unmarked (0) to its marked (1) cells
    MarkState state = MarkState::Unmarked;
};

// A reading a person should check: what it is about (作答/考号/卷型/缺考/重号, the values of
// 阅卷标记.项目), the question for 作答, what the reader proposes, and where on the page.
struct SheetCheck {
    QString item;
    int question = 0;
    QString proposal;
    QRectF area; // mm from the page's top left
};

// An objective question's marked options in the geometry's order ("AB"; empty: none).
struct AnswerReading {
    int question = 0;
    QString letters;
    bool uncertain = false;
};

// A subjective question's teacher score: the sum of its marked strip cells.
struct ScoreReading {
    int question = 0;
    double score = 0;
    bool marked = false; // any cell of its strip marked
    bool uncertain = false;
};

struct PageReading {
    PageRefusal refusal = PageRefusal::None;
    QString reason; // refusalText, with a detail where there is one
    SheetCode code;
    QString studentId; // from the QR of a pre-printed sheet, else from the bubbles
    bool studentIdUncertain = false;
    QRectF studentIdArea; // where the 考号 bubbles are, mm
    QString version;      // 卷型: the QR's, else the marked bubble
    bool versionUncertain = false;
    bool absent = false;
    bool absentUncertain = false;
    QVector<AnswerReading> answers;
    QVector<ScoreReading> scores;
    QVector<SheetCheck> checks;
    // Each cell as measured and judged, in the order of the page geometry's vectors.
    QVector<CellReading> idCells, versionCells, bubbleCells, scoreCells;
    CellReading absentCell;
    QImage page; // the rectified page in grey at kSheetPixelsPerMm, when asked for

    bool read() const { return refusal == PageRefusal::None; }
};

// Resolution of the rectified page the cells are measured on (about 152 dpi).
inline constexpr double kSheetPixelsPerMm = 6.0;

// Reads `image` as a page of the exam `examId` laid out by `geometry`. `keepPage` keeps the
// rectified image in the reading, for cut-outs of the cells to check.
PageReading readSheetPage(const QImage& image, const SheetGeometry& geometry, int examId,
                          bool keepPage = false);

} // namespace juanzi
