/*
 * Tests a text box control that recolours itself on focus, can refuse non-digits, and can save its
 * settings and read them back. Most tests show a small active window with the control between two
 * plain line edits, so focus can arrive from one side and leave to the other. Keys, clipboard text
 * and input method events go to the control's inner line edit; the results are read from the
 * control, from the signals the window records and from the messages the test environment
 * collects. The closing tests pass settings through property bags instead and need no focus.
 */
#include "gui/controls/usrtext.h"
#include "support/testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMetaProperty>
#include <QTest>
#include <QVBoxLayout>

using namespace juanzi;

namespace {

// A window holding a box between two plain line edits, shown and active.
struct Holder {
    // Declared first because the three boxes below take its address as their parent; the window
    // also deletes them when it is destroyed.
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    UsrText* usr = new UsrText(&window);
    QLineEdit* after = new QLineEdit(&window);
    // Codes in the order they were signalled. This handler is connected before one a test adds, so
    // the list shows the code before a later handler changes it.
    QList<int> keyPresses;
    int enterClicks = 0;

    Holder() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(usr);
        layout->addWidget(after);
        QObject::connect(usr, &UsrText::KeyPress, [this](int& code) { keyPresses << code; });
        QObject::connect(usr, &UsrText::EnterClick, [this] { ++enterClicks; });
        window.show();
        window.activateWindow();
        // A widget gets keyboard focus only while its window is active, so the wait must come
        // before the first setFocus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus starts outside the control, so that giving it focus later is a real change.
        before->setFocus();
    }
    QLineEdit* box() const { return usr->txtText1(); }
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once for
// each row.
class TestUsrText : public QObject {
    Q_OBJECT
private slots:
    void newControlDefaultsAndFocusColour();
    void focusAndEnter_data();
    void focusAndEnter();
    void digitFilter_data();
    void digitFilter();
    void handlerCancellingDigitBringsMessage();
    void minimumHeightAndInnerBox();
    void persistedSettingsRoundTrip();
    void badStoredValueSkippedOthersRead();
};

void TestUsrText::newControlDefaultsAndFocusColour() {
    // Created before the window and therefore destroyed after it.
    test::TestEnvironment env;
    Holder h;
    UsrText* usr = h.usr;
    QCOMPARE(usr->Text(), QStringLiteral("Text1"));
    QCOMPARE(usr->isStyle(), 2);
    QVERIFY(!usr->isNumber());
    // Qt's item delegates and data mappers edit the user property unless told otherwise, so it has
    // to be the text.
    QCOMPARE(QByteArray(usr->metaObject()->userProperty().name()), QByteArray("Text"));
    QCOMPARE(usr->BackColor(), UsrText::systemWindowColor());

    usr->setFocus(Qt::TabFocusReason);
    QCOMPARE(usr->BackColor(), QColor(0xEC, 0xE7, 0xDE));
    h.after->setFocus();
    QCOMPARE(usr->BackColor(), UsrText::systemWindowColor());

    // A colour of its own is replaced by the system colour after the first loss of focus.
    usr->setBackColor(Qt::yellow);
    usr->setFocus();
    h.after->setFocus();
    QCOMPARE(usr->BackColor(), UsrText::systemWindowColor());

    // Focus is on the neighbour here, so the control gains focus once more with yellow set; with
    // the switch off, the gain leaves that colour alone.
    usr->setBackColor(Qt::yellow);
    usr->setIsChangeColorGetFocus(false);
    usr->setFocus();
    QCOMPARE(usr->BackColor(), QColor(Qt::yellow));
}

void TestUsrText::focusAndEnter_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("selects");
    QTest::addColumn<bool>("movesOn");
    // Style 0 only moves on at Enter, 1 only selects on arrival, 2 does both, and an unknown value
    // such as 7 does neither.
    QTest::newRow("0") << 0 << false << true;
    QTest::newRow("1") << 1 << true << false;
    QTest::newRow("2") << 2 << true << true;
    QTest::newRow("other") << 7 << false << false;
}

void TestUsrText::focusAndEnter() {
    QFETCH(int, style);
    QFETCH(bool, selects);
    QFETCH(bool, movesOn);
    test::TestEnvironment env;
    Holder h;
    // Style and text must be in place before focus arrives, because the selection is checked
    // straight after the Tab.
    h.usr->setIsStyle(style);
    h.usr->setText(QStringLiteral("123"));
    // A plain QLineEdit selects its text when reached by Tab, so the rows that expect no selection
    // show that the control does not leave this to Qt.
    QTest::keyClick(h.before, Qt::Key_Tab);
    QVERIFY(h.box()->hasFocus());
    QCOMPARE(h.box()->selectedText(), selects ? QStringLiteral("123") : QString());

    QTest::keyClick(h.box(), Qt::Key_Return);
    // Runs queued events first, so that a focus change posted for later has happened before the
    // checks.
    QCoreApplication::processEvents();
    QCOMPARE(h.enterClicks, 1);
    // Enter is announced by EnterClick alone and never reaches the KeyPress handlers.
    QVERIFY(h.keyPresses.isEmpty());
    QCOMPARE(h.after->hasFocus(), movesOn);
    QCOMPARE(h.box()->hasFocus(), !movesOn);
    QCOMPARE(h.usr->Text(), QStringLiteral("123"));
}

// Each action runs on a box holding "12" with the cursor at its end.
void TestUsrText::digitFilter_data() {
    QTest::addColumn<bool>("digitsOnly");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QList<int>>("keyPresses");
    QTest::newRow("digit") << true << "type:7"
                           << "127" << false << QList<int>{55};
    // A refused character still raises KeyPress, here with 97 for "a"; the message comes on top
    // and the text stays "12".
    QTest::newRow("letter refused") << true << "type:a"
                                    << "12" << true << QList<int>{97};
    QTest::newRow("letter in plain box") << false << "type:a"
                                         << "12a" << false << QList<int>{97};
    QTest::newRow("minus refused") << true << "type:-"
                                   << "12" << true << QList<int>{45};
    // The code is the Unicode value of the character, U+6570 for 数.
    QTest::newRow("chinese refused") << true << "ime:数"
                                     << "12" << true << QList<int>{0x6570};
    // Backspace arrives as code 8 and passes the filter although it is no digit.
    QTest::newRow("backspace") << true << "backspace"
                               << "1" << false << QList<int>{8};
    // Home puts the cursor before the 1 and Delete removes it, leaving "2"; neither key raises
    // KeyPress.
    QTest::newRow("delete") << true << "home+delete"
                            << "2" << false << QList<int>{};
    // Ctrl+A arrives as control code 1; then 9, code 57, replaces the selected "12".
    QTest::newRow("select all, type") << true << "selectall+9"
                                      << "9" << false << QList<int>{1, 57};
    // Only the Ctrl+V itself is signalled, as control code 22; the pasted characters raise no
    // KeyPress of their own.
    QTest::newRow("paste digits") << true << "paste:34"
                                  << "1234" << false << QList<int>{22};
    // One non-digit refuses the whole paste, so the 3 is not kept either.
    QTest::newRow("paste non-digit") << true << "paste:3x"
                                     << "12" << true << QList<int>{22};
    // Committed text comes without a key event, so no KeyPress is raised, yet the digit filter
    // still applies.
    QTest::newRow("input method commit") << true << "commit:五"
                                         << "12" << true << QList<int>{};
    QTest::newRow("input method digits") << true << "commit:5"
                                         << "125" << false << QList<int>{};
    QTest::newRow("paste in plain box") << false << "paste:3x"
                                        << "123x" << false << QList<int>{22};
}

void TestUsrText::digitFilter() {
    QFETCH(bool, digitsOnly);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    QFETCH(bool, message);
    QFETCH(QList<int>, keyPresses);
    test::TestEnvironment env;
    Holder h;
    h.usr->setIsNumber(digitsOnly);
    h.usr->setText(QStringLiteral("12"));
    h.usr->setFocus();
    // The default style selects the text on focus. This drops the selection and puts the cursor at
    // the end; otherwise the first typed character would replace "12".
    h.box()->end(false);
    QLineEdit* box = h.box();
    // Takes everything after the first colon, so "paste:3x" gives "3x"; an action without a colon
    // gives empty text.
    const QString arg = action.section(QLatin1Char(':'), 1);
    if (action.startsWith(QLatin1String("type:")))
        QTest::keyClicks(box, arg);
    else if (action.startsWith(QLatin1String("ime:")))
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, arg, Qt::NoModifier);
    else if (action == QLatin1String("backspace"))
        QTest::keyClick(box, Qt::Key_Backspace);
    else if (action == QLatin1String("home+delete")) {
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
    } else if (action == QLatin1String("selectall+9")) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_9);
    } else if (action.startsWith(QLatin1String("paste:"))) {
        QApplication::clipboard()->setText(arg);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (action.startsWith(QLatin1String("commit:"))) {
        QInputMethodEvent commit;
        commit.setCommitString(arg);
        QApplication::sendEvent(box, &commit);
    }
    QCOMPARE(h.usr->Text(), expected);
    QCOMPARE(h.keyPresses, keyPresses);
    const QStringList expectedBoxes =
        message ? QStringList{UsrText::kDigitsOnlyMessage} : QStringList{};
    // Comparing the whole list also catches a second message for the same action.
    QCOMPARE(env.messages().prompts(), expectedBoxes);
    if (message) {
        QCOMPARE(env.messages().boxes.first().style, int(MsgOkOnly));
        QCOMPARE(env.messages().boxes.first().caption, QStringLiteral("juanzi"));
    }
}

void TestUsrText::handlerCancellingDigitBringsMessage() {
    test::TestEnvironment env;
    Holder h;
    h.usr->setIsNumber(true);
    h.usr->setText(QString());
    h.usr->setFocus();
    // The code is passed by reference: setting it to 0 cancels the key, and any other value takes
    // its place.
    QObject::connect(h.usr, &UsrText::KeyPress, [](int& code) {
        if (code == '7')
            code = 0;
        else if (code == '1')
            code = '2';
    });
    // The 7 becomes 0, which inserts nothing and brings the message; the 1 becomes 2 and passes
    // the filter. That leaves "2" and a single message.
    QTest::keyClicks(h.box(), "71");
    QCOMPARE(h.usr->Text(), QStringLiteral("2"));
    QCOMPARE(env.messages().prompts(), QStringList{UsrText::kDigitsOnlyMessage});
}

void TestUsrText::minimumHeightAndInnerBox() {
    UsrText usr;
    usr.resize(100, 13);
    QCOMPARE(usr.height(), UsrText::kMinimumHeight);
    usr.resize(150, 40);
    // Qt holds back the resize event of a hidden widget until it is shown, so the inner box is
    // compared only afterwards.
    usr.show();
    QCOMPARE(usr.txtText1()->geometry(), usr.rect());
}

void TestUsrText::persistedSettingsRoundTrip() {
    QWidget holder;
    UsrText fresh(&holder);
    PropertyBag empty;
    // Settings still at their defaults are not written, so a fresh control leaves the bag empty.
    fresh.WriteProperties(empty);
    QCOMPARE(empty.keys(), QStringList{});

    UsrText usr(&holder);
    QStringList changed;
    connect(&usr, &UsrText::PropertyChanged, [&](const QString& key) { changed << key; });
    QFont font = holder.font();
    font.setPointSize(font.pointSize() + 3);
    // The setters run in the order of the list below, because the recorded signals are compared
    // with it position by position.
    usr.setBackColor(Qt::red);
    usr.setForeColor(Qt::blue);
    usr.setEnabledBox(false);
    usr.setBoxFont(font);
    usr.setAppearance(0);
    usr.setAlignment(2);
    usr.setText(QStringLiteral("数学"));
    usr.setIsStyle(0);
    usr.setIsColorGetFocus(Qt::green);
    usr.setIsNumber(true);
    usr.setIsChangeColorGetFocus(false);
    const QStringList order{"BackColor",
                            "ForeColor",
                            "Enabled",
                            "Font",
                            "Appearance",
                            "Alignment",
                            "Text",
                            "isStyle",
                            "isColorGetFocus",
                            "IsNumber",
                            "isChangeColorGetFocus"};
    // Setting the digits-only flag raises no PropertyChanged, although the flag is stored like the
    // others.
    QStringList withoutIsNumber = order;
    withoutIsNumber.removeAll(QStringLiteral("IsNumber"));
    QCOMPARE(changed, withoutIsNumber);

    PropertyBag bag;
    usr.WriteProperties(bag);
    QCOMPARE(bag.keys(), order);
    // Keys are told apart by case: the stored one starts with a capital, unlike the accessor
    // isNumber.
    QVERIFY(!bag.contains(QStringLiteral("isNumber")));

    UsrText restored(&holder);
    restored.ReadProperties(bag);
    QCOMPARE(restored.BackColor(), QColor(Qt::red));
    QCOMPARE(restored.ForeColor(), QColor(Qt::blue));
    QVERIFY(!restored.Enabled());
    QCOMPARE(restored.Font(), font);
    QCOMPARE(restored.Appearance(), 0);
    QCOMPARE(restored.Alignment(), 2);
    QCOMPARE(restored.Text(), QStringLiteral("数学"));
    QCOMPARE(restored.isStyle(), 0);
    QCOMPARE(restored.isColorGetFocus(), QColor(Qt::green));
    QVERIFY(restored.isNumber());
    QVERIFY(!restored.isChangeColorGetFocus());
}

void TestUsrText::badStoredValueSkippedOthersRead() {
    QStringList sources;
    setErrorReporter(
        [&](const QString&, const QString&, const QString& source) { sources << source; });
    UsrText usr;
    // Neither the stored value nor the default of 2, so the check below shows that an unreadable
    // value leaves the earlier one in place.
    usr.setIsStyle(1);
    PropertyBag bag;
    bag.set(QStringLiteral("isStyle"), QStringLiteral("abc"));
    bag.set(QStringLiteral("Alignment"), 5);
    bag.set(QStringLiteral("IsNumber"), true);
    usr.ReadProperties(bag);
    // The reporter refers to a local list, so it is removed before the first check, which may
    // leave the function early.
    setErrorReporter(nullptr);
    QCOMPARE(usr.isStyle(), 1);
    QCOMPARE(usr.Alignment(), 0);
    QVERIFY(usr.isNumber());
    // Alignment is reported first although isStyle went into the bag first: the control reads in
    // its own order, and goes on after a bad value.
    QCOMPARE(sources, (QStringList{"Velmora.UsrText.Alignment",
                                   "Velmora.UsrText.UserControl_ReadProperties"}));
}

QTEST_MAIN(TestUsrText)
#include "tst_usrtext.moc"
