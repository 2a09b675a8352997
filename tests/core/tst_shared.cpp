/*
 * Exercises the shared helpers for message boxes, number conversion and window captions and flags.
 * The box tests queue an answer in a TestEnvironment before the call, then read the recorded
 * prompt, caption and style, so no user is needed. The conversion tests are tables of plain
 * values, and the window tests show real widgets and check their state.
 */
#include "core/conversions.h"
#include "gui/common/messageservice.h"
#include "gui/common/windowhelpers.h"
#include "support/testenv.h"

#include <QTest>
#include <QWidget>

using namespace juanzi;
using namespace juanzi::test;

class TestShared : public QObject {
    Q_OBJECT
private slots:
    void showMsgCarriesTheTitleTwice();
    void confirmDeleteIsTrueOnYesOnly_data();
    void confirmDeleteIsTrueOnYesOnly();
    void safeToDouble_data();
    void safeToDouble();
    void toInt16RoundsHalvesToEvenWithinRange_data();
    void toInt16RoundsHalvesToEvenWithinRange();
    void stampCaptionsOnceOnly();
    void setTopMostKeepsGeometry();
};

// ShowMsg returns the queued answer and uses the doubled title, while showErrorBox has the caption
// "juanzi" and a plain OK style.
void TestShared::showMsgCarriesTheTitleTwice() {
    TestEnvironment env;
    env.messages().queueAnswer(AnswerNo);
    QCOMPARE(ShowMsg("问题?", MsgYesNoAsk), int(AnswerNo));
    QCOMPARE(env.messages().boxes.first().caption, QStringLiteral("卷子组卷-卷子组卷"));
    QCOMPARE(env.messages().boxes.first().style, int(MsgYesNoAsk));
    showErrorBox("坏了");
    QCOMPARE(env.messages().boxes.last().caption, QStringLiteral("juanzi"));
    QCOMPARE(env.messages().boxes.last().style, int(MsgOkOnly));
}

void TestShared::confirmDeleteIsTrueOnYesOnly_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("yes") << int(AnswerYes) << true;
    QTest::newRow("no") << int(AnswerNo) << false;
}

void TestShared::confirmDeleteIsTrueOnYesOnly() {
    QFETCH(int, answer);
    QFETCH(bool, confirmed);
    TestEnvironment env;
    env.messages().queueAnswer(answer);
    QCOMPARE(ConfirmDelete(), confirmed);
    QCOMPARE(env.messages().boxes.first().prompt, QStringLiteral("您确认删除对应的信息?"));
    // The whole style is compared, so dropping MsgDefaultSecond from the question fails here as
    // well.
    QCOMPARE(env.messages().boxes.first().style, int(MsgYesNoAsk | MsgDefaultSecond));
}

// Text that is no number, empty text and a null QVariant all give 0 and not an error, so a caller
// cannot tell them from a real 0.
void TestShared::safeToDouble_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty text") << QVariant(QString()) << 0.0;
    QTest::newRow("digit") << QVariant(QStringLiteral("3")) << 3.0;
    QTest::newRow("fraction") << QVariant(QStringLiteral("2.5")) << 2.5;
    QTest::newRow("blanks around") << QVariant(QStringLiteral(" 12 ")) << 12.0;
    QTest::newRow("word") << QVariant(QStringLiteral("abc")) << 0.0;
    QTest::newRow("null") << QVariant() << 0.0;
    QTest::newRow("number") << QVariant(7) << 7.0;
}

void TestShared::safeToDouble() {
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(SafeToDouble(value), expected);
}

// A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4. The limit applies after rounding,
// so 32767.4 is accepted as 32767 while 32768 gives no value. The marker -99999 lies outside 16
// bits and cannot be mistaken for a result.
void TestShared::toInt16RoundsHalvesToEvenWithinRange_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected"); // -99999: out of range
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("32767") << 32767.0 << 32767;
    QTest::newRow("32767.4") << 32767.4 << 32767;
    QTest::newRow("32768") << 32768.0 << -99999;
    QTest::newRow("40000") << 40000.0 << -99999;
}

void TestShared::toInt16RoundsHalvesToEvenWithinRange() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(toInt16(value).value_or(-99999), expected);
}

// The second call must add nothing, and a title that already ends in the suffix stays as it is
// from the start.
void TestShared::stampCaptionsOnceOnly() {
    TestEnvironment env;
    QWidget main;
    main.setObjectName("frmMain");
    main.setWindowTitle("试卷生成系统");
    QWidget child;
    child.setWindowTitle("选择题-卷子组卷");
    main.show();
    child.show();
    StampCaptions();
    StampCaptions();
    QCOMPARE(main.windowTitle(), QStringLiteral("试卷生成系统-卷子组卷"));
    QCOMPARE(child.windowTitle(), QStringLiteral("选择题-卷子组卷"));
}

// Changing window flags hides a widget in Qt, so it has to be shown again with its size kept. Here
// -1 and 5 both set the stay-on-top hint, and -2 clears it.
void TestShared::setTopMostKeepsGeometry() {
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    w.show();
    SetTopMost(&w, -1);
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.isVisible());
    QCOMPARE(w.size(), QSize(300, 200));
    SetTopMost(&w, 5);
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    SetTopMost(&w, -2);
    QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
}

// The tests create widgets, so they need the full application object that this macro sets up.
QTEST_MAIN(TestShared)
#include "tst_shared.moc"
