/*
 * Drives the paper layout dialog through its child widgets and compares what it shows with what
 * the settings hold. A typical test creates its TestEnvironment, writes a PaperLayout, builds the
 * dialog, changes fields by object name, clicks a button and reads the settings back. The
 * environment and the settings must come before the dialog, which takes its values while it is
 * constructed. Message boxes are collected by the environment and the folder chooser is replaced
 * by a lambda, so the tests run without a user.
 */
#include "core/settings.h"
#include "gui/common/filechooser.h"
#include "gui/report/dlgpaperlayout.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// The type must fit the widget as well as the name, because findChild casts to W. A miss ends the
// whole run with the name printed, so callers can use the result without a null check.
template <typename W> W* field(const QWidget& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

// QAbstractButton::click does nothing on a disabled button, so a test must first bring the dialog
// into a state where the button is enabled.
void click(const QWidget& dialog, const char* button) {
    field<QPushButton>(dialog, button)->click();
}

// A file that cannot be opened gives a null string, the same to a comparison as an empty file.
QString iniText(const TestEnvironment& env) {
    QFile file(env.folder() + QStringLiteral("UserDefault.ini"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every remembered field other than the defaults.
PaperLayout chosenBefore(const QString& folder) {
    // The values differ from what defaultsShown expects, so a field the dialog fails to load shows
    // up as a mismatch instead of passing by luck.
    PaperLayout layout;
    layout.style = PaperStyle::Standard;
    layout.page = PageSize::A3;
    layout.seal = SealPages::All;
    layout.school = QStringLiteral("第一中学");
    layout.term = QStringLiteral("2026—2027学年第一学期");
    layout.examMinutes = 90;
    layout.notes = QStringLiteral("1．带好文具。\n2．不许交谈。");
    layout.saveByName = true;
    layout.saveFolder = folder;
    layout.multiChoiceScoring = {MultiChoiceScoring::Kind::FixedPartial, 3};
    layout.duplex = true;
    return layout;
}

// The fields the standard layout alone uses.
const char* const kStandardFields[] = {"cboPage",    "cboSeal",       "cboSides", "txtSchool",
                                       "txtTerm",    "spnMinutes",    "txtNotes", "cmdDefaultNotes",
                                       "chkBarcode", "spnAnswerLines"};

} // namespace

class TestDlgPaperLayout : public QObject {
    Q_OBJECT

private slots:
    // The chooser is global and the lambda in roundTrip refers to that test's local variables.
    // Resetting it after each test function, also a failed one, keeps later tests from calling
    // into a dead frame.
    void cleanup() { setNewFileChooser(nullptr); }

    // The dialog shows what is remembered; OK remembers what was changed.
    void roundTrip() {
        TestEnvironment env;
        QTemporaryDir other;
        QVERIFY(writePaperLayout(chosenBefore(env.folder())));
        dlgPaperLayout dialog;
        QVERIFY(field<QRadioButton>(dialog, "optStandard")->isChecked());
        QCOMPARE(field<QComboBox>(dialog, "cboPage")->currentText(),
                 QStringLiteral("A3 横向（两栏）"));
        QCOMPARE(field<QComboBox>(dialog, "cboSeal")->currentText(), QStringLiteral("每一页"));
        QCOMPARE(field<QComboBox>(dialog, "cboSides")->currentText(), QStringLiteral("双面"));
        QCOMPARE(field<QLineEdit>(dialog, "txtSchool")->text(), QStringLiteral("第一中学"));
        QCOMPARE(field<QLineEdit>(dialog, "txtTerm")->text(),
                 QStringLiteral("2026—2027学年第一学期"));
        QCOMPARE(field<QSpinBox>(dialog, "spnMinutes")->value(), 90);
        QCOMPARE(field<QPlainTextEdit>(dialog, "txtNotes")->toPlainText(),
                 QStringLiteral("1．带好文具。\n2．不许交谈。"));
        QVERIFY(field<QCheckBox>(dialog, "chkSaveByName")->isChecked());
        // The field shows the path with the platform's separators, while the environment's folder
        // uses "/", so one side is converted before comparing.
        QCOMPARE(QDir::fromNativeSeparators(field<QLineEdit>(dialog, "txtFolder")->text()),
                 env.folder());
        QVERIFY(field<QRadioButton>(dialog, "optMultiFixed")->isChecked());
        QCOMPARE(field<QDoubleSpinBox>(dialog, "spnMultiPoints")->value(), 3.0);

        // By the checks below, index 3 is the 16K page, index 2 of the seal box is no seal and
        // index 0 of the sides box is single-sided. Reordering the entries of a box breaks these
        // lines.
        field<QComboBox>(dialog, "cboPage")->setCurrentIndex(3);
        field<QComboBox>(dialog, "cboSeal")->setCurrentIndex(2);
        field<QComboBox>(dialog, "cboSides")->setCurrentIndex(0);
        // The blanks around the name are there to be trimmed: the settings must hold it without
        // them.
        field<QLineEdit>(dialog, "txtSchool")->setText(QStringLiteral(" 实验中学 "));
        field<QLineEdit>(dialog, "txtTerm")->setText(QStringLiteral("第二学期"));
        field<QSpinBox>(dialog, "spnMinutes")->setValue(45);
        // This click has to come before the classic layout is chosen, since that disables
        // cmdDefaultNotes and the click would then do nothing.
        click(dialog, "cmdDefaultNotes");
        setNewFileChooser([&](QWidget*) { return other.path(); });
        click(dialog, "cmdFolder");
        // Choosing classic greys the fields set above, yet their new values must still be
        // remembered, as the checks after OK show.
        field<QRadioButton>(dialog, "optClassic")->click();
        field<QRadioButton>(dialog, "optMultiPerLetter")->click();
        click(dialog, "cmdOK");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(env.messages().boxes.isEmpty());

        const PaperLayout after = readPaperLayout();
        QCOMPARE(after.style, PaperStyle::Classic);
        QCOMPARE(after.page, PageSize::K16);
        QCOMPARE(after.seal, SealPages::None);
        QVERIFY(!after.duplex);
        QCOMPARE(after.school, QStringLiteral("实验中学"));
        QCOMPARE(after.term, QStringLiteral("第二学期"));
        QCOMPARE(after.examMinutes, 45);
        QCOMPARE(after.notes, defaultExamNotes());
        QVERIFY(after.saveByName);
        QCOMPARE(after.saveFolder, other.path());
        // The 3 points remembered before are gone from the stored text, because scoring per letter
        // carries no points.
        QCOMPARE(after.multiChoiceScoring.stored(), QStringLiteral("按个数"));
    }

    // The head parts show as remembered (defaults first: the course, time and 满分 on)
    // and OK remembers each one changed.
    void headPartsRoundTrip() {
        TestEnvironment env;
        {
            // The block destroys this dialog before the settings are read, so the second dialog
            // can only get its values from what OK wrote.
            dlgPaperLayout dialog;
            for (const char* on : {"chkCourse", "chkMinutes", "chkFullMarks", "chkScoreTable"})
                QVERIFY2(field<QCheckBox>(dialog, on)->isChecked(), on);
            for (const char* off : {"chkSecretMark", "chkSectionScores", "chkBarcode"})
                QVERIFY2(!field<QCheckBox>(dialog, off)->isChecked(), off);
            // Text is compared here, not the value: with no width chosen the box shows words in
            // place of a number.
            QCOMPARE(field<QSpinBox>(dialog, "spnBlankWidth")->text(),
                     QStringLiteral("按答案长度"));
            field<QCheckBox>(dialog, "chkSecretMark")->setChecked(true);
            field<QCheckBox>(dialog, "chkMinutes")->setChecked(false);
            field<QCheckBox>(dialog, "chkBarcode")->setChecked(true);
            field<QComboBox>(dialog, "cboExamForm")->setCurrentText(QStringLiteral("闭卷"));
            field<QSpinBox>(dialog, "spnCandidateDigits")->setValue(9);
            field<QSpinBox>(dialog, "spnBlankWidth")->setValue(35);
            field<QSpinBox>(dialog, "spnAnswerLines")->setValue(5);
            // The number of lines was set to 5 just above, and the height still shows that it
            // follows the lines until it gets a value of its own.
            QCOMPARE(field<QSpinBox>(dialog, "spnAnswerHeight")->text(), QStringLiteral("按行数"));
            field<QSpinBox>(dialog, "spnAnswerHeight")->setValue(60);
            QCOMPARE(field<QLineEdit>(dialog, "txtSealFields")->text(),
                     QStringLiteral("学校、班级、姓名、考号"));
            // A full-width comma and a blank both separate names here. On OK they are replaced by
            // "、", so "学院，专业 学号" is remembered as "学院、专业、学号".
            field<QLineEdit>(dialog, "txtSealFields")->setText(QStringLiteral("学院，专业 学号"));
            click(dialog, "cmdOK");
        }
        PaperHeadParts expected;
        expected.secretMark = true;
        expected.minutes = false;
        expected.barcode = true;
        expected.examForm = QStringLiteral("闭卷");
        expected.candidateDigits = 9;
        expected.blankMillimetres = 35;
        expected.answerLines = 5;
        expected.answerMillimetres = 60;
        expected.sealFields = QStringLiteral("学院、专业、学号");
        // stored() puts the head parts into one string, so a single comparison also catches a part
        // that changed without being asked to.
        QCOMPARE(readPaperLayout().head.stored(), expected.stored());
        dlgPaperLayout again;
        QVERIFY(field<QCheckBox>(again, "chkSecretMark")->isChecked());
        QCOMPARE(field<QComboBox>(again, "cboExamForm")->currentText(), QStringLiteral("闭卷"));
        QCOMPARE(field<QSpinBox>(again, "spnBlankWidth")->value(), 35);
    }

    // Each rule of 多选题 scoring is remembered as the dialog shows it; the points only go
    // with a fixed part.
    void multiChoiceScoringRemembered_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("stored");
        QTest::newRow("all or nothing") << "optMultiAll" << 4.0 << "全对";
        QTest::newRow("fixed part") << "optMultiFixed" << 2.5 << "部分:2.5";
        QTest::newRow("per letter") << "optMultiPerLetter" << 4.0 << "按个数";
    }
    void multiChoiceScoringRemembered() {
        QFETCH(QString, button);
        QFETCH(double, points);
        QFETCH(QString, stored);
        TestEnvironment env;
        {
            dlgPaperLayout dialog;
            field<QRadioButton>(dialog, qPrintable(button))->click();
            auto* spin = field<QDoubleSpinBox>(dialog, "spnMultiPoints");
            // The points box is enabled just for the fixed rule, which it must follow right after
            // the click, before OK.
            QCOMPARE(spin->isEnabled(), button == "optMultiFixed");
            // setValue also works on a disabled box. The other two rows put 4.0 there and expect
            // stored text without it, which shows that points are left out unless they apply.
            spin->setValue(points);
            click(dialog, "cmdOK");
        }
        QCOMPARE(readPaperLayout().multiChoiceScoring.stored(), stored);
        // The raw file is checked too, since reading back alone would not notice a change of the
        // key or of the text format.
        QVERIFY(iniText(env).contains("PaperMultiScoring=" + stored));
        dlgPaperLayout again;
        QVERIFY(field<QRadioButton>(again, qPrintable(button))->isChecked());
        if (button == "optMultiFixed")
            QCOMPARE(field<QDoubleSpinBox>(again, "spnMultiPoints")->value(), points);
    }

    // Notes emptied on purpose stay empty; notes never chosen are the default ones.
    void emptiedNotesKept() {
        TestEnvironment env;
        // Nothing has been written yet, so the default notes come from the missing entry. After
        // the write below the entry is there but empty, and the two cases must stay distinct.
        QCOMPARE(readPaperLayout().notes, defaultExamNotes());
        PaperLayout layout;
        layout.notes.clear();
        QVERIFY(writePaperLayout(layout));
        QCOMPARE(readPaperLayout().notes, QString());
    }

    // A new user sees the standard layout, A4 printed on one side, the seal on the first page
    // and the default notes.
    void defaultsShown() {
        TestEnvironment env;
        dlgPaperLayout dialog;
        QVERIFY(field<QRadioButton>(dialog, "optStandard")->isChecked());
        QCOMPARE(field<QComboBox>(dialog, "cboSides")->currentText(), QStringLiteral("单面"));
        QCOMPARE(field<QComboBox>(dialog, "cboPage")->currentText(),
                 QStringLiteral("A4 纵向（一栏）"));
        QCOMPARE(field<QComboBox>(dialog, "cboSeal")->currentText(), QStringLiteral("仅第一页"));
        QCOMPARE(field<QSpinBox>(dialog, "spnMinutes")->value(), 120);
        QCOMPARE(field<QPlainTextEdit>(dialog, "txtNotes")->toPlainText(), defaultExamNotes());
        QVERIFY(!field<QCheckBox>(dialog, "chkSaveByName")->isChecked());
        // Saving by name is off at first, so the folder field and its button start disabled; the
        // points box below is disabled likewise because the all-or-nothing rule is chosen.
        QVERIFY(!field<QLineEdit>(dialog, "txtFolder")->isEnabled());
        QVERIFY(!field<QPushButton>(dialog, "cmdFolder")->isEnabled());
        QVERIFY(field<QRadioButton>(dialog, "optMultiAll")->isChecked());
        QVERIFY(!field<QDoubleSpinBox>(dialog, "spnMultiPoints")->isEnabled());
        QCOMPARE(readPaperLayout().multiChoiceScoring, MultiChoiceScoring{});
    }

    // The comparison is over the whole text of the settings file, so a cancel that wrote even one
    // of the three changed fields would be seen.
    void cancelWritesNothing() {
        TestEnvironment env;
        QVERIFY(writePaperLayout(chosenBefore(env.folder())));
        const QString before = iniText(env);
        dlgPaperLayout dialog;
        field<QRadioButton>(dialog, "optClassic")->click();
        field<QLineEdit>(dialog, "txtSchool")->setText(QStringLiteral("别的学校"));
        field<QCheckBox>(dialog, "chkSaveByName")->setChecked(false);
        click(dialog, "cmdCancel");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(iniText(env), before);
    }

    // The standard layout's own fields are greyed while the classic layout is chosen; the
    // folder only while saving by name is.
    void fieldsFollowTheChoices() {
        TestEnvironment env;
        dlgPaperLayout dialog;
        auto standardEnabled = [&](bool enabled) {
            // Asking for QWidget finds a field of whatever widget class by its name, which lets
            // one list hold combo boxes, edits, buttons and spin boxes.
            for (const char* name : kStandardFields)
                QVERIFY2(field<QWidget>(dialog, name)->isEnabled() == enabled, name);
        };
        // A fresh environment starts with the standard layout, so the fields are enabled before a
        // button is clicked. The later clicks go both ways to show that the greying is undone as
        // well.
        standardEnabled(true);
        field<QRadioButton>(dialog, "optClassic")->click();
        standardEnabled(false);
        field<QRadioButton>(dialog, "optStandard")->click();
        standardEnabled(true);
        field<QRadioButton>(dialog, "optClassic")->click();
        // Saving by name belongs to both layouts, so it must stay usable while classic is chosen.
        QVERIFY(field<QCheckBox>(dialog, "chkSaveByName")->isEnabled());
        field<QCheckBox>(dialog, "chkSaveByName")->click();
        QVERIFY(field<QLineEdit>(dialog, "txtFolder")->isEnabled());
        QVERIFY(field<QPushButton>(dialog, "cmdFolder")->isEnabled());
    }

    // The two rows differ in what the message can say: an empty folder asks for a choice, while a
    // folder that does not exist is named in the text.
    void saveByNameNeedsAFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("no folder")
            << ""
            << "按试卷名称保存需要一个文件夹，请用“选择…”选择保存试卷的文件夹。";
        QTest::newRow("gone") << "/nonexistent/试卷"
                              << "文件夹 /nonexistent/试卷 不存在，请选择一个已有的文件夹。";
    }

    // OK is refused with a message; the dialog stays open and nothing is remembered.
    void saveByNameNeedsAFolder() {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        TestEnvironment env;
        dlgPaperLayout dialog;
        // The dialog must be shown first, or isVisible() would be false below whether or not OK
        // closed it.
        dialog.show();
        field<QCheckBox>(dialog, "chkSaveByName")->setChecked(true);
        field<QLineEdit>(dialog, "txtFolder")->setText(folder);
        click(dialog, "cmdOK");
        QCOMPARE(env.messages().prompts(), QStringList{message});
        QVERIFY(dialog.isVisible());
        // A dialog that has not finished also reports 0, which equals Rejected. This line
        // therefore rules out acceptance, while the visibility check proves that the dialog is
        // still open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!readPaperLayout().saveByName);
    }

    // A settings file that cannot be written is told; the dialog stays open.
    void writeFailureKeepsTheDialogOpen() {
        TestEnvironment env;
        // A folder with the name of the settings file makes the write fail, since a folder cannot
        // be opened as a file for writing.
        QVERIFY(QDir().mkpath(env.folder() + QStringLiteral("UserDefault.ini")));
        dlgPaperLayout dialog;
        dialog.show();
        field<QRadioButton>(dialog, "optStandard")->click();
        click(dialog, "cmdOK");
        // One failure must give one message, and that message has to name the file.
        QCOMPARE(env.messages().boxes.size(), 1);
        QVERIFY(env.messages().boxes.first().prompt.contains(QStringLiteral("UserDefault.ini")));
        QVERIFY(dialog.isVisible());
    }

    // Cancelling the folder chooser keeps the folder shown.
    void folderChooserCancelled() {
        TestEnvironment env;
        // The remembered layout saves by name, which keeps cmdFolder enabled; with the defaults
        // the click below would do nothing and the test would prove nothing.
        QVERIFY(writePaperLayout(chosenBefore(env.folder())));
        dlgPaperLayout dialog;
        // An empty path is how the chooser reports a cancel, so the dialog must not take it over
        // as the new folder.
        setNewFileChooser([](QWidget*) { return QString(); });
        click(dialog, "cmdFolder");
        QCOMPARE(QDir::fromNativeSeparators(field<QLineEdit>(dialog, "txtFolder")->text()),
                 env.folder());
    }
};

QTEST_MAIN(TestDlgPaperLayout)
#include "tst_dlgpaperlayout.moc"
