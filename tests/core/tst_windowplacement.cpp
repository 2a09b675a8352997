/*
 * Checks the arithmetic that places a window of a given size in a given screen area, with one
 * table row for each case. The area and the share of the free height are passed in, so the results
 * do not depend on the screen the test runs on.
 */
#include "gui/common/windowhelpers.h"

#include <QTest>
#include <QWidget>

using namespace juanzi;

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void centreWindow_data();
    void centreWindow();
};

void TestWindowPlacement::centreWindow_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("heightShare");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("centred") << QRect(0, 0, 800, 600) << QSize(200, 100) << 0.5 << QPoint(300, 250);
    // The area's own corner is added: 250 + (600 - 200) / 2 = 450 and 120 + (400 - 100) / 2 = 270.
    QTest::newRow("area elsewhere")
        << QRect(250, 120, 600, 400) << QSize(200, 100) << 0.5 << QPoint(450, 270);
    // Free space of 401 and 403 halves to 200.5 and 201.5, which become 200 and 202. Plain
    // rounding up would give 201 for the first, cutting off 201 for the second.
    QTest::newRow("halves to the even pixel")
        << QRect(0, 0, 601, 603) << QSize(200, 200) << 0.5 << QPoint(200, 202);
    // Only the height uses the share: (768 - 150) * 0.25 = 154.5 becomes 154, while the width is
    // still halved, (1024 - 330) / 2 = 347.
    QTest::newRow("a quarter of the free height")
        << QRect(0, 0, 1024, 768) << QSize(330, 150) << 0.25 << QPoint(347, 154);
    // The free space is negative and nothing is clamped to the area: 100 + (400 - 600) / 2 = 0,
    // and likewise 100 + (300 - 500) / 2 = 0.
    QTest::newRow("larger than the area")
        << QRect(100, 100, 400, 300) << QSize(600, 500) << 0.5 << QPoint(0, 0);
}

void TestWindowPlacement::centreWindow() {
    QFETCH(QRect, area);
    QFETCH(QSize, size);
    QFETCH(double, heightShare);
    QFETCH(QPoint, topLeft);
    QWidget window; // not shown: its frame is its geometry
    window.resize(size);
    juanzi::centreWindow(&window, area, heightShare);
    QCOMPARE(window.pos(), topLeft);
    QCOMPARE(window.size(), size);
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
