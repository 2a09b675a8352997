/*
 * Turns a paper's question list into millimetre positions for what its answer sheet shows.
 * layOutSheet starts a Flow, which opens a page, lays out the head, groups the questions by kind
 * into sections of unbreakable items measured from their own top left, places these down the
 * columns and numbers the pages last. The steps share one cursor, column_ and y_, which addPage
 * resets, so their order matters. Marks go to the geometry, drawn boxes and texts to the decor,
 * and the two gain their page entries together. The geometry is rounded at the end.
 */
#include "sheetlayout.h"

#include "core/questiontypes.h"

#include <algorithm>
#include <cmath>

namespace juanzi {

namespace {

// The page, in millimetres. The corner squares stand 5 mm in from the edges; nothing but
// thin lines and text comes within 9 mm of them, and the QR symbol stays well away from
// the corners, so that a reader finds the four squares alone.
constexpr double kLocatorInset = 5;
constexpr double kLocatorSize = 6;
constexpr double kMargin = 14;       // the content's left, right and top edges
constexpr double kBottomMargin = 17; // the page number stands in it
constexpr double kColumnGap = 10;    // between the two columns of an A3 page
constexpr double kTopBand = 22;      // title and QR on every page
constexpr double kQrSize = 18;
constexpr double kQrFromRight = 40; // from the content's right edge to the QR's right
constexpr double kGap = 3;          // between the items of a column

// The head of the first page.
constexpr double kHeadPad = 3;
constexpr double kFieldHeight = 8;
constexpr double kMarkRowHeight = 7;
constexpr double kIdColumn = 5.5;
constexpr double kIdCaption = 5;
constexpr double kIdWriteIn = 6;
constexpr double kIdRow = 4.2;
constexpr double kIdBubbleW = 4.4;
constexpr double kIdBubbleH = 3.0;
constexpr double kNoteLine = 4.6;

// Objective questions: blocks of five rows.
constexpr int kBlockRows = 5;
constexpr double kHeadingHeight = 7;
constexpr double kRowPitch = 5.5;
constexpr double kNumberWidth = 8;
constexpr double kBubbleW = 5.0;
constexpr double kBubbleH = 3.4;
constexpr double kBubblePitch = 6.5;
constexpr double kBlockGap = 5;
constexpr double kBandPad = 2;

// Answer frames and their score strips.
constexpr double kStripHeight = 6;
constexpr double kStripLabel = 34;
constexpr double kScoreCellW = 6.0;
constexpr double kScoreCellH = 4.0;
constexpr double kScoreCellPitch = 6.8;

// The numbers are part of the texts, and head() prints item 5 itself beside the sample, so a line
// added or removed here means renumbering there. Each text gets a single row of kNoteLine.
const QStringList& notes() {
    static const QStringList lines{
        QStringLiteral("1. 答题前，请将姓名、班级填写清楚，在考号栏填写考号并涂黑对应数字。"),
        QStringLiteral("2. 选择题、判断题必须用 2B 铅笔填涂；修改时用橡皮擦干净，不留痕迹。"),
        QStringLiteral("3. 其他题用黑色签字笔在各题答题区域内作答，超出区域的答案无效。"),
        QStringLiteral("4. 保持卡面清洁，不要折叠、弄破；缺考标记由监考员填涂。")};
    return lines;
}

bool isObjective(const QString& type) {
    return hasOptions(type) || type == kTrueFalse;
}

// `ordinal` counts from 0. Past the seven numerals the heading falls back to digits: ordinal 7
// gives "8".
QString numeral(int ordinal) {
    static const QStringList numerals{
        QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七")};
    return numerals.value(ordinal, QString::number(ordinal + 1));
}

QString sectionHeading(int ordinal, const QString& type) {
    QString heading = numeral(ordinal) + QStringLiteral("、") +
                      (type == kMultiChoice ? QStringLiteral("多项选择题") : type);
    if (type == kMultiChoice)
        heading += QStringLiteral("（每题有一个或多个正确选项）");
    else if (type == kTrueFalse)
        heading += QStringLiteral("（T 表示正确，F 表示错误）");
    return heading;
}

// The option letters of an objective question.
QStringList optionValues(const SheetQuestion& q) {
    if (q.type == kTrueFalse)
        return {QStringLiteral("T"), QStringLiteral("F")};
    // The clamp keeps a question printable whatever its count: options 0 gives kMinOptions
    // letters, and a count above kMaxOptions stops there.
    QStringList letters;
    for (int o = 0; o < std::clamp(q.options, kMinOptions, kMaxOptions); ++o)
        letters << QString(optionLetter(o));
    return letters;
}

// The height of a question's answer frame: room by its score, within a column.
double frameHeight(const SheetQuestion& q, double columnHeight) {
    // A kFillIn question worth 5 gets 8 + 7.5 = 15.5 mm besides its strip, 21.5 in all; another
    // kind worth 12 gets 56, so 62 in all. The clamp below stops a high score from making a frame
    // that no column holds.
    const double room = q.type == kFillIn ? 8 + 1.5 * q.score : 20 + 3.0 * q.score;
    return std::clamp(kStripHeight + room, 16.0, std::min(columnHeight, 150.0));
}

// One unit a column holds whole: a band of blocks or an answer frame, its cells placed
// relative to its top left.
struct Item {
    double height = 0;
    QVector<SheetCell> bubbles;
    QVector<SheetCell> scoreCells;
    QVector<SheetText> texts;
    QVector<QRectF> frames;
};

QVector<SheetCell> moved(QVector<SheetCell> cells, QPointF by) {
    for (SheetCell& c : cells)
        c.rect.translate(by);
    return cells;
}

// The objective questions of one kind in bands of blocks as wide as a column holds.
QVector<Item> objectiveBands(const QVector<SheetQuestion>& questions, double width) {
    QVector<Item> bands;
    Item band;
    double x = 0;
    for (int first = 0; first < questions.size(); first += kBlockRows) {
        const QVector<SheetQuestion> block = questions.mid(first, kBlockRows);
        int options = 0;
        for (const SheetQuestion& q : block)
            options = std::max(options, int(optionValues(q).size()));
        const double blockWidth = kNumberWidth + options * kBubblePitch;
        // In an A4 column of 182 mm, blocks of four options are 8 + 4 · 6.5 = 34 wide and start at
        // 0, 39, 78 and 117. A fifth at 156 would end at 190, beyond 182 − 4 = 178, so it opens a
        // new band. The test x > 0 lets a band's first block in whatever its width, so no empty
        // band is added.
        if (x > 0 && x + blockWidth > width - 2 * kBandPad) {
            bands << band;
            band = {};
            x = 0;
        }
        for (int r = 0; r < block.size(); ++r) {
            const SheetQuestion& q = block.at(r);
            const double y = kBandPad + r * kRowPitch;
            band.texts << SheetText{QRectF(kBandPad + x, y, kNumberWidth - 1, kRowPitch),
                                    QString::number(q.number), 3.0, false,
                                    Qt::AlignRight | Qt::AlignVCenter};
            const QStringList values = optionValues(q);
            for (int o = 0; o < values.size(); ++o)
                band.bubbles << SheetCell{QRectF(kBandPad + x + kNumberWidth + o * kBubblePitch +
                                                     (kBubblePitch - kBubbleW) / 2,
                                                 y + (kRowPitch - kBubbleH) / 2, kBubbleW,
                                                 kBubbleH),
                                          q.number, 0, values.at(o)};
        }
        // A full block makes 4 + 5 · 5.5 = 31.5 mm. The max keeps that height when a last block
        // of, say, three rows (20.5) follows in the same band.
        band.height = std::max(band.height, 2 * kBandPad + block.size() * kRowPitch);
        x += blockWidth + kBlockGap;
    }
    if (x > 0)
        bands << band;
    return bands;
}

Item answerFrame(const SheetQuestion& q, double width, double columnHeight) {
    Item item;
    item.height = frameHeight(q, columnHeight);
    item.frames << QRectF(0, 0, width, item.height);
    item.texts << SheetText{QRectF(2, 0, kStripLabel - 2, kStripHeight),
                            QStringLiteral("%1.（%2分）").arg(q.number).arg(q.score), 3.2, true};
    const QStringList values = scoreStripValues(q.score);
    const double stripWidth = values.size() * kScoreCellPitch;
    // The strip ends 2 mm from the frame's right edge: a score of 12 has 12 cells, 81.6 mm, and in
    // a 182 mm column starts at 98.4. The lower limit keeps the cells clear of the question's
    // label.
    double x = std::max(kStripLabel + 8, width - 2 - stripWidth);
    item.texts << SheetText{QRectF(x - 9, 0, 8, kStripHeight), QStringLiteral("得分"), 2.6, false,
                            Qt::AlignRight | Qt::AlignVCenter};
    for (const QString& value : values) {
        item.scoreCells << SheetCell{QRectF(x + (kScoreCellPitch - kScoreCellW) / 2,
                                            (kStripHeight - kScoreCellH) / 2, kScoreCellW,
                                            kScoreCellH),
                                     q.number, 0, value};
        x += kScoreCellPitch;
    }
    return item;
}

// A kind of question: its heading and its items, kept on one page where one page holds it.
struct Section {
    QString heading;
    bool objective = false;
    QVector<Item> items;
};

class Flow {
public:
    // `paper` is kept by reference and must outlive the Flow. An A4 column is 210 − 28 = 182 mm
    // wide; the two of A3 are (420 − 28 − 10) / 2 = 191 each.
    Flow(const SheetPaper& paper, SheetPageSize size) : paper_(paper) {
        width_ = size == SheetPageSize::A3 ? 420 : 210;
        height_ = 297;
        columns_ = size == SheetPageSize::A3 ? 2 : 1;
        columnWidth_ = (width_ - 2 * kMargin - (columns_ - 1) * kColumnGap) / columns_;
    }

    SheetLayout run() {
        addPage();
        head();
        QVector<Section> sections;
        // questionTypes() sets the order of the sections, while the paper's order holds within a
        // kind. A question appears on the sheet only if its type is in that list.
        for (const QString& type : questionTypes()) {
            QVector<SheetQuestion> ofType;
            for (const SheetQuestion& q : paper_.questions)
                if (q.type == type)
                    ofType << q;
            if (ofType.isEmpty())
                continue;
            // The ordinal is taken before the append, so kinds the paper lacks use up no numeral:
            // with just the first and third kinds present, the headings read 一 and 二.
            Section section{sectionHeading(int(sections.size()), type), isObjective(type), {}};
            if (section.objective)
                section.items = objectiveBands(ofType, columnWidth_);
            else
                for (const SheetQuestion& q : ofType)
                    section.items << answerFrame(
                        q, columnWidth_, columnBottom() - columnTop() - kHeadingHeight - kGap);
            sections << section;
        }
        for (const Section& s : sections)
            place(s);
        finishPages();
        return layout_;
    }

private:
    double columnLeft(int column) const { return kMargin + column * (columnWidth_ + kColumnGap); }
    static double columnTop() { return kMargin + kTopBand; }
    double columnBottom() const { return height_ - kBottomMargin; }

    // The reference points into a vector and holds until the next addPage(), so place() asks for
    // it again after a possible nextColumn().
    SheetPageGeometry& page() { return layout_.geometry.pages.last(); }
    SheetPageDecor& decor() { return layout_.decor.last(); }

    void addPage() {
        SheetPageGeometry g;
        g.page = int(layout_.geometry.pages.size()) + 1;
        g.width = width_;
        g.height = height_;
        const double far = kLocatorInset + kLocatorSize;
        g.locators = {QRectF(kLocatorInset, kLocatorInset, kLocatorSize, kLocatorSize),
                      QRectF(width_ - far, kLocatorInset, kLocatorSize, kLocatorSize),
                      QRectF(kLocatorInset, height_ - far, kLocatorSize, kLocatorSize),
                      QRectF(width_ - far, height_ - far, kLocatorSize, kLocatorSize)};
        const double qrRight = kMargin + columnWidth_ - kQrFromRight;
        g.qr = QRectF(qrRight - kQrSize, kMargin, kQrSize, kQrSize);
        layout_.geometry.pages << g;
        SheetPageDecor d;
        d.texts << SheetText{QRectF(kMargin, kMargin, g.qr.left() - kMargin - 4, 10),
                             paper_.title + QStringLiteral(" 答题卡"), 6, true,
                             Qt::AlignLeft | Qt::AlignVCenter};
        if (g.page > 1)
            d.nameLine = QRectF(kMargin, kMargin + 11, g.qr.left() - kMargin - 4, 7);
        layout_.decor << d;
        column_ = 0;
        y_ = columnTop();
    }

    // The head of the first page: 姓名, 班级 and 考号 to print or fill, 卷型, 缺考, the
    // notes and the sample on the left; the 考号 grid on the right.
    void head() {
        const double left = columnLeft(0);
        const double top = y_;
        // Eight digits make the grid 8 · 5.5 + 6 = 50 mm wide, which on A4 puts its left edge at
        // 146 and leaves 126 mm for the panel. More digits narrow the panel.
        const int digits = std::clamp(paper_.idDigits, 1, 20);
        const double gridWidth = digits * kIdColumn + 2 * kHeadPad;
        const double gridLeft = left + columnWidth_ - gridWidth;
        const double gridHeight = kHeadPad + kIdCaption + kIdWriteIn + 1 + 10 * kIdRow + kHeadPad;
        SheetPageDecor& d = decor();
        SheetPageGeometry& g = page();
        d.texts << SheetText{QRectF(gridLeft, top + kHeadPad, gridWidth, kIdCaption),
                             QStringLiteral("考　号"), 3.2, true, Qt::AlignCenter};
        for (int digit = 0; digit < digits; ++digit) {
            const double x = gridLeft + kHeadPad + digit * kIdColumn;
            const double y0 = top + kHeadPad + kIdCaption;
            d.writeIn << QRectF(x, y0, kIdColumn, kIdWriteIn);
            // Ten bubbles a column, 0 on top. Their cells carry 0 for the question and the digit's
            // position from the left, which tells equal values in two columns apart.
            for (int v = 0; v < 10; ++v)
                g.idCells << SheetCell{
                    QRectF(x + (kIdColumn - kIdBubbleW) / 2,
                           y0 + kIdWriteIn + 1 + v * kIdRow + (kIdRow - kIdBubbleH) / 2, kIdBubbleW,
                           kIdBubbleH),
                    0, digit, QString::number(v)};
        }
        const double panelLeft = left + kHeadPad;
        const double panelWidth = gridLeft - 3 - panelLeft;
        double y = top + kHeadPad;
        // Captures y by reference and moves it down one row, so the calls below must stay in
        // printed order.
        const auto field = [&](const QString& label, QRectF& line) {
            d.texts << SheetText{QRectF(panelLeft, y, 12, kFieldHeight), label, 3.4, true};
            line = QRectF(panelLeft + 13, y + 1, std::min(panelWidth - 13, 70.0), kFieldHeight - 2);
            y += kFieldHeight;
        };
        field(QStringLiteral("姓名"), d.nameLine);
        field(QStringLiteral("班级"), d.classLine);
        field(QStringLiteral("考号"), d.idLine);
        // Returns where the row's bubbles start but leaves y alone: they stand at the same height,
        // and the caller moves down afterwards.
        const auto markRow = [&](const QString& label, double labelWidth) {
            d.texts << SheetText{QRectF(panelLeft, y, labelWidth, kMarkRowHeight), label, 3.0};
            return panelLeft + labelWidth + 2;
        };
        if (!paper_.versions.isEmpty()) {
            double x = markRow(QStringLiteral("卷型"), 12);
            for (const QString& v : paper_.versions) {
                g.versionCells << SheetCell{
                    QRectF(x, y + (kMarkRowHeight - kBubbleH) / 2, kBubbleW + 1, kBubbleH), 0, 0,
                    v};
                x += kBubblePitch + 2;
            }
            y += kMarkRowHeight;
        }
        const double absentX = markRow(QStringLiteral("缺考标记（考生禁填，由监考员填涂）"), 56);
        g.absent = QRectF(absentX, y + (kMarkRowHeight - kBubbleH) / 2, kBubbleW + 1, kBubbleH);
        y += kMarkRowHeight + 1;
        const double notesTop = y;
        d.texts << SheetText{QRectF(panelLeft + 2, y, panelWidth - 4, kNoteLine),
                             QStringLiteral("注意事项"), 3.2, true};
        y += kNoteLine;
        for (const QString& line : notes()) {
            d.texts << SheetText{QRectF(panelLeft + 2, y, panelWidth - 4, kNoteLine), line, 2.7};
            y += kNoteLine;
        }
        d.texts << SheetText{QRectF(panelLeft + 2, y, 38, kNoteLine + 1),
                             QStringLiteral("5. 填涂样例：正确"), 2.7};
        d.sample = QRectF(panelLeft + 41, y + 0.8, kBubbleW * 4 + 10, kBubbleH);
        y += kNoteLine + 2;
        d.frames << QRectF(panelLeft, notesTop, panelWidth, y - notesTop);
        // The taller side sets the height of both frames. With versions the panel ends at 107.6 mm
        // against 96 for the grid, so the head ends at 108.6 and the questions begin at 112.6.
        const double bottom = std::max(y, top + gridHeight) + kHeadPad - 2;
        d.frames << QRectF(left, top, columnWidth_, bottom - top)
                 << QRectF(gridLeft, top, gridWidth, bottom - top);
        y_ = bottom + kGap + 1;
    }

    // Whether the section's items, placed from `column` at `y`, end on this page.
    bool fitsOnPage(const Section& s, int column, double y) const {
        // A dry run on its own copies of column and y. The heading's 7 mm count with the first
        // item, here as in place(), so a heading is never left alone at a column's foot.
        for (int i = 0; i < s.items.size(); ++i) {
            const double need = s.items.at(i).height + (i == 0 ? kHeadingHeight : 0);
            if (y + need > columnBottom()) {
                if (++column >= columns_)
                    return false;
                y = columnTop();
            }
            y += need + kGap;
        }
        return true;
    }

    // Keeps place() from turning an untouched page and leaving it blank. The 0.01 absorbs rounding
    // in the sums.
    bool atPageTop() const { return column_ == 0 && y_ <= columnTop() + 0.01; }

    // The open frame must be closed first, because it is drawn in the current column of the
    // current page.
    void nextColumn() {
        closeSegment();
        if (++column_ >= columns_)
            addPage();
        else
            y_ = columnTop();
    }

    // A section moves on when the rest of this page is too small and a blank page would do; on A3
    // the rest includes a second column not yet begun. With y_ at 200 on A4, a frame of 100 mm and
    // its heading need 107 but find 80, so they move.
    void place(const Section& s) {
        // A kind that no page holds whole goes on from where the last one ended.
        if (!atPageTop() && !fitsOnPage(s, column_, y_) && fitsOnPage(s, 0, columnTop()))
            nextColumnPage();
        for (int i = 0; i < s.items.size(); ++i) {
            const Item& item = s.items.at(i);
            const double need = item.height + (i == 0 ? kHeadingHeight : 0);
            if (y_ + need > columnBottom())
                nextColumn();
            const double x = columnLeft(column_);
            if (i == 0) {
                decor().texts << SheetText{QRectF(x, y_, columnWidth_, kHeadingHeight), s.heading,
                                           3.6, true};
                y_ += kHeadingHeight;
            }
            // A segment opens below the heading, or at the top of a column entered in mid-section,
            // since nextColumn() has closed the one before.
            if (s.objective && segmentTop_ < 0)
                segmentTop_ = y_;
            const QPointF at(x, y_);
            page().bubbles << moved(item.bubbles, at);
            page().scoreCells << moved(item.scoreCells, at);
            for (SheetText t : item.texts) {
                t.rect.translate(at);
                decor().texts << t;
            }
            for (const QRectF& f : item.frames)
                decor().frames << f.translated(at);
            // Bands follow one another without a gap, so that one frame can surround them; answer
            // frames stand 3 mm apart.
            y_ += item.height + (s.objective ? 0 : kGap);
        }
        // Closed before the gap is added, or the frame would reach 3 mm below the last band.
        closeSegment();
        y_ += kGap;
    }

    void nextColumnPage() {
        closeSegment();
        addPage();
    }

    // The frame around the objective rows placed in this column since the last one.
    void closeSegment() {
        if (segmentTop_ < 0)
            return;
        decor().frames << QRectF(columnLeft(column_), segmentTop_, columnWidth_, y_ - segmentTop_);
        segmentTop_ = -1;
    }

    // Runs last because the text needs the final page count. The number stands 284 to 289 mm down,
    // below the columns' end at 280.
    void finishPages() {
        const int count = int(layout_.decor.size());
        for (int p = 0; p < count; ++p)
            layout_.decor[p].texts
                << SheetText{QRectF(width_ / 2 - 30, height_ - 13, 60, 5),
                             QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(count), 3.0,
                             false, Qt::AlignCenter};
    }

    const SheetPaper& paper_;
    SheetLayout layout_;
    double width_ = 210;
    double height_ = 297;
    int columns_ = 1;
    double columnWidth_ = 0;
    int column_ = 0;
    double y_ = 0;
    double segmentTop_ = -1;
};

} // namespace

// A score is marked as a sum of cells, such as "10", "2" and "0.5". A score of 12 gives "10", "0"
// to "9" and "0.5"; 7 gives "0" to "7" and "0.5"; 0 gives "0" alone, and a negative score nothing.
QStringList scoreStripValues(int score) {
    QStringList values;
    for (int tens = 10; tens <= score; tens += 10)
        values << QString::number(tens);
    for (int units = 0; units <= std::min(score, 9); ++units)
        values << QString::number(units);
    if (score > 0)
        values << QStringLiteral("0.5");
    return values;
}

SheetLayout layOutSheet(const SheetPaper& paper, SheetPageSize size) {
    SheetLayout layout = Flow(paper, size).run();
    layout.geometry.exam = paper.title;
    // Hundredths of a millimetre, so that the geometry file carries no rounding noise.
    const auto rounded = [](QRectF& r) {
        const auto hundredths = [](double v) { return std::round(v * 100) / 100; };
        r = QRectF(hundredths(r.x()), hundredths(r.y()), hundredths(r.width()),
                   hundredths(r.height()));
    };
    // Cells are rounded in place through pointers to the page's own lists. The decor keeps its
    // unrounded values.
    for (SheetPageGeometry& g : layout.geometry.pages) {
        for (QRectF& r : g.locators)
            rounded(r);
        rounded(g.qr);
        rounded(g.absent);
        for (QVector<SheetCell>* cells : {&g.idCells, &g.versionCells, &g.bubbles, &g.scoreCells})
            for (SheetCell& c : *cells)
                rounded(c.rect);
    }
    return layout;
}

} // namespace juanzi
