/*
 * Tests that sheet geometry survives being written as JSON and read back, and that the sheet's
 * code string does the same. Good text comes from the encoders and is encoded again after
 * decoding, while bad text is written by hand or built with the encoder.
 */
#include "omr/sheetcode.h"
#include "omr/sheetgeometry.h"

#include <QtTest>

using namespace juanzi;

class TestSheetGeometry : public QObject {
    Q_OBJECT
private slots:
    void geometryComesBackFromItsFile();
    // Qt Test runs a _data slot first and then its namesake once per row, so the two names must
    // stay paired.
    void brokenFilesAreRefused_data();
    void brokenFilesAreRefused();
    void codeComesBackAndForeignTextsDoNot_data();
    void codeComesBackAndForeignTextsDoNot();
};

void TestSheetGeometry::geometryComesBackFromItsFile() {
    SheetGeometry g;
    g.exam = QStringLiteral("期末考试");
    g.students << SheetStudent{QStringLiteral("20270001"), QStringLiteral("张三"),
                               QStringLiteral("七(1)班")};
    SheetPageGeometry p;
    p.locators = {{8, 8, 6, 6}, {196, 8, 6, 6}, {8, 283, 6, 6}, {196, 283, 6, 6}};
    p.qr = {170, 20, 22, 22};
    // The two numbers after the rectangle are question and digit. Those checked below are not 0,
    // so a field falling back to zero is noticed.
    p.idCells << SheetCell{{30, 60, 5, 3.5}, 0, 2, QStringLiteral("7")};
    p.versionCells << SheetCell{{80, 40, 5, 3.5}, 0, 0, QStringLiteral("B")};
    p.absent = {120, 40, 5, 3.5};
    p.bubbles << SheetCell{{20, 120, 5, 3.5}, 3, 0, QStringLiteral("T")};
    p.scoreCells << SheetCell{{150, 200, 5, 3.5}, 21, 0, QStringLiteral("0.5")};
    g.pages << p;

    const QByteArray json = toJson(g);
    const Result<SheetGeometry> back = geometryFromJson(json);
    QVERIFY(back.ok());
    // Equal text covers everything that is written, but a field toJson left out would be missing
    // on both sides, so some fields are also read directly.
    QCOMPARE(toJson(back.value()), json);
    QCOMPARE(back.value().students.value(0).className, QStringLiteral("七(1)班"));
    QCOMPARE(back.value().pages.value(0).idCells.value(0).digit, 2);
    QCOMPARE(back.value().pages.value(0).bubbles.value(0).question, 3);
    QCOMPARE(back.value().pages.value(0).scoreCells.value(0).value, QStringLiteral("0.5"));
}

void TestSheetGeometry::brokenFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not json") << QByteArray("{\"unit\":");
    QTest::newRow("no unit") << QByteArray(R"({"pages":[]})");
    QTest::newRow("three locators")
        << QByteArray(R"({"unit":"mm","pages":[{"page":1,"locators":[{"x":1},{"x":2},{"x":3}]}]})");
}

void TestSheetGeometry::brokenFilesAreRefused() {
    QFETCH(QByteArray, json);
    const Result<SheetGeometry> g = geometryFromJson(json);
    QVERIFY(!g.ok());
    QVERIFY(g.failure().message.contains(QStringLiteral("answer-sheet --geometry")));
}

void TestSheetGeometry::codeComesBackAndForeignTextsDoNot_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    const QString good = encodeSheetCode({12, 2, QStringLiteral("A"), QStringLiteral("2027001")});
    QTest::newRow("as written") << good << true;
    QTest::newRow("blank sheet") << encodeSheetCode({5, 1, {}, {}}) << true;
    QString changed = good;
    // The check part still belongs to exam 12, so the text keeps its form and fails on the
    // mismatch.
    changed.replace(QStringLiteral("E=12"), QStringLiteral("E=13"));
    QTest::newRow("wrong check") << changed << false;
    QTest::newRow("a web address") << QStringLiteral("https://example.com/") << false;
    // Differs from the blank sheet above in having 0 for 5: the encoder accepts it, the decoder
    // must not.
    QTest::newRow("exam zero") << encodeSheetCode({0, 1, {}, {}}) << false;
}

void TestSheetGeometry::codeComesBackAndForeignTextsDoNot() {
    QFETCH(QString, text);
    QFETCH(bool, read);
    const std::optional<SheetCode> code = decodeSheetCode(text);
    QCOMPARE(code.has_value(), read);
    if (read)
        QCOMPARE(encodeSheetCode(*code), text);
}

QTEST_GUILESS_MAIN(TestSheetGeometry)
#include "tst_sheetgeometry.moc"
