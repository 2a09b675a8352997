// Reading answer sheets: accuracy and speed over sheets marked by a generator (pen-dark,
// light pencil, partial fills, erasure residue, double marks, blanks) and spoiled as a
// scanner or a phone camera spoils them. Prints the figures per condition:
//   bench_sheets [--sheets N] [--jobs N] [--condition NAME] [--cells] [--sheet real|demo]
// --cells adds how each kind of mark was judged, cell by cell. --sheet demo measures the
// tests' simpler sheet instead of the sheet writer's.
#include "core/questiontypes.h"
#include "omr/sheetbatch.h"
#include "sheet/sheetlayout.h"
#include "support/omrsheets.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// The exam number painted on the sheets and also given to readSheetFiles(), so the two sides must
// use the same value.
constexpr int kExam = 3;

// What one generated sheet really shows. Slot i is filled while sheet i is painted and later
// compared with reading i.
struct Sheet {
    SheetMarks marks;
    QString student; // what the 考号 bubbles say
};

// One way of spoiling sheets, with the name that --condition selects. `make` runs in several
// threads at once, so it should depend on its arguments alone and write no file but that of sheet
// `i`.
struct Condition {
    const char* name;
    const char* about;
    // Paints sheet `i` with its marks and writes it into `dir`; returns the file.
    std::function<QString(const SheetPageGeometry&, const SheetMarks&, int i, const QString& dir)>
        make;
};

double uniform(QRandomGenerator& r, double a, double b) {
    return a + (b - a) * r.generateDouble();
}

SheetCode codeOf() {
    return SheetCode{kExam, 1, {}, {}};
}

// The sheets measured: by default the sheet writer's own (laid out from a paper of 20
// 选择题, 10 判断题, 10 多选题 and two questions scored by the teacher, versions A and B,
// blank sheets whose 考号 and 卷型 are marked), or --sheet demo, the tests' simpler one.
SheetPaper benchPaper() {
    SheetPaper paper;
    paper.title = QStringLiteral("期中考试");
    paper.versions = {QStringLiteral("A"), QStringLiteral("B")};
    for (int q = 1; q <= 42; ++q) {
        // The three chains below share their limits and must change together: questions 1–20 have
        // 4 options and 3 points, 21–30 have 2 and 2, 31–40 have 5 and 4. Questions 41 and 42 have
        // no options and carry 15 and 8 points.
        const QString type = q <= 20   ? kChoice
                             : q <= 30 ? kTrueFalse
                             : q <= 40 ? kMultiChoice
                                       : kCalculation;
        const int options = q <= 20 ? 4 : q <= 30 ? 2 : q <= 40 ? 5 : 0;
        const int score = q <= 20 ? 3 : q <= 30 ? 2 : q <= 40 ? 4 : q == 41 ? 15 : 8;
        paper.questions << SheetQuestion{q, type, options, score};
    }
    return paper;
}

// Set in main() before any worker starts and only read afterwards, so the painting threads need no
// lock. While it is empty, painted() draws the demo sheet.
std::optional<SheetLayout> realLayout;

QImage painted(const SheetPageGeometry& page, const SheetMarks& marks, QSize size,
               const QTransform& toImage, int surround, quint32 seed) {
    if (realLayout) {
        const auto& pages = realLayout->geometry.pages;
        // The page's index is its distance from the start of the layout's page list. `page` must
        // therefore be a reference into realLayout's own list, as pageOf() in main() gives; a copy
        // of a page would yield a meaningless index.
        const int index = static_cast<int>(&page - pages.constData());
        return paintLaidOutSheet(*realLayout, index, SheetFace{kExam, {}, {}}, marks, size, toImage,
                                 surround, seed);
    }
    return paintSheet(page, codeOf(), marks, size, toImage, surround, seed);
}

// A scan: laid crooked by up to `skew` degrees, any quarter turn, shifted by up to 4 mm,
// the scanner's scale off by up to 2 %, sensor noise.
QImage scanned(const SheetPageGeometry& page, const SheetMarks& marks, int i, double dpi,
               double skew, double noise) {
    // Seeded by the sheet number, not by a shared generator, so a sheet's spoiling does not depend
    // on which thread paints it or when.
    QRandomGenerator r(static_cast<quint32>(1000 + i));
    const double scale = dpi * uniform(r, 0.98, 1.02);
    // The glass is 12 mm larger than the sheet each way, so a crooked sheet keeps its corners.
    const double margin = 12;
    // Page sizes are in millimetres and 25.4 mm make an inch. A page 210 mm wide at 300 dpi gives
    // (210 + 24) * 300 / 25.4, cut to 2763 pixels. The canvas uses the nominal dpi, while the page
    // on it is drawn at the slightly wrong `scale`.
    const QSize size(static_cast<int>((page.width + 2 * margin) * dpi / 25.4),
                     static_cast<int>((page.height + 2 * margin) * dpi / 25.4));
    QImage image = painted(page, marks, size,
                           scanTransform(page, scale, uniform(r, -skew, skew),
                                         margin + uniform(r, -4, 4), margin + uniform(r, -4, 4)),
                           245, static_cast<quint32>(i))
                       .convertToFormat(QImage::Format_Grayscale8);
    addNoise(image, noise, r);
    // Sheets 0 to 3 get turns of 0, 90, 180 and 270 degrees, then the round starts again; sheet 5
    // is turned by 90. Quarter turns swap width and height but do not resample the pixels.
    const int turn = i % 4;
    return turn == 0 ? image : image.transformed(QTransform().rotate(90 * turn));
}

QImage photographed(const SheetPageGeometry& page, const SheetMarks& marks, int i) {
    QRandomGenerator r(static_cast<quint32>(5000 + i));
    const int w = 3000, h = 4000;
    // The page fills 70–90 % of the frame, seen from a little aside.
    const double fill = uniform(r, 0.7, 0.9);
    // The height follows from the width, so the page keeps its proportions before tilt and jitter
    // bend it.
    const double pw = w * fill, ph = pw * page.height / page.width;
    const double cx = w / 2.0 + uniform(r, -150, 150), cy = h / 2.0 + uniform(r, -150, 150);
    const double tilt = uniform(r, 0, 0.12);
    QPolygonF corners;
    const double jitter = w * 0.03;
    // The corners run clockwise from the top left. Tilt narrows the top edge only: at 0.1 it is 90
    // % as long as the bottom edge. Each corner is then moved by up to 3 % of the frame width, 90
    // pixels, in both directions.
    corners << QPointF(cx - pw / 2 * (1 - tilt), cy - ph / 2)
            << QPointF(cx + pw / 2 * (1 - tilt), cy - ph / 2) << QPointF(cx + pw / 2, cy + ph / 2)
            << QPointF(cx - pw / 2, cy + ph / 2);
    for (QPointF& p : corners)
        p += QPointF(uniform(r, -jitter, jitter), uniform(r, -jitter, jitter));
    // A page nearly as tall as the frame is shrunk about the frame's centre to 96 % of its height.
    // Corners spanning 4200 pixels exceed the limit of 3920, so f = 3840 / 4200, about 0.91, and
    // they span 3840.
    if (corners.boundingRect().height() > h * 0.98) {
        const double f = h * 0.96 / corners.boundingRect().height();
        for (QPointF& p : corners)
            p = QPointF(w / 2.0, h / 2.0) + (p - QPointF(w / 2.0, h / 2.0)) * f;
    }
    QImage image = painted(page, marks, QSize(w, h), photoTransform(page, corners),
                           static_cast<int>(uniform(r, 80, 150)), static_cast<quint32>(i))
                       .convertToFormat(QImage::Format_Grayscale8);
    addLightGradient(image, uniform(r, 0.5, 0.8), uniform(r, 0, 6.28));
    // The shadow's upper edge starts on the left between 30 % and 80 % of the height and ends on
    // the right up to 800 pixels higher or lower; everything below it is darkened.
    const double y0 = uniform(r, 0.3, 0.8) * h;
    addShadow(image,
              QPolygonF{QPointF(0, y0), QPointF(w, y0 + uniform(r, -800, 800)), QPointF(w, h),
                        QPointF(0, h)},
              uniform(r, 0.55, 0.75));
    // bounded(1, 4) leaves out its upper end, so the strength is 1, 2 or 3. Noise comes after the
    // blur, which would otherwise smooth it away.
    blur(image, static_cast<int>(r.bounded(1, 4)));
    addNoise(image, 3, r);
    return i % 4 == 1 ? image.transformed(QTransform().rotate(90)) : image;
}

QVector<Condition> conditions() {
    return {
        {"scan300", "扫描 300 dpi 灰度：±5° 歪斜、90° 倍数旋转、平移、缩放、噪声，PNG",
         [](const SheetPageGeometry& p, const SheetMarks& m, int i, const QString& dir) {
             const QString f = dir + QStringLiteral("/%1.png").arg(i);
             scanned(p, m, i, 300, 5, 5).save(f);
             return f;
         }},
        {"scan200bw", "扫描 200 dpi 黑白：±3° 歪斜、旋转、平移、缩放、噪声，TIFF",
         [](const SheetPageGeometry& p, const SheetMarks& m, int i, const QString& dir) {
             // Files are named by sheet number alone. That suffices because main() gives each
             // condition a new folder and each sheet is painted once there.
             const QString f = dir + QStringLiteral("/%1.tiff").arg(i);
             blackAndWhite(scanned(p, m, i, 200, 3, 8), 175).save(f);
             return f;
         }},
        {"scan150colour", "扫描 150 dpi 彩色 JPEG：±5° 歪斜、旋转、平移、缩放、噪声",
         [](const SheetPageGeometry& p, const SheetMarks& m, int i, const QString& dir) {
             const QString f = dir + QStringLiteral("/%1.jpg").arg(i);
             // The scan is greyscale up to here; the conversion makes the JPEG a colour file, so
             // the reader has to handle colour pixels though the picture itself shows greys.
             QImage colour = scanned(p, m, i, 150, 5, 4).convertToFormat(QImage::Format_RGB32);
             colour.save(f, "JPEG", 88);
             return f;
         }},
        {"phone", "手机拍照 1200 万像素：透视、光照渐变、阴影、模糊、噪声，JPEG 80",
         [](const SheetPageGeometry& p, const SheetMarks& m, int i, const QString& dir) {
             const QString f = dir + QStringLiteral("/%1.jpg").arg(i);
             photographed(p, m, i).save(f, "JPEG", 80);
             return f;
         }},
    };
}

// Calls f once for each index from 0 to count - 1 and returns when all calls have ended. Workers
// fetch the next index when they are free, so slow sheets do not hold up a fixed share. f must
// bear being called from several threads, and `jobs` must be at least 1 or nothing runs.
template <class F> void inParallel(int count, int jobs, F f) {
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(jobs));
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                f(i);
        });
    for (auto& w : workers)
        w.join();
}

// Processor time of the whole process, summed over its threads, so with several jobs it can grow
// faster than the clock on the wall.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The names are the keys of the --cells tables, whose rows therefore come out in alphabetical
// order, not in the order of the enum.
const char* markName(Mark m) {
    switch (m) {
    case Mark::None:
        return "blank";
    case Mark::Dark:
        return "dark";
    case Mark::Light:
        return "light";
    case Mark::Partial:
        return "partial";
    case Mark::Erased:
        return "erased";
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QGuiApplication is created, which picks its platform then. Offscreen
    // lets the sheets be painted on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"sheets", "sheets per condition", "N", "200"});
    parser.addOption({"jobs", "pages read at once (default: every core)", "N",
                      QString::number(std::thread::hardware_concurrency())});
    parser.addOption({"condition", "only this condition", "NAME"});
    parser.addOption({"cells", "how each kind of mark was judged"});
    parser.addOption({"sheet", "real (the sheet writer's, default) or demo", "KIND", "real"});
    parser.addOption({"keep", "copy refused pages into this folder", "DIR"});
    parser.process(app);
    const int sheets = parser.value("sheets").toInt();
    // hardware_concurrency() may give 0 and toInt() gives 0 for text that is no number; at least
    // one job keeps inParallel() working.
    const int jobs = std::max(1, parser.value("jobs").toInt());

    if (parser.value("sheet") != "demo")
        realLayout = layOutSheet(benchPaper());
    static const SheetGeometry demo = demoSheetGeometry();
    // A reference, not a copy: painted() finds a page's index from its address in realLayout's
    // list, so pageOf() has to return elements of that very list.
    const SheetGeometry& geometry = realLayout ? realLayout->geometry : demo;
    // Sheet i shows page (i / 4) % P of a student's pages: every page and every turn.
    const auto pageOf = [&](int i) -> const SheetPageGeometry& {
        // Dividing by 4 holds the page for a full round of turns. With two pages, sheets 0–3 show
        // the first page in all four turns, 4–7 the second, and 8 starts again with the first.
        return geometry.pages[(i / 4) % geometry.pages.size()];
    };
    std::printf("%s sheets, %d pages each\n", realLayout ? "sheet writer's" : "demo",
                static_cast<int>(geometry.pages.size()));
    std::printf("%d sheets per condition, %d jobs; a reading = one question's answer, one "
                "teacher score or one 考号\n",
                sheets, jobs);
    std::printf("%-14s %8s %10s %8s %9s %9s %11s %10s\n", "condition", "readings", "wrong/10k",
                "wrongID", "flagged%", "refused%", "s/sheet/core", "sheets/s");
    for (const Condition& c : conditions()) {
        if (parser.isSet("condition") && parser.value("condition") != c.name)
            continue;
        // Removed with its images at the end of each condition, so refused pages outlast the run
        // only through --keep.
        QTemporaryDir dir;
        QVector<Sheet> truth(sheets);
        QStringList files;
        // Both lists have their full length before the workers start, because each worker assigns
        // to slot i alone; appending from several threads would be a data race.
        for (int i = 0; i < sheets; ++i)
            files << QString();
        inParallel(sheets, jobs, [&](int i) {
            // The seed does not depend on the condition, so sheet i bears the same marks in each
            // of them and the conditions can be compared with one another.
            QRandomGenerator r(static_cast<quint32>(i * 7919 + 17));
            truth[i].marks = randomMarks(pageOf(i), r, i % 2 == 1);
            truth[i].student = truthStudentId(pageOf(i), truth[i].marks);
            files[i] = c.make(pageOf(i), truth[i].marks, i, dir.path());
        });

        BatchOptions options;
        options.jobs = jobs;
        // The clocks start after all sheets are painted and saved, so the two times cover
        // readSheetFiles() alone.
        const double cpu0 = cpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        // The readings are matched with `truth` and `files` by index below, which relies on one
        // result per file in the order of the files.
        const QVector<BatchPage> read = readSheetFiles(files, {geometry}, kExam, options);
        const double cpu = cpuSeconds() - cpu0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();

        long readings = 0, wrong = 0, flagged = 0, wrongId = 0, refused = 0;
        long cellCount = 0, cellsWrong = 0; // every cell judged, and those judged wrong unflagged
        QMap<QString, std::array<long, 3>> cells;   // mark kind → unmarked, marked, uncertain
        // Twelve counters: one for levels below 0, ten for the tenths from .0 to .9, one for 1.0
        // and above. A new key starts with zeros in both maps.
        QMap<QString, std::array<long, 12>> levels; // mark kind → level in tenths, -0.1…1.0
        for (int i = 0; i < read.size(); ++i) {
            const PageReading& r = read[i].reading;
            // A refused page adds no readings, right or wrong; it shows only in the refused share,
            // which is taken of the sheets.
            if (!r.read()) {
                ++refused;
                std::printf("  refused %s: %s\n", qPrintable(files[i]), qPrintable(r.reason));
                // The condition's name goes in front because each condition numbers its files from
                // 0: sheet 12 becomes phone-12.jpg or scan300-12.png. QFile::copy() does not
                // replace a file that is already there.
                if (parser.isSet("keep"))
                    QFile::copy(files[i], parser.value("keep") + "/" + c.name + "-" +
                                              QFileInfo(files[i]).fileName());
                continue;
            }
            const SheetMarks& m = truth[i].marks;
            const SheetPageGeometry& page = pageOf(i);
            // Page numbers in the code start at 1: with two pages, sheet 5 should be read as page
            // (5 / 4) % 2 + 1 = 2.
            if (r.code.page != (i / 4) % geometry.pages.size() + 1)
                ++wrong; // taken for another of the student's pages
            // An uncertain reading counts as flagged and never as wrong, even if its value differs
            // from the truth; `wrong` holds the errors that came without a warning.
            const auto tally = [&](bool uncertain, bool right) {
                ++readings;
                if (uncertain)
                    ++flagged;
                else if (!right)
                    ++wrong;
            };
            for (const AnswerReading& a : r.answers)
                tally(a.uncertain, a.letters == truthLetters(page, m, a.question));
            for (const ScoreReading& s : r.scores)
                tally(s.uncertain, s.score == truthScore(page, m, s.question));
            // Only pages with 考号 cells give this reading. Its errors are counted apart, for the
            // wrongID column, and added to the others again in the wrong/10k figure.
            if (!page.idCells.isEmpty()) {
                ++readings;
                if (r.studentIdUncertain)
                    ++flagged;
                else if (r.studentId != truth[i].student)
                    ++wrongId;
            }
            const auto count = [&](const QVector<CellReading>& got, const QVector<Mark>& marks) {
                for (int k = 0; k < got.size() && k < marks.size(); ++k) {
                    // The state serves as the index, so the order of MarkState must stay unmarked,
                    // marked, uncertain, as the printed table assumes.
                    ++cells[markName(marks[k])][static_cast<size_t>(got[k].state)];
                    ++cellCount;
                    // counts() tells whether a kind of mark should be taken as filled in. A cell
                    // is wrong when the reader decided firmly and decided the other way.
                    if (got[k].state != MarkState::Uncertain &&
                        (got[k].state == MarkState::Marked) != counts(marks[k]))
                        ++cellsWrong;
                    // floor() rather than a plain cast, so slightly negative levels do not fall in
                    // with .0: -0.05 gives -1 + 1 = slot 0, 0.37 gives 3 + 1 = slot 4, the .3
                    // column, and 1.0 gives slot 11.
                    const int tenth =
                        std::clamp(static_cast<int>(std::floor(got[k].level * 10)) + 1, 0, 11);
                    ++levels[markName(marks[k])][static_cast<size_t>(tenth)];
                }
            };
            count(r.bubbleCells, m.bubbles);
            count(r.idCells, m.ids);
            count(r.scoreCells, m.scores);
        }
        // With 6000 readings, 2 wrong answers and 1 wrong 考号 print as 5.00 per 10,000. If 200
        // sheets took 40 s of processor time and 5 s on the clock, the last columns show 0.200 and
        // 40.0. The tests for zero readings cover a condition where every page was refused.
        std::printf("%-14s %8ld %10.2f %8ld %9.2f %9.2f %11.3f %10.1f\n", c.name, readings,
                    readings ? 10000.0 * (wrong + wrongId) / readings : 0.0, wrongId,
                    readings ? 100.0 * flagged / readings : 0.0, 100.0 * refused / sheets,
                    cpu / sheets, sheets / wall);
        std::printf("  %s\n  cells judged %ld, of them wrong and unflagged %ld (%.2f per 10,000)\n",
                    c.about, cellCount, cellsWrong,
                    cellCount ? 10000.0 * cellsWrong / cellCount : 0.0);
        if (parser.isSet("cells"))
            for (auto it = cells.cbegin(); it != cells.cend(); ++it)
                std::printf("    %-8s unmarked %6ld  marked %6ld  uncertain %6ld\n",
                            qPrintable(it.key()), it.value()[0], it.value()[1], it.value()[2]);
        if (parser.isSet("cells"))
            for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
                std::printf("    %-8s levels <0 .0 .1 ... .9 >1:", qPrintable(it.key()));
                for (const long n : it.value())
                    std::printf(" %ld", n);
                std::printf("\n");
            }
        // Output to a pipe or file is buffered in blocks; flushing shows each condition's figures
        // as soon as they are ready.
        std::fflush(stdout);
    }
    return 0;
}
