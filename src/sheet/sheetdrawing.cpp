/*
 * Paints answer sheets from a ready layout and saves them as a PDF. writeSheetPdf takes each face
 * through all pages of the layout and has paintSheetPage draw them with one painter.
 * paintSheetPage scales that painter to tenths of a millimetre; the small helpers take millimetres
 * and convert them on the way. The helpers leave their pen, brush and font set, so code that draws
 * after them must choose its own.
 */
#include "sheetdrawing.h"

#include "core/savefile.h"
#include "omr/sheetcode.h"

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

namespace juanzi {

namespace {

// The painter works in tenths of a millimetre, so that fonts get whole pixel sizes at any
// resolution.
constexpr double kUnit = 10;

// The one step from millimetres to painter units: a bubble of 5 by 3 mm becomes 50 by 30. A
// rectangle passed to the painter without it would come out ten times too small.
QRectF units(const QRectF& mm) {
    return {mm.x() * kUnit, mm.y() * kUnit, mm.width() * kUnit, mm.height() * kUnit};
}

const QColor kInk(Qt::black);
const QColor kBubbleLine(80, 80, 80);
const QColor kBubbleText(120, 120, 120);

// `size` is in millimetres. Being a single line, a line break in the text prints as a space.
void drawText(QPainter& painter, const QRectF& rect, const QString& text, double size,
              bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
              const QColor& color = kInk) {
    painter.setFont(sheetFont(size, bold));
    painter.setPen(color);
    painter.drawText(units(rect), int(align) | Qt::TextSingleLine, text);
}

void drawBubble(QPainter& painter, const QRectF& rect, const QString& label) {
    painter.setPen(QPen(kBubbleLine, 0.2 * kUnit));
    painter.setBrush(Qt::NoBrush);
    const QRectF r = units(rect);
    painter.drawRoundedRect(r, r.height() / 3, r.height() / 3);
    // The label takes three quarters of the height, at most 2.4 mm: a bubble 3 mm high gets 2.25
    // mm, one 4 mm high gets 2.4 instead of 3.
    if (!label.isEmpty())
        drawText(painter, rect, label, std::min(2.4, rect.height() * 0.75), false, Qt::AlignCenter,
                 kBubbleText);
}

void drawQr(QPainter& painter, const QRectF& rect, const QString& text) {
    const QVector<QVector<bool>> modules = qrModules(text);
    // A text that cannot be encoded leaves the place blank and reports nothing.
    if (modules.isEmpty())
        return;
    const double module = rect.width() / double(modules.size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    for (int y = 0; y < modules.size(); ++y) {
        const QVector<bool>& row = modules.at(y);
        // x moves on in the body: by one over a light module, or to the end of a dark run. Dark,
        // dark, light, dark gives two rectangles, one two modules wide and one of a single module.
        for (int x = 0; x < row.size();) {
            if (!row.at(x)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < row.size() && row.at(end))
                ++end;
            // Runs drawn a hair wider and taller than they are, so that no seam shows.
            painter.drawRect(units(QRectF(rect.x() + x * module, rect.y() + y * module,
                                          (end - x) * module + 0.02, module + 0.02)));
            x = end;
        }
    }
}

// The 填涂样例: a filled bubble (right), then a tick, a cross and a dot (wrong).
void drawSample(QPainter& painter, const QRectF& area) {
    const double w = 5.0;
    const double h = area.height();
    QRectF bubble(area.x(), area.y(), w, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawRoundedRect(units(bubble), h * kUnit / 3, h * kUnit / 3);
    drawText(painter, QRectF(area.x() + w + 1, area.y() - 1, 8, h + 2), QStringLiteral("错误"),
             2.7);
    // The wrong samples start 15, 21.5 and 28 mm from the left of the area and end at 33 mm. The
    // area's own width is not consulted, so the layout must leave that much room.
    for (int k = 0; k < 3; ++k) {
        bubble.moveLeft(area.x() + w + 10 + k * (w + 1.5));
        drawBubble(painter, bubble, {});
        // drawBubble has left its thin grey pen set.
        painter.setPen(QPen(kInk, 0.3 * kUnit));
        const QRectF r = units(bubble);
        if (k == 0) {
            painter.drawLine(QPointF(r.left() + r.width() * 0.3, r.center().y()),
                             QPointF(r.center().x(), r.bottom() - r.height() * 0.15));
            painter.drawLine(QPointF(r.center().x(), r.bottom() - r.height() * 0.15),
                             QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.1));
        } else if (k == 1) {
            // `r` is already in painter units, so the 2 is 0.2 mm.
            painter.drawLine(r.topLeft() + QPointF(r.width() * 0.3, 2),
                             r.bottomRight() - QPointF(r.width() * 0.3, 2));
            painter.drawLine(r.topRight() + QPointF(-r.width() * 0.3, 2),
                             r.bottomLeft() + QPointF(r.width() * 0.3, -2));
        } else {
            // Needed for a solid dot, as drawBubble has switched the brush off.
            painter.setBrush(kInk);
            painter.drawEllipse(r.center(), r.height() * 0.18, r.height() * 0.18);
        }
    }
}

// 姓名, 班级 or 考号 of the head: printed on a pre-printed sheet, else a line to write on.
void drawField(QPainter& painter, const QRectF& line, const QString& value) {
    if (!value.isEmpty()) {
        drawText(painter, line, value, 3.6);
        return;
    }
    painter.setPen(QPen(kInk, 0.2 * kUnit));
    const QRectF r = units(line);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

// A pixel here is one painter unit, so the size is right only on a painter scaled as in
// paintSheetPage: 3.6 mm gives 36 pixels. The lower bound of 1 is there because Qt does not accept
// a pixel size of 0.
QFont sheetFont(double sizeMm, bool bold) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(std::max(1, qRound(sizeMm * kUnit)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Gives the symbol row by row, true for a dark module, and an empty list when encoding throws.
// With size and margin 0 the matrix has one cell to a module and no white border, so the layout
// must keep the surroundings white.
QVector<QVector<bool>> qrModules(const QString& text) {
    try {
        // Error correction in the middle of zxing's scale: a symbol still read through a
        // smudge or pencil stroke, yet small at the length of a sheet code.
        const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                            .setMargin(0)
                                            .setEccLevel(4)
                                            .encode(text.toStdWString(), 0, 0);
        QVector<QVector<bool>> modules(matrix.height(), QVector<bool>(matrix.width()));
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                modules[y][x] = matrix.get(x, y);
        return modules;
    } catch (const std::exception&) {
        return {};
    }
}

void paintSheetPage(QPainter& painter, const SheetLayout& layout, int page, const SheetFace& face) {
    const SheetPageGeometry& g = layout.geometry.pages.at(page);
    const SheetPageDecor& d = layout.decor.at(page);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Device pixels to a painter unit: a page 210 mm wide on 4960 pixels gives about 2.36. The
    // height uses the same factor, so the device needs the page's proportions.
    const double scale = painter.device()->width() / g.width / kUnit;
    painter.scale(scale, scale);
    // Has to come first, since it covers whatever is on the page.
    painter.fillRect(units(QRectF(0, 0, g.width, g.height)), Qt::white);

    painter.setPen(Qt::NoPen);
    for (const QRectF& locator : g.locators)
        painter.fillRect(units(locator), kInk);
    drawQr(painter, g.qr, encodeSheetCode({face.exam, g.page, face.version, face.student.id}));

    // drawQr leaves a black brush; without this the frames and boxes would be filled solid.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kInk, 0.3 * kUnit));
    for (const QRectF& frame : d.frames)
        painter.drawRect(units(frame));
    painter.setPen(QPen(kInk, 0.2 * kUnit));
    for (const QRectF& box : d.writeIn)
        painter.drawRect(units(box));
    for (const SheetText& t : d.texts)
        drawText(painter, t.rect, t.text, t.size, t.bold, t.align);

    const SheetStudent& s = face.student;
    if (g.page == 1) {
        drawField(painter, d.nameLine, s.name);
        // The class is printed only along with a student id; otherwise there is a line to write
        // on.
        drawField(painter, d.classLine, s.id.isEmpty() ? QString() : s.className);
        drawField(painter, d.idLine, s.id);
        // One character to a box, up to the shorter of the two: an id of 8 digits in 10 boxes
        // leaves the last two empty.
        for (int digit = 0; digit < d.writeIn.size() && digit < s.id.size(); ++digit)
            drawText(painter, d.writeIn.at(digit), s.id.mid(digit, 1), 3.6, false, Qt::AlignCenter);
        if (!d.sample.isEmpty())
            drawSample(painter, d.sample);
    } else if (!d.nameLine.isEmpty()) {
        drawText(painter, d.nameLine,
                 s.id.isEmpty() ? QStringLiteral("姓名＿＿＿＿＿＿　考号＿＿＿＿＿＿＿＿")
                                : QStringLiteral("姓名：%1　考号：%2").arg(s.name, s.id),
                 3.4);
    }

    // These bubbles are outlined and never filled, even on a sheet printed for a student, whose id
    // is in the QR code.
    for (const SheetCell& c : g.idCells)
        drawBubble(painter, c.rect, c.value);
    for (const SheetCell& c : g.versionCells)
        drawBubble(painter, c.rect, c.value);
    if (!g.absent.isEmpty())
        drawBubble(painter, g.absent, {});
    for (const SheetCell& c : g.bubbles)
        drawBubble(painter, c.rect, c.value);
    for (const SheetCell& c : g.scoreCells)
        drawBubble(painter, c.rect, c.value);
    // Takes back the scale as well; otherwise the next page would be scaled on top of this one.
    painter.restore();
}

Status writeSheetPdf(const QString& path, const SheetLayout& layout,
                     const QVector<SheetFace>& faces) {
    if (layout.geometry.pages.isEmpty() || faces.isEmpty())
        return fail(QStringLiteral("没有要写入的答题卡"));
    QByteArray pdf;
    {
        // The block ends the painter before the writer and the buffer, which completes the PDF.
        // Only then does `pdf` hold the whole file for saveFileWhole.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        // Its size is used for the whole file.
        const SheetPageGeometry& first = layout.geometry.pages.first();
        QPdfWriter writer(&buffer);
        writer.setTitle(layout.geometry.exam + QStringLiteral(" 答题卡"));
        writer.setCreator(QStringLiteral("juanzi"));
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QSizeF(first.width, first.height), QPageSize::Millimeter));
        // Without margins the device width spans the full sheet, on which the scale in
        // paintSheetPage relies, and positions count from the paper's edge. Size and margins are
        // set before the painter begins.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("无法生成答题卡 PDF"), QStringLiteral("QPainter::begin"));
        bool firstPage = true;
        for (const SheetFace& face : faces)
            for (int p = 0; p < layout.geometry.pages.size(); ++p) {
                // The writer already stands on its first page after begin; a new page there would
                // leave a blank one in front. Two faces of two pages make four pages and three
                // calls.
                if (!firstPage)
                    writer.newPage();
                firstPage = false;
                paintSheetPage(painter, layout, p, face);
            }
    }
    return saveFileWhole(path, pdf);
}

} // namespace juanzi
