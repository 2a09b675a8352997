/*
 * Makes synthetic answer sheets with known answers and turns them into test images. A geometry in
 * millimetres lists the cells, and a SheetMarks holds one mark per cell at the same index, so the
 * painters and the truth functions read the same data and must agree on that order. The painters
 * draw through a transform from millimetres to pixels, and the spoiling functions then change
 * 8-bit grey images in place. The caller's generator decides which cells are marked, while a
 * separate seed decides how each mark looks.
 */
#include "omrsheets.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QMap>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace juanzi::test {

namespace {

// Millimetres. Columns 7 apart and rows 5 or 6 apart leave gaps of 2 across and at least 1.5 down,
// more than the fill of two neighbouring marks can stray.
constexpr double kCellW = 5, kCellH = 3.5;

SheetCell cell(double x, double y, int question, int digit, const QString& value) {
    return SheetCell{QRectF(x, y, kCellW, kCellH), question, digit, value};
}

double uniform(QRandomGenerator& r, double from, double to) {
    return from + (to - from) * r.generateDouble();
}

// Grey of a mark: 0 black … 255 white.
int markGrey(Mark m, bool pencil, QRandomGenerator& r) {
    // The ranges do not overlap: pen gives 15 to 44, pencil 55 to 94, Light 127 to 168 and Erased
    // 221 to 244. Light therefore straddles the default threshold of blackAndWhite, 140.
    switch (m) {
    case Mark::Dark:
    case Mark::Partial:
        return pencil ? static_cast<int>(uniform(r, 55, 95)) : static_cast<int>(uniform(r, 15, 45));
    case Mark::Light:
        return static_cast<int>(255 * (1 - uniform(r, 0.34, 0.5)));
    case Mark::Erased:
        return static_cast<int>(255 * (1 - uniform(r, 0.04, 0.13)));
    case Mark::None:
        break;
    }
    return 255;
}

void paintMark(QPainter& p, const QRectF& cell, Mark m, bool pencil, QRandomGenerator& r) {
    // Returns before drawing a random number, so unmarked cells do not disturb the look of the
    // marks after them.
    if (m == Mark::None)
        return;
    const int grey = markGrey(m, pencil, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(grey, grey, grey));
    // The whole mark is shifted by this jitter, then each side grows outwards by its own small
    // amount, so a mark reaches at most 0.7 mm past its cell sideways and 0.55 mm up or down.
    const double jx = uniform(r, -0.3, 0.3), jy = uniform(r, -0.25, 0.25);
    QRectF area = cell.adjusted(jx - uniform(r, 0, 0.4), jy - uniform(r, 0, 0.3),
                                jx + uniform(r, 0, 0.4), jy + uniform(r, 0, 0.3));
    if (m == Mark::Partial) {
        // A hurried stroke: part of the width, from either side, or a band through the middle.
        const double f = uniform(r, 0.6, 0.85);
        // 0 keeps the left part, 1 the right part and 2 a band across the middle. A width of 5
        // with f at 0.6 leaves 3 mm.
        const int how = static_cast<int>(r.bounded(3));
        if (how == 0)
            area.setWidth(area.width() * f);
        else if (how == 1)
            area.setLeft(area.right() - area.width() * f);
        else
            area = QRectF(area.x(), area.center().y() - area.height() * f / 2, area.width(),
                          area.height() * f);
    }
    p.drawRoundedRect(area, 1.2, 1.2);
    if (m == Mark::Erased || m == Mark::Light || pencil) {
        // Strokes of the lead or what the eraser left.
        QPen pen(QColor(std::max(0, grey - 40), std::max(0, grey - 40), std::max(0, grey - 40)));
        pen.setWidthF(0.15);
        p.setPen(pen);
        for (int i = 0; i < 4; ++i) {
            const double y = area.top() + uniform(r, 0, area.height());
            p.drawLine(QPointF(area.left() + uniform(r, 0, 1), y),
                       QPointF(area.right() - uniform(r, 0, 1), y + uniform(r, -0.5, 0.5)));
        }
    }
}

void paintOutlines(QPainter& p, const QVector<SheetCell>& cells) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // Font sizes are in the painter's units, here millimetres, so the letters are 3 mm high at any
    // resolution.
    font.setPixelSize(3);
    QPen outline(QColor(120, 120, 120));
    outline.setWidthF(0.2);
    for (const SheetCell& c : cells) {
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(c.rect, 1.2, 1.2);
        p.setPen(QColor(160, 160, 160));
        p.setFont(font);
        p.drawText(c.rect, Qt::AlignCenter, c.value);
    }
}

void paintCellMarks(QPainter& p, const QVector<SheetCell>& cells, const QVector<Mark>& marks,
                    bool pencil, QRandomGenerator& r) {
    // Stops at the shorter list, so a default SheetMarks with empty vectors paints nothing.
    for (int i = 0; i < cells.size() && i < marks.size(); ++i)
        paintMark(p, cells[i].rect, marks[i], pencil, r);
}

} // namespace

// Lays out a single page in fixed positions. The digit columns start at x 20 and step by 7, so
// more than 11 digits would run into the version cells at x 100.
SheetGeometry demoSheetGeometry(int idDigits) {
    SheetPageGeometry page;
    page.locators = {{8, 8, 7, 7}, {195, 8, 7, 7}, {8, 282, 7, 7}, {195, 282, 7, 7}};
    page.qr = {168, 22, 24, 24};
    for (int d = 0; d < idDigits; ++d)
        for (int v = 0; v < 10; ++v)
            page.idCells << cell(20 + d * 7, 40 + v * 5, 0, d, QString::number(v));
    page.versionCells << cell(100, 40, 0, 0, QStringLiteral("A"))
                      << cell(107, 40, 0, 0, QStringLiteral("B"));
    page.absent = {100, 55, kCellW, kCellH};
    for (int q = 1; q <= 40; ++q) {
        // Ten questions to a column. Question 25 falls in column 2, row 4, so x0 is 112, y is 134
        // and its first bubble starts at x 120.
        const int column = (q - 1) / 10;
        const double x0 = 20 + column * 46.0, y = 110 + ((q - 1) % 10) * 6;
        const QStringList options = q > 20 && q <= 30 ? QStringList{"T", "F"}
                                    : q > 30          ? QStringList{"A", "B", "C", "D", "E"}
                                                      : QStringList{"A", "B", "C", "D"};
        for (int i = 0; i < options.size(); ++i)
            page.bubbles << cell(x0 + 8 + i * 7, y, q, 0, options[i]);
    }
    // The values on a strip are added together, so the 10 cell stands beside the units. Strip 42
    // has no 10 and ends at 8, which makes 8.5 its highest score with one unit and the half.
    QStringList strip41{"10"}, strip42;
    for (int v = 0; v <= 9; ++v)
        strip41 << QString::number(v);
    for (int v = 0; v <= 8; ++v)
        strip42 << QString::number(v);
    strip41 << "0.5";
    strip42 << "0.5";
    for (int i = 0; i < strip41.size(); ++i)
        page.scoreCells << cell(30 + i * 7, 200, 41, 0, strip41[i]);
    for (int i = 0; i < strip42.size(); ++i)
        page.scoreCells << cell(30 + i * 7, 250, 42, 0, strip42[i]);
    SheetGeometry g;
    g.exam = QStringLiteral("期中考试");
    g.pages << page;
    return g;
}

// Sizes each vector to its cells, which lets randomMarks write by cell index without checking
// bounds.
SheetMarks noMarks(const SheetPageGeometry& page) {
    SheetMarks m;
    m.ids.fill(Mark::None, page.idCells.size());
    m.versions.fill(Mark::None, page.versionCells.size());
    m.bubbles.fill(Mark::None, page.bubbles.size());
    m.scores.fill(Mark::None, page.scoreCells.size());
    return m;
}

// Every choice comes from `r` in a fixed order, so the same generator state gives the same sheet,
// and adding or moving a draw changes all later choices.
SheetMarks randomMarks(const SheetPageGeometry& page, QRandomGenerator& r, bool pencil) {
    SheetMarks m = noMarks(page);
    m.pencil = pencil;
    const auto style = [&] {
        // One draw picks the style: 22% light, 8% partial and 70% dark in pencil, against 6%, 8%
        // and 86% in pen. A draw of 0.25 is Partial in pencil but Dark in pen.
        const double x = r.generateDouble();
        const double light = pencil ? 0.22 : 0.06;
        return x < light ? Mark::Light : x < light + 0.08 ? Mark::Partial : Mark::Dark;
    };
    // Indices of the cells of each group, in order.
    const auto groups = [](const QVector<SheetCell>& cells, bool byDigit) {
        // The map sorts the groups by digit or question, whatever the order of the cells, and the
        // stored indices point into both the cell vector and its mark vector.
        QMap<int, QVector<int>> g;
        for (int i = 0; i < cells.size(); ++i)
            g[byDigit ? cells[i].digit : cells[i].question] << i;
        return g.values();
    };
    for (const QVector<int>& column : groups(page.idCells, true)) {
        const int pick = static_cast<int>(r.bounded(column.size()));
        m.ids[column[pick]] = style();
        // The offset runs from 1 to size - 1, so the erasure never lands on the picked cell: with
        // 7 picked out of 10 it reaches 8, 9 and 0 to 6. The column needs at least two cells.
        if (r.generateDouble() < 0.03) // changed their mind
            m.ids[column[(pick + 1 + static_cast<int>(r.bounded(column.size() - 1))) %
                         column.size()]] = Mark::Erased;
    }
    // The version is always a full dark mark, without the light and partial styles of the other
    // student marks.
    if (!m.versions.isEmpty())
        m.versions[static_cast<int>(r.bounded(m.versions.size()))] = Mark::Dark;
    for (const QVector<int>& row : groups(page.bubbles, false)) {
        // The same draw decides blank and doubled: below 0.04 the row stays empty, and from 0.04
        // up to 0.07 a single-choice row gets two marks.
        const double x = r.generateDouble();
        if (x < 0.04)
            continue; // blank
        const int n = static_cast<int>(row.size());
        // Five options stand for a multiple-choice question, which gets one to three marks with
        // equal odds.
        const bool multi = n == 5;
        int count = multi ? 1 + static_cast<int>(r.bounded(3)) : (x < 0.07 ? 2 : 1);
        // A Fisher-Yates shuffle of the row. The first `count` entries get marked and the one
        // after them may get the erasure, so no cell is chosen twice.
        QVector<int> order = row;
        for (int i = n - 1; i > 0; --i)
            std::swap(order[i], order[static_cast<int>(r.bounded(i + 1))]);
        for (int i = 0; i < count; ++i)
            m.bubbles[order[i]] = style();
        // With every option marked, as in a doubled T/F row, there is no next entry, so the size
        // test must come first.
        if (count < n && r.generateDouble() < 0.06)
            m.bubbles[order[count]] = Mark::Erased;
    }
    for (const QVector<int>& strip : groups(page.scoreCells, false)) {
        // A whole score up to the strip's top, sometimes with a half.
        int tens = -1, units = -1, half = -1;
        for (const int i : strip) {
            const QString v = page.scoreCells[i].value;
            if (v == "10" && r.generateDouble() < 0.4)
                tens = i;
            else if (v == "0.5")
                half = r.generateDouble() < 0.3 ? i : -1;
        }
        // One-character values are the units, which leaves out "10" and "0.5". Exactly one is
        // picked, 0 included, so a strip must have at least one and never stays blank.
        QVector<int> digits;
        for (const int i : strip)
            if (page.scoreCells[i].value.size() == 1)
                digits << i;
        units = digits[static_cast<int>(r.bounded(digits.size()))];
        for (const int i : {tens, units, half})
            if (i >= 0)
                m.scores[i] = Mark::Dark;
    }
    return m;
}

// Joins the marked values column by column in digit order. An unmarked column adds nothing and
// shortens the result, and a column with two marks adds both values. A missing mark reads as None.
QString truthStudentId(const SheetPageGeometry& page, const SheetMarks& marks) {
    QMap<int, QString> digits;
    for (int i = 0; i < page.idCells.size(); ++i)
        if (counts(marks.ids.value(i)))
            digits[page.idCells[i].digit] += page.idCells[i].value;
    QString id;
    for (const QString& d : digits)
        id += d;
    return id;
}

// Letters follow the order of the cells on the page, so marks on C and A give "AC". A blank
// question gives an empty string.
QString truthLetters(const SheetPageGeometry& page, const SheetMarks& marks, int question) {
    QString letters;
    for (int i = 0; i < page.bubbles.size(); ++i)
        if (page.bubbles[i].question == question && counts(marks.bubbles.value(i)))
            letters += page.bubbles[i].value;
    return letters;
}

// Adds the marked values: 10, 7 and 0.5 give 17.5. A mark on 0 and a strip without marks both give
// 0.
double truthScore(const SheetPageGeometry& page, const SheetMarks& marks, int question) {
    double s = 0;
    for (int i = 0; i < page.scoreCells.size(); ++i)
        if (page.scoreCells[i].question == question && counts(marks.scores.value(i)))
            s += page.scoreCells[i].value.toDouble();
    return s;
}

void paintMarks(QPainter& p, const SheetPageGeometry& page, const SheetMarks& marks, quint32 seed) {
    // A fresh generator on each call makes the look repeatable for the same page, marks and seed.
    QRandomGenerator r(seed);
    paintCellMarks(p, page.idCells, marks.ids, marks.pencil, r);
    paintCellMarks(p, page.versionCells, marks.versions, marks.pencil, r);
    paintCellMarks(p, page.bubbles, marks.bubbles, marks.pencil, r);
    // Scores are painted as pen even when the student used a pencil, since the teacher fills them
    // in.
    paintCellMarks(p, page.scoreCells, marks.scores, false, r);
    // An empty rectangle means that the page has no such cell.
    if (!page.absent.isEmpty())
        paintMark(p, page.absent, marks.absent, marks.pencil, r);
}

QImage paintSheet(const SheetPageGeometry& page, const SheetCode& code, const SheetMarks& marks,
                  QSize size, const QTransform& toImage, int surround, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    // Filled before the transform is set, so the grey covers the whole image and stays visible
    // wherever the page does not reach.
    image.fill(QColor(surround, surround, surround));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(toImage);
    p.fillRect(QRectF(0, 0, page.width, page.height), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRectF& l : page.locators)
        p.drawRect(l);

    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // Without a margin the modules fill page.qr exactly, and the white paper around it serves as
    // the quiet zone.
    writer.setMargin(0);
    // A requested size of 0 by 0 gives one bit per module, so the module size follows from the
    // matrix: 25 modules across 24 mm are 0.96 mm each.
    const ZXing::BitMatrix bits = writer.encode(encodeSheetCode(code).toStdString(), 0, 0);
    const double module = page.qr.width() / bits.width();
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.get(x, y))
                p.drawRect(QRectF(page.qr.x() + x * module, page.qr.y() + y * module, module * 1.02,
                                  module * 1.02));

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(4);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(20, 20, 140, 8), Qt::AlignLeft,
               QStringLiteral("答题卡  姓名________  班级________"));
    p.drawText(QRectF(20, 95, 170, 8), Qt::AlignLeft,
               QStringLiteral("注意事项：用 2B 铅笔填涂，填涂样例 ▬"));
    // The number goes beside the first bubble of its question, ending 1 mm to its left. The break
    // keeps it from being repeated for the other options.
    for (int q = 1; q <= 40; ++q) {
        for (const SheetCell& c : page.bubbles)
            if (c.question == q) {
                p.drawText(QRectF(c.rect.x() - 8, c.rect.y() - 0.5, 7, 4.5), Qt::AlignRight,
                           QString::number(q));
                break;
            }
    }
    QPen frame(Qt::black);
    frame.setWidthF(0.3);
    p.setPen(frame);
    // The brush is still black from the modules, so without this the frames would be filled solid.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(18, 196, 175, 46));
    p.drawRect(QRectF(18, 246, 175, 30));

    for (const auto* cells : {&page.idCells, &page.versionCells, &page.bubbles, &page.scoreCells})
        paintOutlines(p, *cells);
    if (!page.absent.isEmpty())
        paintOutlines(p, {SheetCell{page.absent, 0, 0, QStringLiteral("缺")}});
    // Marks go on last, over the printed outlines and letters, as on paper.
    paintMarks(p, page, marks, seed);
    p.end();
    return image;
}

QImage paintLaidOutSheet(const SheetLayout& layout, int page, const SheetFace& face,
                         const SheetMarks& marks, QSize size, const QTransform& toImage,
                         int surround, quint32 seed) {
    const SheetPageGeometry& g = layout.geometry.pages[page];
    // Drawn at about the resolution it is seen at, then put in place.
    const double perMm = std::max(0.5, std::sqrt(std::abs(toImage.determinant())));
    QImage printed(static_cast<int>(g.width * perMm), static_cast<int>(g.height * perMm),
                   QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
        // The inner block ends this painter before `printed` is used as a source.
        QPainter p(&printed);
        p.setRenderHint(QPainter::Antialiasing);
        paintSheetPage(p, layout, page, face);
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(surround, surround, surround));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The left factor applies first: pixels of `printed` become millimetres, then image pixels.
    // Dividing by the real pixel size makes up for the truncation above, so the page edges land
    // where `toImage` puts them.
    p.setTransform(QTransform::fromScale(g.width / printed.width(), g.height / printed.height()) *
                   toImage);
    p.drawImage(0, 0, printed);
    // Back to plain millimetres, the units of the mark cells.
    p.setTransform(toImage);
    paintMarks(p, g, marks, seed);
    return image;
}

QImage paintSheet(const SheetPageGeometry& page, const SheetCode& code, const SheetMarks& marks,
                  double dpi) {
    // An inch is 25.4 mm, so 300 dpi gives 11.81 pixels per mm and a 210 mm page is 2480 pixels
    // wide.
    const double s = dpi / 25.4;
    return paintSheet(page, code, marks,
                      QSize(static_cast<int>(page.width * s), static_cast<int>(page.height * s)),
                      QTransform::fromScale(s, s));
}

QTransform scanTransform(const SheetPageGeometry& page, double dpi, double degrees, double dx,
                         double dy) {
    const double s = dpi / 25.4;
    // Qt applies the last call first: the page centre moves to the origin, the page turns, moves
    // back with the shift, and is scaled last. The shift is therefore in millimetres along the
    // image axes and is not turned with the page.
    QTransform t;
    t.scale(s, s);
    t.translate(page.width / 2 + dx, page.height / 2 + dy);
    t.rotate(degrees);
    t.translate(-page.width / 2, -page.height / 2);
    return t;
}

// The corners must be four points in the order top left, top right, bottom right, bottom left, to
// match the page's own corners.
QTransform photoTransform(const SheetPageGeometry& page, const QPolygonF& corners) {
    QTransform t;
    QTransform::quadToQuad(QPolygonF({QPointF(0, 0), QPointF(page.width, 0),
                                      QPointF(page.width, page.height), QPointF(0, page.height)}),
                           corners, t);
    return t;
}

void addNoise(QImage& grey, double sigma, QRandomGenerator& random) {
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Sum of four uniforms: close enough to a normal distribution.
            const quint32 bits = random.generate();
            // Four bytes have a mean sum of 510 and a standard deviation of 147.8, so `u` has mean
            // 0 and deviation 1 and stays within 3.45 either way. One 32-bit draw serves one
            // pixel.
            const double u = ((bits & 0xFF) + ((bits >> 8) & 0xFF) + ((bits >> 16) & 0xFF) +
                              (bits >> 24) - 510.0) /
                             147.8;
            // Clamped, because a value past 0 or 255 would not fit the byte.
            line[x] = static_cast<uchar>(std::clamp(line[x] + u * sigma, 0.0, 255.0));
        }
    }
}

void addLightGradient(QImage& grey, double darkest, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // `base` is the smallest projection of the image on the light's direction and `span` its full
    // extent, so the fraction below runs from 0 to 1 for any angle. At angle 0, width 100 and
    // darkest 0.5, column 0 keeps its grey and column 50 is multiplied by 0.75.
    const double span = std::abs(c) * grey.width() + std::abs(s) * grey.height();
    const double base = std::min(0.0, c * grey.width()) + std::min(0.0, s * grey.height());
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const double f = 1 - (1 - darkest) * ((c * x + s * y - base) / span);
            line[x] = static_cast<uchar>(line[x] * f);
        }
    }
}

void addShadow(QImage& grey, const QPolygonF& area, double factor) {
    QImage mask(grey.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(area);
    }
    // Softens the shadow's edge by about 1% of the width. Where the mask is 255 the full factor
    // applies, so grey 200 with factor 0.6 becomes 120, and at mask 128 it becomes 159.
    blur(mask, std::max(2, grey.width() / 100));
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            line[x] = static_cast<uchar>(line[x] * (1 - (1 - factor) * m[x] / 255.0));
    }
}

void blur(QImage& grey, int radius) {
    if (radius <= 0)
        return;
    const int w = grey.width(), h = grey.height();
    std::vector<int> sums(static_cast<size_t>(std::max(w, h)) + 1);
    // Running sums give each window's mean from two lookups, whatever the radius. They also hold
    // the old values, so the line can be overwritten as it goes.
    const auto pass = [&](auto at, int length, int lines) {
        for (int l = 0; l < lines; ++l) {
            sums[0] = 0;
            for (int i = 0; i < length; ++i)
                sums[static_cast<size_t>(i) + 1] = sums[static_cast<size_t>(i)] + *at(l, i);
            for (int i = 0; i < length; ++i) {
                // The window is cut at the borders and divided by its real length, so edges do not
                // darken: with radius 2, pixel 0 averages three pixels.
                const int a = std::max(0, i - radius), b = std::min(length, i + radius + 1);
                *at(l, i) = static_cast<uchar>(
                    (sums[static_cast<size_t>(b)] - sums[static_cast<size_t>(a)]) / (b - a));
            }
        }
    };
    // Rows then columns make a square box, and the second round smooths it towards a bell shape.
    for (int k = 0; k < 2; ++k) {
        pass([&](int l, int i) { return grey.scanLine(l) + i; }, w, h);
        pass([&](int l, int i) { return grey.scanLine(i) + l; }, h, w);
    }
}

QImage blackAndWhite(const QImage& grey, int threshold) {
    QImage out(grey.size(), QImage::Format_Mono);
    // setPixel on this format takes an index into the table, 0 for black and 1 for white. A grey
    // equal to the threshold turns white.
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            out.setPixel(x, y, line[x] >= threshold ? 1 : 0);
    }
    return out;
}

QByteArray multiPageTiff(const QVector<QImage>& pages) {
    // The length is given because the header contains a zero byte. "II" declares little-endian
    // numbers, which put16 and put32 write into bytes that must already exist.
    QByteArray out("II*\0", 4);
    const auto put16 = [&](int at, quint16 v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>(v >> 8);
    };
    const auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out.resize(8);
    int link = 4; // where the offset of the next directory goes
    for (const QImage& page : pages) {
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        const int pixels = static_cast<int>(out.size());
        // Copied row by row because QImage pads scan lines to four bytes: a row 5 pixels wide
        // takes 8 bytes in memory but 5 in the file.
        for (int y = 0; y < grey.height(); ++y)
            out.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
        // TIFF directories must start at an even offset: a first page of 5 by 3 pixels ends at 23,
        // so its directory starts at 24.
        if (out.size() % 2 != 0)
            out.append('\0');
        const int directory = static_cast<int>(out.size());
        put32(link, static_cast<quint32>(directory));
        // Width, length, 8 bits, no compression, black is zero, strip, 1 sample, rows, bytes.
        const std::array<std::array<quint32, 3>, 9> entries{
            {{256, 4, static_cast<quint32>(grey.width())},
             {257, 4, static_cast<quint32>(grey.height())},
             {258, 3, 8},
             {259, 3, 1},
             {262, 3, 1},
             {273, 4, static_cast<quint32>(pixels)},
             {277, 3, 1},
             {278, 4, static_cast<quint32>(grey.height())},
             {279, 4, static_cast<quint32>(grey.width()) * static_cast<quint32>(grey.height())}}};
        // A count of 2 bytes, 12 for each entry and 4 for the link: 114 bytes for nine entries.
        out.resize(directory + 2 + 12 * static_cast<int>(entries.size()) + 4);
        put16(directory, static_cast<quint16>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const int at = directory + 2 + 12 * static_cast<int>(i);
            put16(at, static_cast<quint16>(entries[i][0]));
            put16(at + 2, static_cast<quint16>(entries[i][1]));
            put32(at + 4, 1);
            // A 16-bit value fills only the first two of these four bytes, so the rest must be
            // cleared.
            put32(at + 8, 0);
            if (entries[i][1] == 3)
                put16(at + 8, static_cast<quint16>(entries[i][2]));
            else
                put32(at + 8, entries[i][2]);
        }
        link = directory + 2 + 12 * static_cast<int>(entries.size());
        // Zero ends the chain of pages until the next page overwrites it with its own directory
        // offset.
        put32(link, 0);
    }
    return out;
}

} // namespace juanzi::test
