// The fixed windows as a screen reader and the menus show them: every input named by its
// label, the menu pictures on their ten items.
#include "gui/app/frmmain.h"
#include "gui/compose/frmhand.h"
#include "gui/users/frmlogin.h"
#include "gui/users/frmuser.h"
#include "support/testenv.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace juanzi;

// Both tests find widgets and actions by object name, so renaming one in a window breaks the match
// here even when the window looks the same. Windows are built but not shown: label links,
// accessible names and icons can be read without that.
class TestFixedWindows : public QObject {
    Q_OBJECT
private slots:
    void inputsNamedByTheirLabels_data();
    void inputsNamedByTheirLabels();
    void menuPicturesOnTheTenItems();
};

// A row gives the window, its label and the input that label must name, as object names. The
// window column also selects the class to build in the test below.
void TestFixedWindows::inputsNamedByTheirLabels_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("input");
    QTest::newRow("login name") << "frmLogin"
                                << "lblUser_0"
                                << "TxtUser";
    QTest::newRow("login password") << "frmLogin"
                                    << "lblUser_1"
                                    << "txtPws";
    QTest::newRow("user name") << "frmUser"
                               << "lbl_0"
                               << "UsrUserName";
    QTest::newRow("user password") << "frmUser"
                                   << "lbl_1"
                                   << "txtPws1_0";
    QTest::newRow("user password again") << "frmUser"
                                         << "lbl_2"
                                         << "txtPws1_1";
    QTest::newRow("user level") << "frmUser"
                                << "lbl_3"
                                << "ComUserLevel";
    QTest::newRow("paper name") << "frmHand"
                                << "Label1"
                                << "Text1";
    QTest::newRow("course filter") << "frmHand"
                                   << "Label3"
                                   << "comSection";
    QTest::newRow("difficulty filter") << "frmHand"
                                       << "Label4"
                                       << "Combo2";
}

void TestFixedWindows::inputsNamedByTheirLabels() {
    QFETCH(QString, window);
    QFETCH(QString, label);
    QFETCH(QString, input);
    test::TestEnvironment env;
    env.createDatabase();
    std::unique_ptr<QWidget> w;
    // A name other than the first two builds a frmHand, so a row for a fourth window needs a
    // branch of its own here.
    if (window == QLatin1String("frmLogin"))
        w = std::make_unique<frmLogin>();
    else if (window == QLatin1String("frmUser"))
        w = std::make_unique<frmUser>();
    else
        w = std::make_unique<frmHand>();
    const auto* caption = w->findChild<QLabel*>(label);
    QWidget* box = w->findChild<QWidget*>(input);
    // Checked before either is used: a misspelt object name gives null from findChild, and the
    // test then stops here instead of crashing.
    QVERIFY(caption && box);
    // The buddy link is what joins the two: it sends the label's access key to the input, and Qt
    // takes the accessible name of a line edit from it when none has been set on the widget
    // itself.
    QCOMPARE(caption->buddy(), box);
    // A text box is read out by its label (a combo box by its text).
    if (qobject_cast<QLineEdit*>(box))
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
                 caption->text());
}

void TestFixedWindows::menuPicturesOnTheTenItems() {
    test::TestEnvironment env;
    env.createDatabase();
    frmMain main;
    QStringList pictured;
    // The search goes through the window's children at any depth, so an icon given to another
    // action, inside a menu or not, makes the lists differ as surely as a missing one.
    for (const QAction* a : main.findChildren<QAction*>())
        if (!a->icon().isNull())
            pictured << a->objectName();
    pictured.sort();
    QStringList expected{"menLoadXZ", "menLoadTK",   "menLoadJS", "menLoadJD", "menLoadDesign",
                         "mnuNew",    "mnuHandMake", "mnuMake",   "mnuStep",   "mnuDel"};
    // Both lists are sorted because findChildren follows the order in which objects were created,
    // which does not matter here.
    expected.sort();
    QCOMPARE(pictured, expected);
}

QTEST_MAIN(TestFixedWindows)
#include "tst_fixedwindows.moc"
