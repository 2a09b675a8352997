/*
 * Checks what the program's forms share: the search for an empty required control, the placing and
 * titling of a child window, and the filling of course lists from the bank. Real widgets are used,
 * and the messages shown are read back from the test environment. Each test declares its
 * environment before its widgets, so the widgets are destroyed first.
 */
#include "core/currentdb.h"
#include "gui/common/childform.h"
#include "gui/controls/requiredfields.h"
#include "gui/controls/usrtext.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace juanzi;

class TestChildForm : public QObject {
    Q_OBJECT
private slots:
    void requiredFields_data();
    void requiredFields();
    void centredOnMainWindowStampedCoursesFilled();
    void withoutMainWindowCentredOnScreen();
    void fillCourseComboAppendsAndKeepsText();
};

void TestChildForm::requiredFields_data() {
    // The three texts go into the required text controls in creation order; the last column names
    // the control that must have the focus after the check.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("third");
    QTest::addColumn<QString>("focused"); // empty: the check passes
    QTest::newRow("all empty: first reported") << ""
                                               << ""
                                               << ""
                                               << "txtFirst";
    // A single space counts as filled, so the check passes over txtFirst and stops at the empty
    // UsrText.
    QTest::newRow("one blank fills, UsrText next") << " "
                                                   << ""
                                                   << ""
                                                   << "usrSecond";
    QTest::newRow("last text box") << "a"
                                   << "1"
                                   << ""
                                   << "txtThird";
    // The combo box is tagged as required and stays empty in every row, yet this row passes.
    QTest::newRow("all filled, combo ignored") << "a"
                                               << "1"
                                               << "x"
                                               << "";
}

// Controls in creation order: a required text box, an untagged empty box, a required
// UsrText, a required empty combo box, a required text box.
void TestChildForm::requiredFields() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, third);
    QFETCH(QString, focused);
    test::TestEnvironment env;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The tag "1" marks a control as required. The layout belongs to the window, so adding a
    // control makes it the window's child: the window deletes it, and creation order becomes child
    // order.
    auto add = [&](QWidget* w, const char* name, bool required) {
        w->setObjectName(QString::fromLatin1(name));
        if (required)
            setTag(w, QStringLiteral("1"));
        layout->addWidget(w);
    };
    auto* txtFirst = new QLineEdit(first);
    add(txtFirst, "txtFirst", true);
    add(new QLineEdit, "txtFree", false);
    auto* usr = new UsrText;
    usr->setText(second);
    add(usr, "usrSecond", true);
    auto* combo = new QComboBox;
    combo->setEditable(true);
    add(combo, "comSection", true);
    add(new QLineEdit(third), "txtThird", true);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() gives null while no window of the program is active, so the
    // focus could not be checked without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const bool ok = CheckRequiredFields(&window);
    QCOMPARE(ok, focused.isEmpty());
    if (ok) {
        QVERIFY(env.messages().boxes.isEmpty());
        return;
    }
    // One message only, however many controls are empty: the check ends at the first it finds.
    QCOMPARE(env.messages().prompts(), QStringList{QStringLiteral("必填项,不允许为空!")});
    QCOMPARE(env.messages().boxes.first().style, int(MsgInformation));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    // In a UsrText the focus lies on an inner control named txtText1, so its parent is the one to
    // compare with the expected name.
    if (focus->objectName() == QLatin1String("txtText1"))
        focus = focus->parentWidget();
    QCOMPARE(focus->objectName(), focused);
}

void TestChildForm::centredOnMainWindowStampedCoursesFilled() {
    test::TestEnvironment env;
    env.createDatabase(true);
    QWidget main;
    // The main window is known by this object name; the test without such a window expects the
    // child centred on the screen.
    main.setObjectName(QStringLiteral("frmMain"));
    main.setWindowTitle(QStringLiteral("试卷生成系统"));
    main.setGeometry(100, 80, 600, 400);
    main.show();
    main.move(250, 120); // moved after opening: the current rectangle counts

    QWidget child;
    child.setWindowTitle(QStringLiteral("课程"));
    child.resize(200, 100);
    auto* combo = new QComboBox(&child);
    combo->setObjectName(QStringLiteral("comSection"));
    auto* other = new QComboBox(&child);
    other->setObjectName(QStringLiteral("comOther"));
    // Centres the child, adds the suffix to both titles and fills the combo box named comSection
    // with the three sample courses; comOther stays empty.
    InitChildForm(&child);

    QCOMPARE(child.frameGeometry().center(), main.frameGeometry().center());
    QVERIFY(child.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(main.windowTitle(), QStringLiteral("试卷生成系统-卷子组卷"));
    QCOMPARE(child.windowTitle(), QStringLiteral("课程-卷子组卷"));
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("数据结构"));
    QCOMPARE(other->count(), 0);

    InitChildForm(&child); // stamping again changes nothing
    QCOMPARE(main.windowTitle(), QStringLiteral("试卷生成系统-卷子组卷"));
}

void TestChildForm::withoutMainWindowCentredOnScreen() {
    test::TestEnvironment env;
    env.createDatabase();
    QWidget child;
    child.resize(200, 100);
    InitChildForm(&child);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // The tolerance leaves room for a pixel of rounding in each direction.
    QVERIFY((child.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
}

void TestChildForm::fillCourseComboAppendsAndKeepsText() {
    test::TestEnvironment env;
    env.createDatabase(true);
    QComboBox list;
    FillCourseCombo(&list);
    // The second call adds the three courses again, making six: the list is not cleared first.
    FillCourseCombo(&list);
    QCOMPARE(list.count(), 6);
    // A combo box selects the first item put into it when empty, so the filling has to undo that;
    // in an editable box the same selection would replace the typed text.
    QCOMPARE(list.currentText(), QString()); // nothing chosen for the user
    QComboBox editable;
    editable.setEditable(true);
    editable.setEditText(QStringLiteral("自定义"));
    FillCourseCombo(&editable);
    QCOMPARE(editable.currentText(), QStringLiteral("自定义"));
}

// Widgets need a QApplication, which QTEST_MAIN sets up in a program that links the widgets
// library.
QTEST_MAIN(TestChildForm)
#include "tst_childform.moc"
