/*
 * Paints sheets with known marks, reads them back and compares the result with the truth worked
 * out from the same marks. The single-page tests go through readSheetPage, first with chosen marks
 * in one question and then with whole pages under turning, skew, low resolution and photo effects.
 * The batch test writes files to a temporary directory and checks what readSheetFiles reports for
 * each page. Random seeds are fixed, so a failing picture can be made again.
 */
#include "omr/sheetbatch.h"
#include "omr/sheetreader.h"
#include "support/omrsheets.h"

#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

constexpr int kExam = 7;

// The geometry is a function-local static, built at the first call and kept until exit, so the
// returned reference stays valid. It must have at least one page.
const SheetPageGeometry& demoPage() {
    static const SheetGeometry g = demoSheetGeometry();
    return g.pages.first();
}

const SheetGeometry& demo() {
    static const SheetGeometry g = demoSheetGeometry();
    return g;
}

SheetCode codeFor(const QString& student = {}) {
    return SheetCode{kExam, 1, {}, student};
}

// The index in the page's bubbles of `question`'s option `option`.
int bubble(int question, const QString& option) {
    // Gives -1 when no bubble matches. marksAreReadRight uses the result directly as an index, so
    // question 1 of the demo page must have options A to D.
    for (int i = 0; i < demoPage().bubbles.size(); ++i)
        if (demoPage().bubbles[i].question == question && demoPage().bubbles[i].value == option)
            return i;
    return -1;
}

// Every unflagged reading agrees with the marks; returns how many were flagged.
int compareWithTruth(const PageReading& r, const SheetMarks& marks) {
    // An uncertain reading is counted without being compared; a sure but wrong one ends the
    // comparison with -1. Two uncertain answers, one uncertain score and an uncertain student id
    // give 4.
    int flagged = 0;
    for (const AnswerReading& a : r.answers) {
        if (a.uncertain) {
            ++flagged;
            continue;
        }
        const QString truth = truthLetters(demoPage(), marks, a.question);
        if (a.letters != truth) {
            qWarning("question %d read %s, marked %s", a.question, qPrintable(a.letters),
                     qPrintable(truth));
            return -1;
        }
    }
    for (const ScoreReading& s : r.scores) {
        if (s.uncertain) {
            ++flagged;
            continue;
        }
        if (s.score != truthScore(demoPage(), marks, s.question))
            return -1;
    }
    if (!r.studentIdUncertain && r.studentId != truthStudentId(demoPage(), marks))
        return -1;
    return flagged + (r.studentIdUncertain ? 1 : 0);
}

QString write(const QTemporaryDir& dir, const QString& name, const QImage& image,
              int quality = -1) {
    const QString path = dir.filePath(name);
    // With a null format QImage chooses the file type from the suffix, so the name must carry one.
    image.save(path, nullptr, quality);
    return path;
}

} // namespace

class TestSheetReader : public QObject {
    Q_OBJECT
private slots:
    void marksAreReadRight_data();
    void marksAreReadRight();
    void sheetsAreReadWhateverTheirPicture_data();
    void sheetsAreReadWhateverTheirPicture();
    void aBatchListsEveryPageWithItsReason();
};

void TestSheetReader::marksAreReadRight_data() {
    QTest::addColumn<QVector<Mark>>("marks"); // options A–D of question 1
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("uncertain");
    using M = Mark;
    QTest::newRow("dark") << QVector<Mark>{M::None, M::Dark, M::None, M::None} << "B" << false;
    QTest::newRow("light") << QVector<Mark>{M::Light, M::None, M::None, M::None} << "A" << false;
    QTest::newRow("partial") << QVector<Mark>{M::None, M::None, M::Partial, M::None} << "C"
                             << false;
    // An erased mark counts as no mark, while the light one above counts as an answer. The reader
    // has to tell these two apart without flagging either.
    QTest::newRow("erased then changed")
        << QVector<Mark>{M::Erased, M::None, M::None, M::Dark} << "D" << false;
    QTest::newRow("double") << QVector<Mark>{M::Dark, M::None, M::Dark, M::None} << "AC" << false;
    QTest::newRow("blank") << QVector<Mark>{M::None, M::None, M::None, M::None} << "" << false;
    QTest::newRow("erased only") << QVector<Mark>{M::None, M::Erased, M::None, M::None} << ""
                                 << false;
}

void TestSheetReader::marksAreReadRight() {
    QFETCH(QVector<Mark>, marks);
    QFETCH(QString, letters);
    QFETCH(bool, uncertain);
    // A plausible sheet around the question, so the page has marks of its own to compare.
    QRandomGenerator random(11);
    SheetMarks sheet = randomMarks(demoPage(), random, false);
    const QStringList options{"A", "B", "C", "D"};
    // Comes after the random fill, which sets the whole sheet; the other questions keep their
    // random marks.
    for (int i = 0; i < 4; ++i)
        sheet.bubbles[bubble(1, options[i])] = marks[i];
    const PageReading r =
        readSheetPage(paintSheet(demoPage(), codeFor(), sheet, 300), demo(), kExam);
    QVERIFY2(r.read(), qPrintable(r.reason));
    QCOMPARE(r.answers.first().question, 1);
    QCOMPARE(r.answers.first().letters, letters);
    QCOMPARE(r.answers.first().uncertain, uncertain);
    QCOMPARE(r.studentId, truthStudentId(demoPage(), sheet));
    QCOMPARE(r.scores.size(), 2);
    QCOMPARE(r.scores[0].score, truthScore(demoPage(), sheet, 41));
}

void TestSheetReader::sheetsAreReadWhateverTheirPicture_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<SheetMarks>("marks");
    const SheetPageGeometry& page = demoPage();
    const auto sheet = [&](quint32 seed, bool pencil) {
        QRandomGenerator r(seed);
        return randomMarks(page, r, pencil);
    };
    const auto turned = [](const QImage& i, int degrees) {
        return i.transformed(QTransform().rotate(degrees));
    };
    for (const int degrees : {90, 180, 270}) {
        // The seeds are 190, 280 and 370, so each turned sheet is filled from its own sequence.
        const SheetMarks m = sheet(100 + static_cast<quint32>(degrees), false);
        QTest::addRow("turned %d", degrees)
            << turned(paintSheet(page, codeFor(), m, 200), degrees) << m;
    }
    {
        const SheetMarks m = sheet(3, true);
        const double dpi = 300;
        // The scanner's glass is larger than the sheet: its corners stay inside.
        const QImage i = paintSheet(page, codeFor(), m, QSize(2700, 3750),
                                    scanTransform(page, dpi, 4.5, 12, 8), 240, 3);
        QTest::newRow("skewed 4.5 degrees, pencil") << i << m;
    }
    {
        const SheetMarks m = sheet(4, false);
        const QImage i = paintSheet(page, codeFor(), m, QSize(1740, 2420),
                                    scanTransform(page, 200, -3, 6, 6), 250, 4);
        QTest::newRow("200 dpi black and white")
            << blackAndWhite(i.convertToFormat(QImage::Format_Grayscale8), 175) << m;
    }
    {
        const SheetMarks m = sheet(9, true);
        QTest::newRow("600 dpi") << paintSheet(page, codeFor(), m, QSize(5100, 7200),
                                               scanTransform(page, 600, 1.5, 5, 5), 245, 9)
                                        .convertToFormat(QImage::Format_Grayscale8)
                                 << m;
    }
    {
        // Cut so that a corner square is lost: the page is refused, not misread.
        const SheetMarks m = sheet(8, false);
        // 2480 by 3508 pixels is exactly A4 at 300 dpi. The skewed row has the same angle and
        // resolution but a canvas of 2700 by 3750, which leaves room for the turned corners.
        QTest::newRow("a corner cut off")
            << paintSheet(page, codeFor(), m, QSize(2480, 3508),
                          scanTransform(page, 300, 4.5, 3, -2), 255, 8)
            << m;
    }
    {
        const SheetMarks m = sheet(5, true);
        // The top edge spans 1460 pixels across and the bottom edge 1700, so rotation, scaling and
        // shearing cannot undo the distortion; it takes a perspective mapping.
        const QPolygonF corners{QPointF(260, 330), QPointF(1720, 420), QPointF(1850, 2480),
                                QPointF(150, 2380)};
        QImage i =
            paintSheet(page, codeFor(), m, QSize(2000, 2700), photoTransform(page, corners), 110, 5)
                .convertToFormat(QImage::Format_Grayscale8);
        addLightGradient(i, 0.6, 0.7);
        // The shadow's edge runs from y 1500 on the left to y 1900 on the right, across the sheet,
        // so paper brightness differs within one page.
        addShadow(
            i,
            QPolygonF{QPointF(0, 1500), QPointF(2000, 1900), QPointF(2000, 2700), QPointF(0, 2700)},
            0.65);
        // Blurring after the shadow softens its edge too, and adding noise last keeps the blur
        // from smoothing it away.
        blur(i, 1);
        QRandomGenerator r(6);
        addNoise(i, 4, r);
        QTest::newRow("phone photo") << i << m;
    }
}

void TestSheetReader::sheetsAreReadWhateverTheirPicture() {
    QFETCH(QImage, image);
    QFETCH(SheetMarks, marks);
    const PageReading r = readSheetPage(image, demo(), kExam);
    // The tag must equal the row's name in the _data function; otherwise the refused page would
    // reach the read() check and fail there.
    if (QByteArray(QTest::currentDataTag()) == "a corner cut off") {
        QCOMPARE(r.refusal, PageRefusal::NoLocators);
        return;
    }
    QVERIFY2(r.read(), qPrintable(r.reason));
    QCOMPARE(r.answers.size(), 40);
    const int flagged = compareWithTruth(r, marks);
    // This has to come before the upper limit, because the -1 for a wrong reading would pass a
    // test for at most 4.
    QVERIFY2(flagged >= 0, "an unflagged reading differs from the marks");
    QVERIFY2(flagged <= 4, qPrintable(QString::number(flagged)));
}

void TestSheetReader::aBatchListsEveryPageWithItsReason() {
    QTemporaryDir dir;
    const SheetPageGeometry& page = demoPage();
    QVector<SheetMarks> students;
    QVector<QImage> sheets;
    for (int s = 0; s < 4; ++s) {
        QRandomGenerator r(static_cast<quint32>(40 + s));
        students << randomMarks(page, r, false);
        // Marks a reader is sure of: the list of pages is what this test is about.
        for (Mark& m : students.last().ids)
            m = m == Mark::Light ? Mark::Dark : m;
        sheets << paintSheet(page, codeFor(), students.last(), 150);
    }

    // Three sheets in one PDF, as a scanner's feeder gives them.
    const QString pdf = dir.filePath(QStringLiteral("扫描.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(150);
        // Declared after the writer, the painter is destroyed first and ends the drawing, so the
        // PDF is complete when the block closes and before it is read.
        QPainter p(&writer);
        for (int s = 0; s < 3; ++s) {
            // The writer starts with a page already open; a new page before the first sheet as
            // well would make four pages of three.
            if (s > 0)
                writer.newPage();
            p.drawImage(QRectF(0, 0, writer.width(), writer.height()), sheets[s]);
        }
    }
    QImage photo(1200, 900, QImage::Format_RGB32);
    photo.fill(QColor(200, 180, 150));
    QImage foreign = paintSheet(page, SheetCode{kExam + 1, 1, {}, {}}, students[3], 150);
    // A multi-page TIFF: the fourth sheet, then another scan of the first.
    const QString tiff = dir.filePath(QStringLiteral("more.tiff"));
    {
        // The block closes the file, which flushes its bytes to disk before the batch opens it.
        QFile f(tiff);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(multiPageTiff({sheets[3], sheets[0]}));
    }
    // The order matters: more.tiff comes before again.png, which holds the same pixels as its
    // first page, so again.png is the one refused and its reason names more.tiff.
    const QStringList files{
        pdf,  write(dir, "photo.jpg", photo),     write(dir, "other.png", foreign),
        tiff, write(dir, "again.png", sheets[3]), dir.filePath(QStringLiteral("missing.png"))};
    QVector<int> progress;
    BatchOptions options;
    options.jobs = 3;
    // The callback appends to a plain vector without a lock, so its calls must not overlap even
    // with three jobs.
    options.progress = [&](int done, int) { progress << done; };
    const QVector<BatchPage> pages = readSheetFiles(files, {demo()}, kExam, options);

    // Results follow the order of files, then of pages: 3 from the PDF, 1 photo, 1 of the other
    // exam, 2 from the TIFF, 1 repeat and 1 missing file. A file that cannot be opened still takes
    // a place.
    QCOMPARE(pages.size(), 9);
    for (int s = 0; s < 3; ++s) {
        QCOMPARE(pages[s].filePage, s + 1);
        QVERIFY2(pages[s].reading.read(), qPrintable(pages[s].reading.reason));
        QCOMPARE(pages[s].reading.studentId, truthStudentId(page, students[s]));
    }
    QCOMPARE(pages[3].reading.refusal, PageRefusal::NoLocators);
    QCOMPARE(pages[4].reading.refusal, PageRefusal::OtherExam);
    QVERIFY2(pages[5].reading.read(), qPrintable(pages[5].reading.reason));
    QCOMPARE(pages[5].reading.studentId, truthStudentId(page, students[3]));
    // The first appearance of this student carries no repeat check, although again.png shows the
    // sheet once more later.
    for (const SheetCheck& c : pages[5].reading.checks)
        QVERIFY(c.item != QStringLiteral("重号"));
    // The first student's sheet again, from another scan: read, and kept to be checked.
    QCOMPARE(pages[6].filePage, 2);
    QVERIFY2(pages[6].reading.read(), qPrintable(pages[6].reading.reason));
    QCOMPARE(pages[6].reading.studentId, truthStudentId(page, students[0]));
    // Unlike the identical picture in again.png, a repeated student id from a different picture is
    // not refused; the page stays readable and gets this item as its last check.
    QCOMPARE(pages[6].reading.checks.last().item, QStringLiteral("重号"));
    QCOMPARE(pages[7].reading.refusal, PageRefusal::Duplicate);
    QVERIFY(pages[7].reading.reason.contains(QStringLiteral("more.tiff")));
    QCOMPARE(pages[8].reading.refusal, PageRefusal::NoImage);
    QVERIFY(pages[8].reading.reason.contains(QStringLiteral("missing.png")));
    // Progress counts pages, not files: the six files end at 9.
    QCOMPARE(progress.last(), 9);
}

QTEST_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
