/*
 * Tests composing a paper by hand, both through the frmHand window and through the functions that
 * list and store questions. The window works in steps: a name is entered and locked, a type fills
 * the list, rows are clicked, and leaving the list in one of several ways writes the selection to
 * the paper table. HandFixture supplies the bank, the window and helpers that imitate these steps.
 * Most tests then compare the paper table, the recorded prompts or the marks on the list items, so
 * the order of naming, picking and leaving matters throughout.
 */
#include "bankfixture.h"
#include "compose/handpaper.h"
#include "compose/paperinfo.h"
#include "compose/paperstore.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/compose/frmhand.h"
#include "report/paperlayout.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kRights = QStringLiteral("权限不足,无法完成此动作!");
// The values are the numbers at the end of the radio buttons' object names, from which pickType()
// builds the name to look up.
enum { OptCalculation = 0, OptFillIn = 3, OptChoice = 4, OptMultiChoice = 5, OptTrueFalse = 6 };

// A bank of 4 easy-level ("一般") 选择题 of 数学, 2 hard ones, 3 填空题, 2 多选题 and 3
// 判断题; a window on it.
struct HandFixture {
    TestEnvironment env;
    // Only the four 一般 questions. The window starts on 一般, so row i of its 选择题 list is choice[i];
    // several tests rest on that.
    QVector<qint64> choice;
    QPointer<frmHand> w;

    explicit HandFixture(const QString& level = QStringLiteral("2")) {
        env.createDatabase();
        clsCurrentDb& db = CurrentDb();
        // Two courses, which with 全部 make the three entries that windowOpens counts.
        for (const char* course : {"数学", "语文"})
            db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES (?)",
                      {QString::fromUtf8(course)});
        choice = addQuestions(db, kChoice, "数学", 4);
        addQuestions(db, kChoice, "数学", 2, "困难");
        addQuestions(db, kFillIn, "数学", 3);
        addQuestions(db, kMultiChoice, "数学", 2);
        addQuestions(db, kTrueFalse, "数学", 3);
        // A global that outlives the test, so each fixture sets it before it creates the window.
        CurrentUserLevel = level;
        w = new frmHand;
        w->show();
    }
    ~HandFixture() { delete w; }

    template <typename T> T* child(const QString& name) const { return namedChild<T>(w, name); }
    QTreeWidget* list() const { return child<QTreeWidget>("lvw"); }
    QLineEdit* name() const { return child<QLineEdit>("Text1"); }

    // Types a name and leaves the box, as a Tab would.
    void enterName(const QString& text) {
        name()->setText(text);
        // setText() alone does not end the editing. The focus event is sent directly, so the name
        // has been accepted or refused by the time sendEvent returns.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(name(), &out);
    }
    void pickType(int index) { child<QRadioButton>(QStringLiteral("Opt_%1").arg(index))->click(); }
    // Ctrl adds the row to the selection where a plain click would replace it. Item views take
    // mouse events on their viewport, so the position is given in its coordinates. The row has to
    // exist, since topLevelItem() returns null otherwise.
    void ctrlClick(int row) {
        QTreeWidget* l = list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          l->visualItemRect(l->topLevelItem(row)).center());
    }
    int rows(const QString& paper) const { return paperRows(CurrentDb(), paper); }
    qint64 key(int row) const {
        // The stored key is one leading character followed by the question's ID; mid(1) drops that
        // character before the conversion.
        return list()->topLevelItem(row)->data(0, Qt::UserRole).toString().mid(1).toLongLong();
    }
    // Leaves the list on show in one of the ways that store its selection.
    void leaveList(const QString& how) {
        // A word not listed here falls through to closing the window, so a misspelt one would
        // still run, but as "close".
        if (how == "type")
            pickType(OptFillIn);
        else if (how == "difficulty")
            child<QComboBox>("Combo2")->setEditText("困难");
        else if (how == "course")
            child<QComboBox>("comSection")->setEditText("数");
        else if (how == "finish")
            child<QPushButton>("Command1")->click();
        else
            w->close();
    }
};

// Every row of the paper table: name, type, question, score, course.
QStringList paperTable() {
    // Ordered by ID, so the lines come in the order in which the rows were stored.
    const Recordset rs = CurrentDb().OpenRecordset(
        "SELECT \"试卷名称\", \"题目类型\", \"题目编号\", \"题目分值\", \"课程\" FROM \"试卷\" "
        "ORDER BY \"ID\"");
    QStringList rows;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        QStringList fields;
        // A null course turns into an empty string, so a question picked by hand ends in a bar, as
        // in "Final|选择题|12|5|".
        for (int c = 0; c < 5; ++c)
            fields << rs.value(i, c).toString();
        rows << fields.join('|');
    }
    return rows;
}

} // namespace

class TestHandPaper : public QObject {
    Q_OBJECT
private slots:
    void loadFilters_data();
    void loadFilters();
    void windowOpens();
    void newTypesPickedByHand();
    void leavingListStoresSelection_data();
    void leavingListStoresSelection();
    void scorePerTypeAllDifficultiesAndClose();
    void storingNeedsRights();
    void nameInUseStaysEditable();
    void emptyNameRefusesType();
    void discard_data();
    void discard();
    void discardDropsSelection();
    void refusedNameStoresNothing_data();
    void refusedNameStoresNothing();
    void questionStoredOncePerPaper();
    void listMarksHeldQuestions();
    void listMarksQuestionsOtherPapersUse();
    void listShowsMeasuredDifficulty();
};

// The bank for these rows is 3 选择题 of 数学 and 2 of 语文, all 一般, and 1 困难 of math. 全部 with 一般
// therefore gives 3 + 2 = 5.
void TestHandPaper::loadFilters_data() {
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("difficulty");
    QTest::addColumn<int>("items");
    QTest::newRow("every course") << "全部"
                                  << "一般" << 5;
    QTest::newRow("one course") << "数学"
                                << "一般" << 3;
    // The course is stored as "math", so the one hit shows that letter case does not matter.
    QTest::newRow("course ignoring case") << "MATH"
                                          << "困难" << 1;
    // The course has to match as a whole; a leading part finds nothing.
    QTest::newRow("partial course name") << "数"
                                         << "一般" << 0;
    // 全部 lifts the course filter only. No question in this bank is 容易, so nothing is left.
    QTest::newRow("difficulty always applies") << "全部"
                                               << "容易" << 0;
}

void TestHandPaper::loadFilters() {
    QFETCH(QString, course);
    QFETCH(QString, difficulty);
    QFETCH(int, items);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    addQuestions(db, kChoice, "数学", 3);
    addQuestions(db, kChoice, "语文", 2);
    addQuestions(db, kChoice, "math", 1, "困难");
    // Same course and difficulty but another type; if the type were ignored, the first two counts
    // would come out 4 higher.
    addQuestions(db, kFillIn, "数学", 4);
    QCOMPARE(loadQuestionItems(db, kChoice, course, difficulty).size(), items);
}

void TestHandPaper::windowOpens() {
    HandFixture f;
    auto* courses = f.child<QComboBox>("comSection");
    QCOMPARE(courses->currentText(), QString("全部"));
    QCOMPARE(courses->count(), 3);
    QCOMPARE(courses->itemText(1), QString("数学"));
    QCOMPARE(f.child<QComboBox>("Combo2")->currentText(), QString("一般"));
    QCOMPARE(f.child<QRadioButton>("Opt_0")->text(), kCalculation);
    QCOMPARE(f.child<QRadioButton>("Opt_4")->text(), kChoice);
    QCOMPARE(f.child<QRadioButton>("Opt_5")->text(), kMultiChoice);
    QCOMPARE(f.child<QRadioButton>("Opt_6")->text(), kTrueFalse);
    // The list stays empty until a type is picked.
    QCOMPARE(f.list()->topLevelItemCount(), 0);
    QVERIFY(f.name()->isEnabled());
}

// 多选题 and 判断题 are listed and stored like the others; the new paper records the
// 多选题 scoring the 试卷版式 dialog chose.
void TestHandPaper::newTypesPickedByHand() {
    HandFixture f;
    // Written before the paper is begun, so that the scoring and head parts found in its record
    // can be traced to this layout.
    PaperLayout layout;
    layout.multiChoiceScoring = {MultiChoiceScoring::Kind::FixedPartial, 3};
    layout.head.candidateDigits = 8;
    QVERIFY(writePaperLayout(layout));
    f.enterName("手工卷");
    f.pickType(OptMultiChoice);
    QCOMPARE(f.list()->topLevelItemCount(), 2);
    f.ctrlClick(1);
    // Read while the 多选题 are still listed, because the next pickType() replaces the items.
    const qint64 multi = f.key(1);
    // Changing the type stores the 多选题 selected so far; 完成 below stores the 判断题.
    f.pickType(OptTrueFalse);
    QCOMPARE(f.list()->topLevelItemCount(), 3);
    f.ctrlClick(0);
    f.ctrlClick(2);
    const QVector<qint64> trueFalse{f.key(0), f.key(2)};
    f.child<QPushButton>("Command1")->click();
    // Exactly the clicked question, not both that were listed.
    QCOMPARE(paperQuestionIds(CurrentDb(), "手工卷", kMultiChoice), QSet<qint64>{multi});
    QCOMPARE(paperQuestionIds(CurrentDb(), "手工卷", kTrueFalse),
             QSet<qint64>(trueFalse.begin(), trueFalse.end()));
    const auto info = readPaperInfo(CurrentDb(), "手工卷");
    QVERIFY(info);
    QCOMPARE(info->multiChoiceScoring.stored(), QString("部分:3"));
    QCOMPARE(info->headParts, layout.head.stored());
}

// However the list is left, its clicked selection is stored first: score 5, no course.
void TestHandPaper::leavingListStoresSelection_data() {
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<int>("stored");
    QTest::newRow("another type") << "type" << true << 3;
    QTest::newRow("difficulty changed") << "difficulty" << true << 3;
    QTest::newRow("course typed") << "course" << true << 3;
    QTest::newRow("完成") << "finish" << true << 3;
    QTest::newRow("window closed") << "close" << true << 3;
    // Selecting rows from code, without a click, is not taken as a choice: leaving the list then
    // stores nothing.
    QTest::newRow("selected without a click") << "type" << false << 0;
}

void TestHandPaper::leavingListStoresSelection() {
    QFETCH(QString, leave);
    QFETCH(bool, clicked);
    QFETCH(int, stored);
    HandFixture f;
    QSignalSpy changed(f.w.data(), &frmHand::papersChanged);
    f.enterName("手工卷");
    QVERIFY(!f.name()->isEnabled());
    f.pickType(OptChoice);
    QCOMPARE(f.list()->topLevelItemCount(), 4);
    QVector<qint64> chosen;
    // Row 1 is skipped, so storing the first three questions instead of the selected ones would be
    // noticed.
    for (const int row : {0, 2, 3}) {
        if (clicked)
            f.ctrlClick(row);
        else
            f.list()->topLevelItem(row)->setSelected(true);
        chosen << f.key(row);
    }
    // Both ways of selecting give the same three rows, so the click alone accounts for the
    // different results.
    QCOMPARE(f.list()->selectedItems().size(), 3);

    f.leaveList(leave);

    const Recordset rs = CurrentDb().OpenRecordset(
        "SELECT \"题目类型\", \"题目编号\", \"题目分值\", \"课程\" FROM \"试卷\" ORDER BY \"ID\"");
    QCOMPARE(rs.RecordCount(), stored);
    for (int i = 0; i < stored; ++i) {
        QCOMPARE(rs.value(i, 0).toString(), kChoice);
        // Questions are stored in list order, here the same as the order of the clicks.
        QCOMPARE(rs.value(i, 1).toLongLong(), chosen[i]);
        QCOMPARE(rs.value(i, 2).toInt(), 5);
        QVERIFY(rs.value(i, 3).isNull());
    }
    // What the list shows next depends on how it was left: 3 填空题, the 2 困难 选择题, or nothing for the
    // partial course name. 完成 and closing are checked by the single change signal instead.
    if (leave == "type") {
        QCOMPARE(f.list()->topLevelItemCount(), 3); // the 填空题, none selected
        QVERIFY(f.list()->selectedItems().isEmpty());
    } else if (leave == "difficulty") {
        QCOMPARE(f.list()->topLevelItemCount(), 2);
    } else if (leave == "course") {
        QCOMPARE(f.list()->topLevelItemCount(), 0);
    } else {
        QCOMPARE(changed.size(), 1);
    }
    // 完成 names the paper made.
    QCOMPARE(f.env.messages().prompts(),
             leave == "finish" ? QStringList{"成功生成试卷 手工卷(共 3 题)"} : QStringList{});
}

// Each type's questions get the score chosen while that type is listed (5 until another is
// chosen); 全部 lists every difficulty; 关闭 leaves as the close box does.
void TestHandPaper::scorePerTypeAllDifficultiesAndClose() {
    HandFixture f;
    auto* score = f.child<QSpinBox>("txtScore");
    auto* difficulty = f.child<QComboBox>("Combo2");
    QCOMPARE(difficulty->itemText(0), QString("全部"));
    f.enterName("手工卷");
    f.pickType(OptChoice);
    QCOMPARE(score->value(), 5);
    // Applies to 选择题 only. The box goes back to 5 for 填空题 and returns to 3 when 选择题 is picked
    // again.
    score->setValue(3);
    f.ctrlClick(0);
    f.pickType(OptFillIn);
    QCOMPARE(score->value(), 5);
    f.ctrlClick(1);
    difficulty->setCurrentIndex(0); // 全部: the fill-in stored, listed again
    f.pickType(OptChoice);
    QCOMPARE(score->value(), 3);
    // 4 一般 and 2 困难.
    QCOMPARE(f.list()->topLevelItemCount(), 6); // 一般 and 困难
    f.ctrlClick(5);
    f.child<QPushButton>("cmdClose")->click();
    // Closing may hide the window or delete it; both count as closed.
    QVERIFY(!f.w || !f.w->isVisible());
    QStringList typesAndScores;
    // Fields 1 and 3 are type and score, so "手工卷|选择题|12|3|" becomes "选择题3".
    for (const QString& row : paperTable())
        typesAndScores << row.section('|', 1, 1) + row.section('|', 3, 3);
    QCOMPARE(typesAndScores, (QStringList{"选择题3", "填空题5", "选择题3"}));
    QVERIFY(paperTable().first().contains(QString("|%1|").arg(f.choice[0])));
    QVERIFY(f.env.messages().boxes.isEmpty());
}

void TestHandPaper::storingNeedsRights() {
    HandFixture f("3");
    f.enterName("手工卷");
    f.pickType(OptChoice);
    f.ctrlClick(0);
    f.ctrlClick(1);
    // Picking is open to this user; the refusal comes when the list is left and the selection
    // would be stored. Two selected questions bring one message.
    f.pickType(OptCalculation);
    QCOMPARE(f.env.messages().prompts(), QStringList{kRights});
    QCOMPARE(f.rows("手工卷"), 0);
}

void TestHandPaper::nameInUseStaysEditable() {
    HandFixture f;
    addPaperRow(CurrentDb(), "Final", kChoice, 1, 2, "数学");
    // Differs from the stored "Final" in letter case only and still counts as taken. The name box
    // staying enabled is the sign that the name was not accepted.
    f.enterName("FINAL");
    QVERIFY(f.name()->isEnabled());
    QCOMPARE(f.env.messages().prompts(),
             QStringList{"库中,已经含有该名称试卷,请使用其他试卷名称!"});
}

void TestHandPaper::emptyNameRefusesType() {
    HandFixture f;
    f.enterName("  "); // an empty or blank name is accepted and locked at first
    QVERIFY(!f.name()->isEnabled());
    f.pickType(OptChoice);
    QCOMPARE(f.env.messages().prompts(), QStringList{"试卷名称为空,请先输入试卷名称!"});
    // The refusal unlocks the name again and also clears the type button, so that the type can be
    // picked anew once a name is there.
    QVERIFY(f.name()->isEnabled());
    for (int i = 0; i < 5; ++i)
        QVERIFY(!f.child<QRadioButton>(QStringLiteral("Opt_%1").arg(i))->isChecked());
    QCOMPARE(f.list()->topLevelItemCount(), 0);
}

// "重新输入" deletes the paper only when this window accepted (locked) its name.
void TestHandPaper::discard_data() {
    QTest::addColumn<bool>("nameTaken"); // the name belongs to an existing paper
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<QStringList>("prompts");
    const QString inUse = "库中,已经含有该名称试卷,请使用其他试卷名称!";
    QTest::newRow("own paper") << false << "2" << 0 << QStringList{};
    // The name is this window's own, but the user may not delete: the row stays, and the name
    // stays locked.
    QTest::newRow("own paper, ordinary user") << false << "3" << 1 << QStringList{kRights};
    // Even level "1" must not delete here, because the paper belongs to someone else and its name
    // was refused.
    QTest::newRow("refused existing name") << true << "1" << 1 << QStringList{inUse};
}

void TestHandPaper::discard() {
    QFETCH(bool, nameTaken);
    QFETCH(QString, level);
    QFETCH(int, rowsLeft);
    QFETCH(QStringList, prompts);
    HandFixture f(level);
    // The order decides the case: a row stored before enterName() makes the name taken, one stored
    // after it belongs to the paper just begun.
    if (nameTaken)
        addPaperRow(CurrentDb(), "卷一", kChoice, 1, 2, "数学");
    f.enterName("卷一");
    if (!nameTaken)
        addPaperRow(CurrentDb(), "卷一", kChoice, 1, 5, QVariant()); // stored by this window
    f.child<QPushButton>("Command2")->click();
    QCOMPARE(f.rows("卷一"), rowsLeft);
    QCOMPARE(f.env.messages().prompts(), prompts);
    QCOMPARE(f.name()->text(), QString("卷一"));
    // Enabled again after a successful discard, and never locked when the name was refused; only
    // the user without rights keeps it locked.
    QCOMPARE(f.name()->isEnabled(), level != "3");
}

// After "重新输入" the list on show is gone: its selection is not stored under the name
// when it is accepted again.
void TestHandPaper::discardDropsSelection() {
    HandFixture f;
    f.enterName("卷一");
    f.pickType(OptChoice);
    f.ctrlClick(0);
    f.child<QPushButton>("Command2")->click();
    QCOMPARE(f.list()->topLevelItemCount(), 0);
    QVERIFY(!f.child<QRadioButton>("Opt_4")->isChecked());
    // Closing normally stores what is selected, so this would expose a selection that survived the
    // discard.
    f.w->close();
    QCOMPARE(f.rows("卷一"), 0);
}

// A refused name never receives questions, however the list is then left.
void TestHandPaper::refusedNameStoresNothing_data() {
    QTest::addColumn<QString>("leave");
    for (const char* how : {"type", "difficulty", "course", "finish", "close"})
        QTest::newRow(how) << QString(how);
}

void TestHandPaper::refusedNameStoresNothing() {
    QFETCH(QString, leave);
    HandFixture f;
    // One transaction for the five rows, so that they are committed together.
    CurrentDb().inWriteTransaction([&] {
        for (int id = 1; id <= 5; ++id)
            addPaperRow(CurrentDb(), "Final", kChoice, id, 2, "数学");
    });
    // The whole table is compared afterwards, so a stray row shows up under either spelling of the
    // name.
    const QStringList before = paperTable();
    f.enterName("FINAL");
    QVERIFY(f.name()->isEnabled());
    f.pickType(OptChoice);
    for (const int row : {0, 2, 3})
        if (row < f.list()->topLevelItemCount())
            f.ctrlClick(row);
    f.leaveList(leave);
    QCOMPARE(paperTable(), before);
    QVERIFY(f.env.messages().prompts().contains("库中,已经含有该名称试卷,请使用其他试卷名称!"));
}

// A paper holds each question once, whatever the letter case of the name it is stored under.
void TestHandPaper::questionStoredOncePerPaper() {
    HandFixture f;
    clsCurrentDb& db = CurrentDb();
    QVERIFY(storeHandPickedQuestions(db, "Final", kChoice, {f.choice[0], f.choice[1]}));
    // choice[1] is already held under the other spelling and choice[2] is passed twice, so this
    // call adds a single row. The row keeps the spelling it was given, FINAL.
    QVERIFY(
        storeHandPickedQuestions(db, "FINAL", kChoice, {f.choice[1], f.choice[2], f.choice[2]}));
    QVERIFY(storeHandPickedQuestions(db, "Final", kFillIn, {f.choice[0]})); // another type's table
    // The rule holds within one paper: another paper may take the same question.
    QVERIFY(storeHandPickedQuestions(db, "Other", kChoice, {f.choice[0]}));
    const QString choice = "|" + kChoice + "|%1|5|";
    QCOMPARE(paperTable(),
             (QStringList{"Final" + choice.arg(f.choice[0]), "Final" + choice.arg(f.choice[1]),
                          "FINAL" + choice.arg(f.choice[2]),
                          QString("Final|%1|%2|5|").arg(kFillIn).arg(f.choice[0]),
                          "Other" + choice.arg(f.choice[0])}));
}

// Coming back to a type, the questions the paper holds are marked; choosing one of them
// again stores nothing more.
void TestHandPaper::listMarksHeldQuestions() {
    HandFixture f;
    QVERIFY(storeHandPickedQuestions(CurrentDb(), "别的卷", kChoice, {f.choice[3]}));
    f.enterName("手工卷");
    f.pickType(OptChoice);
    // The text before the paper holds anything, used below to show that the mark is put in front
    // and the rest stays.
    const QString plain = f.list()->topLevelItem(0)->text(0);
    f.ctrlClick(0);
    f.ctrlClick(1);
    // Leaving the list stores the two questions; coming back builds it anew from the table, now
    // with the marks.
    f.pickType(OptFillIn);
    f.pickType(OptChoice);
    QStringList texts;
    for (int row = 0; row < 4; ++row)
        texts << f.list()->topLevelItem(row)->text(0);
    QCOMPARE(texts.at(0), "(已选)" + plain);
    QVERIFY(texts.at(1).startsWith("(已选)"));
    QVERIFY(!texts.at(2).startsWith("(已选)"));
    QVERIFY(!texts.at(3).startsWith("(已选)")); // held by another paper only
    QCOMPARE(f.key(0), f.choice[0]);

    // Row 0 is already held and row 2 is new, so the paper grows from 2 to 3 questions and not to
    // 4.
    f.ctrlClick(0);
    f.ctrlClick(2);
    f.leaveList("finish");
    QCOMPARE(f.rows("手工卷"), 3);
    // As many different questions as rows means that none is stored twice.
    QCOMPARE(
        CurrentDb().LookupFirstValue(
            "SELECT count(DISTINCT \"题目编号\") FROM \"试卷\" WHERE \"试卷名称\" = ?", {"手工卷"}),
        QString("3"));
}

// Questions that other papers hold are greyed, their tooltip counting those papers (names
// compared ignoring letter case); the items' texts and keys stay as they are, and the paper
// being composed does not count.
void TestHandPaper::listMarksQuestionsOtherPapersUse() {
    HandFixture f;
    clsCurrentDb& db = CurrentDb();
    // choice[1] is in 期中 twice and in Final once, which makes 2 papers. choice[2] is in two
    // spellings of one name, which makes 1. The row for choice[3] is a 填空题, so the 选择题 with that
    // ID stays unmarked.
    addPaperRow(db, "期中", kChoice, f.choice[1], 5);
    addPaperRow(db, "期中", kChoice, f.choice[1], 5);
    addPaperRow(db, "Final", kChoice, f.choice[1], 5);
    addPaperRow(db, "FINAL", kChoice, f.choice[2], 5);
    addPaperRow(db, "final", kChoice, f.choice[2], 5);
    addPaperRow(db, "补考", kFillIn, f.choice[3], 5); // a 填空题 of that ID
    f.enterName("手工卷");
    f.pickType(OptChoice);
    // Puts choice[0] into the paper being composed, so that its empty tooltip below proves the
    // paper's own use is left out.
    f.ctrlClick(0);
    f.pickType(OptFillIn);
    f.pickType(OptChoice);
    const QStringList tips{"", "已用于 2 份试卷", "已用于 1 份试卷", ""};
    for (int row = 0; row < 4; ++row) {
        const QTreeWidgetItem* item = f.list()->topLevelItem(row);
        QCOMPARE(f.key(row), f.choice[row]);
        QCOMPARE(item->toolTip(0), tips[row]);
        // Grey text and a tooltip go together: a row has both or neither.
        QCOMPARE(item->foreground(0).color() == QColor(Qt::gray), !tips[row].isEmpty());
    }
    QCOMPARE(f.list()->topLevelItem(0)->text(0), "(已选)" + kChoice + " 数学 1");
    QCOMPARE(f.list()->topLevelItem(1)->text(0), kChoice + " 数学 2");
}

// A question that exams measured says so in its tooltip, 反向 asking for a review.
void TestHandPaper::listShowsMeasuredDifficulty() {
    HandFixture f;
    // Statistics from 40 people with difficulty 0.55 and 0.3 for 区分度; the tooltip shows two
    // decimals, so the latter reads 0.30. The 1 in 反向 adds the last part of the text.
    CurrentDb().insertRow("题目统计", {"题型", "题目", "考试", "人数", "难度", "区分度", "反向"},
                          {kChoice, f.choice[2], 7, 40, 0.55, 0.3, 1});
    f.enterName("手工卷");
    f.pickType(OptChoice);
    QCOMPARE(f.list()->topLevelItem(2)->toolTip(0),
             QStringLiteral("实测难度 0.55，区分度 0.30（40 人），反向：请复核"));
    // A question without statistics gets no tooltip at all, not one with zeros.
    QCOMPARE(f.list()->topLevelItem(1)->toolTip(0), QString());
}

QTEST_MAIN(TestHandPaper)
#include "tst_handpaper.moc"
