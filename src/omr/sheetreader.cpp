#include "sheetreader.h"

#include <ZXing/ReadBarcode.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace juanzi {

QString refusalText(PageRefusal refusal) {
    switch (refusal) {
    case PageRefusal::None:
        return {};
    case PageRefusal::NoImage:
        return QStringLiteral("无法读取图像");
    case PageRefusal::NoLocators:
        return QStringLiteral("找不到四角定位标记");
    case PageRefusal::QrUnreadable:
        return QStringLiteral("二维码无法识别");
    case PageRefusal::OtherExam:
        return QStringLiteral("不是本次考试的答题卡");
    case PageRefusal::Duplicate:
        return QStringLiteral("与前面的页重复");
    }
    return {};
}

namespace {

// Locators are searched and the QR read at about 190 dpi: enough for a QR module of 0.5 mm,
// small enough that a 600 dpi scan costs little more than a 150 dpi one.
constexpr double kWorkPixelsPerMm = 7.5;

// Pages are read in parallel by the caller's workers: OpenCV's own threads would only
// compete with them.
void oneThreadForOpenCv() {
    static std::once_flag once;
    std::call_once(once, [] { cv::setNumThreads(1); });
}

cv::Mat greyOf(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    return cv::Mat(grey.height(), grey.width(), CV_8U, const_cast<uchar*>(grey.constBits()),
                   static_cast<size_t>(grey.bytesPerLine()))
        .clone();
}

// The image with its light evened out: each pixel divided by the paper's brightness around
// it (a max filter wider than any mark or locator, on an eighth of the size), so shadows
// and gradients of a photo vanish and paper reads near 255 everywhere.
cv::Mat evenLight(const cv::Mat& grey) {
    cv::Mat small;
    cv::resize(grey, small, cv::Size(std::max(1, grey.cols / 8), std::max(1, grey.rows / 8)), 0, 0,
               cv::INTER_AREA);
    cv::Mat background;
    cv::dilate(small, background, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(13, 13)));
    cv::GaussianBlur(background, background, cv::Size(9, 9), 0);
    cv::resize(background, background, grey.size(), 0, 0, cv::INTER_LINEAR);
    cv::max(background, 40, background);
    cv::Mat even;
    cv::divide(grey, background, even, 255.0);
    return even;
}

struct Blob {
    cv::Point2f centre;
    double side = 0;
};

// Solid dark squares with paper around them, of about the expected side.
std::vector<Blob> squareBlobs(const cv::Mat& even, double expectedSide) {
    cv::Mat dark;
    cv::threshold(even, dark, 110, 255, cv::THRESH_BINARY_INV);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(dark, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    const cv::Rect whole(0, 0, even.cols, even.rows);
    std::vector<Blob> blobs;
    for (const auto& contour : contours) {
        const double area = cv::contourArea(contour);
        const double side = std::sqrt(area);
        if (side < 0.35 * expectedSide || side > 2.2 * expectedSide)
            continue;
        const cv::RotatedRect box = cv::minAreaRect(contour);
        const double longer = std::max(box.size.width, box.size.height);
        const double shorter = std::min(box.size.width, box.size.height);
        if (shorter <= 0 || longer / shorter > 1.3 || area < 0.8 * longer * shorter)
            continue;
        const cv::Rect bounds = cv::boundingRect(contour) & whole;
        if (cv::countNonZero(dark(bounds)) < 0.85 * box.size.area())
            continue; // a frame or a QR finder pattern, not a solid square
        const int margin = static_cast<int>(side * 0.6);
        const cv::Rect around = cv::Rect(bounds.x - margin, bounds.y - margin,
                                         bounds.width + 2 * margin, bounds.height + 2 * margin) &
                                whole;
        const double ringArea = around.area() - bounds.area();
        const double ringSum = cv::sum(even(around))[0] - cv::sum(even(bounds))[0];
        if (ringArea <= 0 || ringSum / ringArea < 150)
            continue;
        const cv::Moments m = cv::moments(contour);
        if (m.m00 <= 0)
            continue;
        blobs.push_back(
            {cv::Point2f(static_cast<float>(m.m10 / m.m00), static_cast<float>(m.m01 / m.m00)),
             side});
    }
    return blobs;
}

// The four corner squares in the image's order top left, top right, bottom right, bottom
// left: in each quarter of the image, the square nearest its corner.
std::optional<std::array<cv::Point2f, 4>> findLocators(const cv::Mat& even, double expectedSide) {
    const std::vector<Blob> blobs = squareBlobs(even, expectedSide);
    const float w = static_cast<float>(even.cols), h = static_cast<float>(even.rows);
    const std::array<cv::Point2f, 4> corners{cv::Point2f(0, 0), cv::Point2f(w, 0),
                                             cv::Point2f(w, h), cv::Point2f(0, h)};
    // In each quarter the square nearest its corner; then again among squares of about the
    // median size of those four, so a square mark near a corner whose locator was cut off
    // is not taken for it.
    std::array<cv::Point2f, 4> found;
    std::array<double, 4> sides{};
    const auto pick = [&](double smallest, double largest) {
        for (int c = 0; c < 4; ++c) {
            double best = -1;
            for (const Blob& b : blobs) {
                const bool right = b.centre.x > w / 2, bottom = b.centre.y > h / 2;
                const int quarter = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
                if (quarter != c || b.side < smallest || b.side > largest)
                    continue;
                const double d = cv::norm(b.centre - corners[static_cast<size_t>(c)]);
                if (best < 0 || d < best) {
                    best = d;
                    found[static_cast<size_t>(c)] = b.centre;
                    sides[static_cast<size_t>(c)] = b.side;
                }
            }
            if (best < 0)
                return false;
        }
        return true;
    };
    if (!pick(0, 1e9))
        return std::nullopt;
    std::array<double, 4> sorted = sides;
    std::sort(sorted.begin(), sorted.end());
    const double typical = (sorted[1] + sorted[2]) / 2;
    if (!pick(typical * 0.7, typical * 1.4))
        return std::nullopt;
    std::vector<cv::Point2f> quad(found.begin(), found.end());
    if (!cv::isContourConvex(quad) || cv::contourArea(quad) < 0.2 * w * h)
        return std::nullopt;
    return found;
}

struct QrFound {
    std::string text;
    cv::Point2f centre;
};

// The QR symbol inside `area`. `blurred`: the symbol is small or out of focus, so the area
// is also tried enlarged and sharpened, with a global threshold.
std::optional<QrFound> readQr(const cv::Mat& grey, cv::Rect area, bool blurred = false) {
    area &= cv::Rect(0, 0, grey.cols, grey.rows);
    if (area.width < 16 || area.height < 16)
        return std::nullopt;
    const cv::Mat part = grey(area);
    const auto read = [](const cv::Mat& m, ZXing::Binarizer binarizer) {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        hints.setBinarizer(binarizer);
        const ZXing::ImageView view(m.data, m.cols, m.rows, ZXing::ImageFormat::Lum,
                                    static_cast<int>(m.step));
        return ZXing::ReadBarcode(view, hints);
    };
    ZXing::Result result = read(part, ZXing::Binarizer::LocalAverage);
    double scale = 1;
    if (!result.isValid() && blurred) {
        cv::Mat large, soft, sharp;
        cv::resize(part, large, cv::Size(), 2, 2, cv::INTER_CUBIC);
        cv::GaussianBlur(large, soft, cv::Size(0, 0), 3);
        cv::addWeighted(large, 2.0, soft, -1.0, 0, sharp);
        for (const auto binarizer :
             {ZXing::Binarizer::LocalAverage, ZXing::Binarizer::GlobalHistogram}) {
            result = read(sharp, binarizer);
            if (result.isValid())
                break;
        }
        scale = 0.5;
    }
    if (!result.isValid())
        return std::nullopt;
    cv::Point2f centre(0, 0);
    for (const auto& p : result.position())
        centre += cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y));
    centre *= static_cast<float>(0.25 * scale);
    return QrFound{result.text(),
                   centre + cv::Point2f(static_cast<float>(area.x), static_cast<float>(area.y))};
}

cv::Point2f centreOf(const QRectF& r) {
    return {static_cast<float>(r.center().x()), static_cast<float>(r.center().y())};
}

// The page's locator centres in mm, in the order top left, top right, bottom right,
// bottom left (the geometry lists top left, top right, bottom left, bottom right).
std::array<cv::Point2f, 4> pageLocators(const SheetPageGeometry& page) {
    return {centreOf(page.locators.value(0)), centreOf(page.locators.value(1)),
            centreOf(page.locators.value(3)), centreOf(page.locators.value(2))};
}

// The homography from the page (mm) to the image when the page lies turned by `turn`
// quarter turns: the page's top left locator is then the image's corner `turn`.
cv::Mat pageToImage(const SheetPageGeometry& page, const std::array<cv::Point2f, 4>& image,
                    int turn) {
    const std::array<cv::Point2f, 4> mm = pageLocators(page);
    std::array<cv::Point2f, 4> to;
    for (size_t i = 0; i < 4; ++i)
        to[i] = image[(i + static_cast<size_t>(turn)) % 4];
    return cv::getPerspectiveTransform(mm.data(), to.data());
}

cv::Point2f apply(const cv::Mat& h, cv::Point2f p) {
    std::vector<cv::Point2f> in{p}, out;
    cv::perspectiveTransform(in, out, h);
    return out[0];
}

cv::Rect imageBoxOf(const cv::Mat& h, const QRectF& mm, double grow) {
    const QRectF r = mm.adjusted(-grow, -grow, grow, grow);
    std::vector<cv::Point2f> in{centreOf(QRectF(r.topLeft(), QSizeF(0, 0))),
                                centreOf(QRectF(r.topRight(), QSizeF(0, 0))),
                                centreOf(QRectF(r.bottomLeft(), QSizeF(0, 0))),
                                centreOf(QRectF(r.bottomRight(), QSizeF(0, 0)))},
        out;
    cv::perspectiveTransform(in, out, h);
    return cv::boundingRect(out);
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

cv::Rect pixelsOf(const QRectF& mm, const cv::Mat& page) {
    return cv::Rect(static_cast<int>(std::lround(mm.x() * kSheetPixelsPerMm)),
                    static_cast<int>(std::lround(mm.y() * kSheetPixelsPerMm)),
                    std::max(1, static_cast<int>(std::lround(mm.width() * kSheetPixelsPerMm))),
                    std::max(1, static_cast<int>(std::lround(mm.height() * kSheetPixelsPerMm)))) &
           cv::Rect(0, 0, page.cols, page.rows);
}

double meanOf(const cv::Mat& page, const QRectF& mm) {
    const cv::Rect r = pixelsOf(mm, page);
    return r.area() == 0 ? 255.0 : cv::mean(page(r))[0];
}

// The inside of a cell, away from its printed outline, against the paper just around it:
// the brightest of four strips beside the cell (a mark running over one side leaves the
// others), so a shadow's edge the page-wide evening left behind does not look like a mark.
double darknessOf(const cv::Mat& page, const QRectF& cell) {
    const QRectF inner = cell.adjusted(cell.width() * 0.2, cell.height() * 0.22,
                                       -cell.width() * 0.2, -cell.height() * 0.22);
    const double near = 0.3, far = 1.0;
    const double paper = std::max(
        {meanOf(page, QRectF(cell.left() - far, cell.top(), far - near, cell.height())),
         meanOf(page, QRectF(cell.right() + near, cell.top(), far - near, cell.height())),
         meanOf(page, QRectF(cell.left(), cell.top() - far, cell.width(), far - near)),
         meanOf(page, QRectF(cell.left(), cell.bottom() + near, cell.width(), far - near))});
    return std::clamp(1.0 - meanOf(page, inner) / std::max(paper, 1.0), 0.0, 1.0);
}

// Judges every cell against the page's own distribution: most cells are unmarked and lie
// around the median; the marked ones form the dark cluster above it. A cell well inside
// the gap between the two is uncertain (light pencil, erasure residue, a half fill).
void judge(QVector<CellReading*>& cells) {
    std::vector<double> d;
    d.reserve(static_cast<size_t>(cells.size()));
    for (const CellReading* c : cells)
        d.push_back(c->darkness);
    const double unmarked = median(d);
    std::vector<double> deviation;
    deviation.reserve(d.size());
    for (const double v : d)
        deviation.push_back(std::abs(v - unmarked));
    const double spread = 1.4826 * median(deviation);
    const double gap = std::max(0.10, 5 * spread);
    std::vector<double> dark;
    for (const double v : d)
        if (v > unmarked + gap)
            dark.push_back(v);
    const double marked = dark.size() >= 3 ? median(dark) : unmarked + 0.5;
    const double range = std::max(marked - unmarked, 0.18);
    for (CellReading* c : cells) {
        const double t = (c->darkness - unmarked) / range;
        c->level = t;
        c->state = t >= 0.35  ? MarkState::Marked
                   : t <= 0.2 ? MarkState::Unmarked
                              : MarkState::Uncertain;
    }
}

QRectF unitedRects(const QVector<const SheetCell*>& cells) {
    QRectF r;
    for (const SheetCell* c : cells)
        r = r.isNull() ? c->rect : r.united(c->rect);
    return r.adjusted(-2, -2, 2, 2);
}

// Cells grouped by a key, the groups in the order their first cell comes.
template <class Key> QVector<QVector<int>> groupsOf(const QVector<SheetCell>& cells, Key key) {
    QVector<QVector<int>> groups;
    QMap<int, int> where;
    for (int i = 0; i < cells.size(); ++i) {
        const int k = key(cells[i]);
        if (!where.contains(k)) {
            where.insert(k, groups.size());
            groups.append(QVector<int>());
        }
        groups[where.value(k)].append(i);
    }
    return groups;
}

struct Marks {
    QString values;
    bool uncertain = false;
    QVector<const SheetCell*> cells;
};

Marks marksOf(const QVector<SheetCell>& cells, const QVector<CellReading>& readings,
              const QVector<int>& group) {
    Marks m;
    for (const int i : group) {
        m.cells << &cells[i];
        if (readings[i].state == MarkState::Marked)
            m.values += cells[i].value;
        m.uncertain = m.uncertain || readings[i].state == MarkState::Uncertain;
    }
    return m;
}

PageReading refused(PageRefusal why, const QString& detail = {}) {
    PageReading r;
    r.refusal = why;
    r.reason = detail.isEmpty() ? refusalText(why) : refusalText(why) + "：" + detail;
    return r;
}

} // namespace

PageReading readSheetPage(const QImage& image, const SheetGeometry& geometry, int examId,
                          bool keepPage) {
    oneThreadForOpenCv();
    if (image.isNull() || geometry.pages.isEmpty())
        return refused(PageRefusal::NoImage);
    const SheetPageGeometry& first = geometry.pages.first();
    if (first.locators.size() != 4)
        return refused(PageRefusal::NoLocators);

    // Bring the image to about the working resolution, assuming the page fills most of it.
    const cv::Mat source = greyOf(image);
    cv::Mat grey = source;
    const double pageLong = std::max(first.width, first.height);
    const double sourcePerMm = std::max(grey.cols, grey.rows) / pageLong;
    double shrink = 1; // working pixels per source pixel
    if (sourcePerMm > kWorkPixelsPerMm * 1.25) {
        shrink = kWorkPixelsPerMm / sourcePerMm;
        cv::resize(source, grey, cv::Size(), shrink, shrink, cv::INTER_AREA);
    }
    const double perMm = std::max(grey.cols, grey.rows) / pageLong;
    const cv::Mat even = evenLight(grey);

    const double locatorSide = first.locators.first().width() * perMm;
    const auto locators = findLocators(even, locatorSide);
    if (!locators)
        return refused(PageRefusal::NoLocators);

    // The QR where it stands for each of the four ways the page may lie; the turn whose
    // place holds it is the page's.
    std::optional<QrFound> qr;
    int turn = -1;
    for (int t = 0; t < 4 && !qr; ++t) {
        const cv::Mat h = pageToImage(first, *locators, t);
        qr = readQr(even, imageBoxOf(h, first.qr, first.qr.width() * 0.4));
        if (qr)
            turn = t;
    }
    // A symbol blurred or small in a photo: the same places at the source's resolution.
    for (int t = 0; t < 4 && !qr && shrink < 1; ++t) {
        const cv::Rect box =
            imageBoxOf(pageToImage(first, *locators, t), first.qr, first.qr.width() * 0.4);
        qr = readQr(source,
                    cv::Rect(static_cast<int>(box.x / shrink), static_cast<int>(box.y / shrink),
                             static_cast<int>(box.width / shrink),
                             static_cast<int>(box.height / shrink)),
                    true);
        if (qr) {
            qr->centre *= static_cast<float>(shrink);
            turn = t;
        }
    }
    if (!qr) {
        qr = readQr(even, cv::Rect(0, 0, even.cols, even.rows));
        if (!qr)
            return refused(PageRefusal::QrUnreadable);
        double best = -1;
        for (int t = 0; t < 4; ++t) {
            const double d =
                cv::norm(apply(pageToImage(first, *locators, t), centreOf(first.qr)) - qr->centre);
            if (best < 0 || d < best) {
                best = d;
                turn = t;
            }
        }
    }
    // The symbol must stand where the locators say it does; else they are not this page's.
    const cv::Mat located = pageToImage(first, *locators, turn);
    const cv::Rect qrBox = imageBoxOf(located, first.qr, 0);
    if (cv::norm(apply(located, centreOf(first.qr)) - qr->centre) >
        0.3 * std::max(qrBox.width, qrBox.height))
        return refused(PageRefusal::NoLocators, QStringLiteral("定位标记与二维码的位置不符"));
    const std::optional<SheetCode> code = decodeSheetCode(QString::fromStdString(qr->text));
    if (!code)
        return refused(PageRefusal::OtherExam, QStringLiteral("二维码不是本程序的答题卡"));
    if (code->exam != examId || code->page > geometry.pages.size())
        return refused(PageRefusal::OtherExam,
                       QStringLiteral("考试编号 %1，第 %2 页").arg(code->exam).arg(code->page));
    const SheetPageGeometry& geo = geometry.pages[code->page - 1];
    if (geo.locators.size() != 4)
        return refused(PageRefusal::NoLocators);

    // Rectify onto the page at kSheetPixelsPerMm.
    cv::Mat h = pageToImage(geo, *locators, turn);
    const cv::Mat scale = (cv::Mat_<double>(3, 3) << 1.0 / kSheetPixelsPerMm, 0, 0, 0,
                           1.0 / kSheetPixelsPerMm, 0, 0, 0, 1);
    h = h * scale;
    cv::Mat page;
    cv::warpPerspective(even, page, h,
                        cv::Size(static_cast<int>(geo.width * kSheetPixelsPerMm),
                                 static_cast<int>(geo.height * kSheetPixelsPerMm)),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                        cv::Scalar(255));

    PageReading reading;
    reading.code = *code;

    // Every cell of the page, measured and judged together.
    QVector<CellReading> ids(geo.idCells.size()), versions(geo.versionCells.size()),
        bubbles(geo.bubbles.size()), scores(geo.scoreCells.size());
    CellReading absent;
    QVector<CellReading*> all;
    const auto measure = [&](const QVector<SheetCell>& cells, QVector<CellReading>& out) {
        for (int i = 0; i < cells.size(); ++i) {
            out[i].darkness = darknessOf(page, cells[i].rect);
            all << &out[i];
        }
    };
    measure(geo.idCells, ids);
    measure(geo.versionCells, versions);
    measure(geo.bubbles, bubbles);
    measure(geo.scoreCells, scores);
    const bool hasAbsent = !geo.absent.isEmpty();
    if (hasAbsent) {
        absent.darkness = darknessOf(page, geo.absent);
        all << &absent;
    }
    judge(all);

    // 考号: the pre-printed one, else one marked digit per column.
    if (!code->studentId.isEmpty()) {
        reading.studentId = code->studentId;
    } else if (!geo.idCells.isEmpty()) {
        const auto columns = groupsOf(geo.idCells, [](const SheetCell& c) { return c.digit; });
        QVector<const SheetCell*> cells;
        for (const auto& column : columns) {
            const Marks m = marksOf(geo.idCells, ids, column);
            cells << m.cells;
            const bool one = m.values.size() == 1 && !m.uncertain;
            reading.studentId += one ? m.values : QStringLiteral("?");
            reading.studentIdUncertain = reading.studentIdUncertain || !one;
        }
        reading.studentIdArea = unitedRects(cells);
        if (reading.studentIdUncertain)
            reading.checks << SheetCheck{QStringLiteral("考号"), 0, reading.studentId,
                                         reading.studentIdArea};
    }

    // 卷型: the printed one, else the one marked.
    if (!code->version.isEmpty()) {
        reading.version = code->version;
    } else if (!geo.versionCells.isEmpty()) {
        QVector<int> every;
        for (int i = 0; i < geo.versionCells.size(); ++i)
            every << i;
        const Marks m = marksOf(geo.versionCells, versions, every);
        reading.version = m.values;
        reading.versionUncertain = m.uncertain || m.values.size() != 1;
        if (reading.versionUncertain)
            reading.checks << SheetCheck{QStringLiteral("卷型"), 0, m.values, unitedRects(m.cells)};
    }

    if (hasAbsent) {
        reading.absent = absent.state == MarkState::Marked;
        reading.absentUncertain = absent.state == MarkState::Uncertain;
        if (reading.absentUncertain)
            reading.checks << SheetCheck{QStringLiteral("缺考"), 0, QString(),
                                         geo.absent.adjusted(-2, -2, 2, 2)};
    }

    for (const auto& row : groupsOf(geo.bubbles, [](const SheetCell& c) { return c.question; })) {
        const Marks m = marksOf(geo.bubbles, bubbles, row);
        const int question = geo.bubbles[row.first()].question;
        reading.answers << AnswerReading{question, m.values, m.uncertain};
        if (m.uncertain)
            reading.checks << SheetCheck{QStringLiteral("作答"), question, m.values,
                                         unitedRects(m.cells)};
    }

    for (const auto& strip :
         groupsOf(geo.scoreCells, [](const SheetCell& c) { return c.question; })) {
        ScoreReading s;
        s.question = geo.scoreCells[strip.first()].question;
        QVector<const SheetCell*> cells;
        for (const int i : strip) {
            cells << &geo.scoreCells[i];
            if (scores[i].state == MarkState::Marked) {
                s.score += geo.scoreCells[i].value.toDouble();
                s.marked = true;
            }
            s.uncertain = s.uncertain || scores[i].state == MarkState::Uncertain;
        }
        reading.scores << s;
        if (s.uncertain)
            reading.checks << SheetCheck{QStringLiteral("作答"), s.question,
                                         s.marked ? QString::number(s.score) : QString(),
                                         unitedRects(cells)};
    }

    reading.idCells = ids;
    reading.versionCells = versions;
    reading.bubbleCells = bubbles;
    reading.scoreCells = scores;
    reading.absentCell = absent;
    if (keepPage)
        reading.page = QImage(page.data, page.cols, page.rows, static_cast<qsizetype>(page.step),
                              QImage::Format_Grayscale8)
                           .copy();
    return reading;
}

} // namespace juanzi
