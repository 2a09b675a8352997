/*
 * Drives the frmExam window through its plan group on a small database and checks the labels, the
 * recorded message boxes and the stored rows. A test builds a PlanFixture, which creates the bank,
 * sets the user globals and shows the window; it then fills boxes found by object name, clicks
 * Command1 and reads the result back through CurrentDb(). The supply labels are brought up to date
 * by calling refreshSupply() directly, so no test waits for the timer. Tests with a _data slot get
 * their expected texts and counts from rows worked out against the fixture's bank, so changing
 * that bank changes those numbers.
 */
#include "bankfixture.h"
#include "compose/paperinfo.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "examwindow.h"
#include "gui/compose/frmexam.h"
#include "gui/controls/usrtext.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kMath = QStringLiteral("数学");
const QString kPoint = QStringLiteral("函数");

// Course 数学: 选择题 容易 6 (two of them on 函数), 一般 3, 困难 1; 填空题 一般 2. The paper
// 旧卷 (recorded on 2026-09-01) holds the first 容易 选择题; Midterm, older, has no record.
struct PlanFixture {
    // Declared before w and so destroyed after it. The destructor body deletes the window first,
    // while the database and the message recorder still exist.
    TestEnvironment env;
    // Turns null if the window is deleted elsewhere, which keeps the delete in the destructor from
    // freeing it twice.
    QPointer<frmExam> w;
    // ID of the one question 旧卷 holds, set by the constructor; excludesTickedPaper checks that it
    // stays out of the new paper.
    qint64 usedByOld = 0;

    PlanFixture() {
        env.createDatabase();
        clsCurrentDb& db = CurrentDb();
        db.ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES (?)", {kMath});
        const QVector<qint64> easy = addQuestions(db, kChoice, kMath, 6, "容易");
        addQuestions(db, kChoice, kMath, 3, "一般");
        addQuestions(db, kChoice, kMath, 1, "困难");
        addQuestions(db, kFillIn, kMath, 2, "一般");
        // The two questions on 函数 are the last of the six, while 旧卷 holds the first, so excluding
        // 旧卷 leaves the supply for 函数 at 2.
        for (int i : {4, 5})
            db.ExeSql("UPDATE \"选择题\" SET \"知识点\" = ? WHERE \"ID\" = ?", {kPoint, easy[i]});
        usedByOld = easy[0];
        // Midterm holds a 填空题, so it takes nothing from the 选择题 that the supply checks count.
        addPaperRow(db, "Midterm", kFillIn, 1, 2, kMath);
        addPaperRow(db, "旧卷", kChoice, usedByOld, 2, kMath);
        // The date in this record is what gives 旧卷 the text "旧卷(2026-09-01)" in the list; Midterm
        // is offered under its bare name.
        addPaperInfo(
            db,
            PaperInfo{"旧卷", QDateTime(QDate(2026, 9, 1), QTime(8, 0)), "admin", kMath, 0, {}});
        // These globals outlive a test, so they are set anew for every fixture. composes() expects
        // the user name back as the creator of the paper.
        CurrentUserLevel = "2";
        CurrentUserName = "张老师";
        SelectedPaperName.clear();
        w = new frmExam;
        w->show();
    }
    ~PlanFixture() { delete w; }

    template <typename T> T* child(const QString& name) const { return namedChild<T>(w, name); }
    UsrText* box(const QString& name) const { return child<UsrText>(name); }
    QLabel* label(const QString& name) const { return child<QLabel>(name); }
    QCheckBox* plan() const { return child<QCheckBox>("chkPlan"); }
    // Counts and scores are comma lists of five, matched by position: the first is 选择题, the second
    // 填空题. "10,3,0,0,0" asks for ten of the one and three of the other.
    void fill(const QString& name, const QString& counts, const QString& scores) {
        fillExam(w, name, counts, scores, kMath);
    }
    // The 选择题 difficulty cells, "容易,一般,困难".
    void mixChoice(const QString& cells) {
        const QStringList c = cells.split(',');
        // value() gives an empty string past the end of the list, so an empty argument clears all
        // three cells just as ",," does.
        for (int d = 0; d < 3; ++d)
            box(QStringLiteral("usrMix_0_%1").arg(d))->setText(c.value(d));
    }
    // Compares the name kept under UserRole, because the visible text may carry a date after it. A
    // name that is not in the list ticks nothing and raises no failure here.
    void tickPaper(const QString& name) {
        QListWidget* list = child<QListWidget>("lstExcludePapers");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == name)
                list->item(i)->setCheckState(Qt::Checked);
    }
    // click() runs the connected handler before it returns, so answers must be queued beforehand
    // and results can be read straight after.
    void generate() { child<QPushButton>("Command1")->click(); }
};

// The questions of the paper per difficulty, "容易,一般,困难".
QString paperMix(const QString& paper) {
    // One count per level in a fixed order. count(*) yields a row even without matches, so a level
    // that is absent gives "0" and keeps its place, as in "6,0,1".
    QStringList counts;
    for (const char* level : {"容易", "一般", "困难"})
        counts << CurrentDb().LookupFirstValue(
            "SELECT count(*) FROM \"试卷\" p JOIN \"选择题\" q ON q.\"ID\" = p.\"题目编号\" "
            "WHERE p.\"试卷名称\" = ? AND p.\"题目类型\" = ? AND q.\"难易度\" = ?",
            {paper, kChoice, QString::fromUtf8(level)});
    return counts.join(',');
}

// A label that was never marked has no such property; the invalid variant converts to false and
// the label counts as not short.
bool isShort(const QLabel* label) {
    return label->property("short").toBool();
}

} // namespace

// Each test slot builds its own fixture and so its own database, which keeps the slots independent
// of their order. Qt Test runs a _data slot before the slot of the same name and repeats that slot
// for each row.
class TestFrmExamPlan : public QObject {
    Q_OBJECT
private slots:
    void foldedUntilTicked();
    void composes_data();
    void composes();
    void liveSupply();
    void supplyErrorShownOnce();
    void totalScore_data();
    void totalScore();
    void versions_data();
    void versions();
    void excludesTickedPaper();
};

// Folded, the group shows its title only; ticked, it opens, the window grows and the papers
// are offered with their dates where known.
void TestFrmExamPlan::foldedUntilTicked() {
    PlanFixture f;
    QVERIFY(!f.plan()->isChecked());
    QVERIFY(!f.child<QListWidget>("lstExcludePapers")->isVisible());
    // Measured, not written as a number, because the height depends on the font and style in use;
    // it is compared again after the group is folded.
    const int foldedHeight = f.w->height();
    // Qt matches shortcuts only for the active window, so without this the Alt+P below could go
    // unanswered.
    QApplication::setActiveWindow(f.w);
    QTest::keyClick(f.w, Qt::Key_P, Qt::AltModifier); // Tab does not reach the box folded
    QTRY_VERIFY(f.plan()->isChecked());               // the button clicks a moment later
    QVERIFY(f.child<QListWidget>("lstExcludePapers")->isVisible());
    QVERIFY(f.w->height() > foldedHeight);
    QStringList offered;
    QListWidget* list = f.child<QListWidget>("lstExcludePapers");
    for (int i = 0; i < list->count(); ++i)
        offered << list->item(i)->text();
    // Sorting removes the list's own order from the comparison, so only the set of offered texts
    // is checked.
    offered.sort();
    QCOMPARE(offered, (QStringList{"Midterm", "旧卷(2026-09-01)"}));
    f.plan()->setChecked(false);
    QCOMPARE(f.w->height(), foldedHeight);
    QVERIFY(f.env.messages().prompts().isEmpty());
}

// The first text in "said" also decides the outcome: composes() takes a row as successful when
// that text starts with 成功, and otherwise expects no rows written. Keep it first when adding rows.
void TestFrmExamPlan::composes_data() {
    QTest::addColumn<QString>("choices");  // 选择题 count
    QTest::addColumn<QString>("mix");      // 选择题 cells 容易,一般,困难
    QTest::addColumn<QString>("point");    // first knowledge-point row: "函数=2" or empty
    QTest::addColumn<QStringList>("said"); // texts the one box contains
    QTest::addColumn<QString>("written");  // the paper's 选择题 per difficulty, or empty
    QTest::addColumn<QString>("focus");    // control focused after a refusal of the window

    // 6 + 3 + 1 = 10, exactly the 选择题 in the bank, so each question must be drawn and the result
    // is certain.
    QTest::newRow("6:3:1 takes the whole supply")
        << "10"
        << "6,3,1"
        << "" << QStringList{"成功生成试卷 期中"} << "6,3,1"
        << "";
    // "written" stays empty because the draw may take any four of the ten, and the difficulties
    // then vary from run to run.
    QTest::newRow("cells left empty: any difficulty")
        << "4"
        << ",,"
        << "" << QStringList{"成功生成试卷 期中"} << ""
        << "";
    // 6 + 0 + 1 = 7 matches the count. The empty cell means 0 here because other cells are filled;
    // with all three empty, difficulty is left open as in the row before.
    QTest::newRow("an empty cell counts 0") << "7"
                                            << "6,,1"
                                            << "" << QStringList{"成功生成试卷 期中"} << "6,0,1"
                                            << "";
    // At least 2 of the 3 must be on 函数, and the bank has exactly 2, so the demand is just met.
    QTest::newRow("knowledge point met") << "3"
                                         << ""
                                         << "函数=2" << QStringList{"成功生成试卷 期中"} << ""
                                         << "";
    // 5 + 3 + 2 = 10 agrees with the count, so the refusal can only come from the supply: two 困难
    // are asked for and one exists.
    QTest::newRow("cell short") << "10"
                                << "5,3,2"
                                << "" << QStringList{"选择题", "困难", "1"} << ""
                                << "";
    // 6 + 3 + 0 = 9 against a count of 10. Both cells are within supply, which leaves the sum as
    // the reason; the message must give both numbers.
    QTest::newRow("cells do not add up") << "10"
                                         << "6,3,0"
                                         << "" << QStringList{"选择题", "9", "10"} << ""
                                         << "";
    // Five 选择题 are available, but only 2 of the required 3 on 函数.
    QTest::newRow("knowledge point short") << "5"
                                           << ""
                                           << "函数=3" << QStringList{"函数", "2"} << ""
                                           << "";
    // 40000 is above 32767, the largest signed 16-bit value. The message names the cell as invalid
    // instead of reporting a sum or a shortage, and the focus goes to that cell.
    QTest::newRow("cell beyond 16 bits") << "10"
                                         << "40000,0,0"
                                         << "" << QStringList{"选择题的容易题数\"40000\"无效"} << ""
                                         << "usrMix_0_0";
    QTest::newRow("knowledge point without a count")
        << "3"
        << ""
        << "函数=" << QStringList{"知识点“函数”至少的题数"} << ""
        << "usrPointMin_0";
    QTest::newRow("count without a knowledge point")
        << "3"
        << ""
        << "=2" << QStringList{"请选择或填写知识点"} << ""
        << "comPoint_0";
}

// With the group ticked the plan reaches the bank; refusals write nothing.
void TestFrmExamPlan::composes() {
    QFETCH(QString, choices);
    QFETCH(QString, mix);
    QFETCH(QString, point);
    QFETCH(QStringList, said);
    QFETCH(QString, written);
    QFETCH(QString, focus);
    PlanFixture f;
    // focusWidget() gives null while no window of the application is active, and the focus check
    // at the end would then fail.
    QApplication::setActiveWindow(f.w);
    f.plan()->setChecked(true);
    f.fill("期中", choices + ",0,0,0,0", "2,0,0,0,0");
    f.mixChoice(mix);
    // Splits at the first equals sign: "函数=2" gives 函数 and 2, "函数=" leaves the count empty, and
    // "=2" leaves the name empty.
    if (!point.isEmpty()) {
        f.child<QComboBox>("comPoint_0")->setEditText(point.section('=', 0, 0));
        f.box("usrPointMin_0")->setText(point.section('=', 1));
    }
    f.generate();
    const QStringList prompts = f.env.messages().prompts();
    // Success and refusal both show exactly one box, so prompts[0] below is the whole outcome.
    QCOMPARE(prompts.size(), 1);
    for (const QString& part : said)
        QVERIFY2(prompts[0].contains(part), qPrintable(prompts[0]));
    const bool composed = said[0].startsWith("成功");
    // Only 选择题 are asked for, so the rows of the whole paper equal the 选择题 count.
    QCOMPARE(paperRows(CurrentDb(), "期中"), composed ? choices.toInt() : 0);
    if (!written.isEmpty())
        QCOMPARE(paperMix("期中"), written);
    // The record is dereferenced without a test, which holds only for a paper that was written;
    // hence the condition.
    if (composed)
        QCOMPARE(readPaperInfo(CurrentDb(), "期中")->createdBy, QString("张老师"));
    if (!focus.isEmpty()) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // An editable combo box passes the focus to the line edit inside it, so a direct child of
        // the named control is accepted too.
        QVERIFY2(focused == f.w->findChild<QWidget*>(focus) ||
                     focused->parentWidget() == f.w->findChild<QWidget*>(focus),
                 qPrintable(focused->objectName()));
    }
}

// The supply beside each count follows the course, the exclusion and the counts; it is
// asked again a moment after the course or the exclusion changes.
void TestFrmExamPlan::liveSupply() {
    PlanFixture f;
    QLabel* choice = f.label("lblSupply_0");
    // Looked up by object name. An active timer shows that a change has scheduled a refresh; the
    // test then calls refreshSupply() itself and need not wait.
    QTimer* timer = f.w->findChild<QTimer*>("supplyTimer");
    QVERIFY(timer);
    QCOMPARE(choice->text(), QString());
    f.fill("期中", "10,3,0,0,0", "");
    QVERIFY(timer->isActive());
    f.w->refreshSupply();
    // 6 + 3 + 1 = 10 are available and 10 are asked for, so an exact match is not short. For 填空题,
    // 3 are asked for and 2 exist, which is.
    QCOMPARE(choice->text(), QString("可用 10"));
    QVERIFY(!isShort(choice));
    QCOMPARE(f.label("lblSupply_1")->text(), QString("可用 2"));
    QVERIFY(isShort(f.label("lblSupply_1")));
    QCOMPARE(f.label("lblSupply_4")->text(), QString("可用 0"));
    QVERIFY(!isShort(f.label("lblSupply_4"))); // none asked

    f.box("UsrXZ")->setText("11"); // counts mark at once, without asking the bank
    // 11 are asked for against the 10 already known. The mark changes while the text stays, since
    // only the asked number moved.
    QVERIFY(isShort(choice));
    QCOMPARE(choice->text(), QString("可用 10"));

    f.plan()->setChecked(true);
    QVERIFY(timer->isActive());
    f.w->refreshSupply();
    // The first number in the name is the question type and the second the difficulty, so 0_2 is
    // 困难 选择题.
    QCOMPARE(f.label("lblMix_0_2")->text(), QString("可用 1"));
    f.mixChoice("6,3,2");
    QVERIFY(isShort(f.label("lblMix_0_2")));
    QVERIFY(!isShort(f.label("lblMix_0_0")));
    // The point offered comes from the questions stored in the fixture, and it is the first entry
    // of the box.
    QCOMPARE(f.child<QComboBox>("comPoint_0")->findText(kPoint), 0);

    f.tickPaper("旧卷");
    QVERIFY(timer->isActive());
    f.w->refreshSupply();
    // 旧卷 holds one 容易 选择题, so that cell drops from 6 to 5 and the total from 10 to 9. The cell
    // still asks for 6 and is now short.
    QCOMPARE(f.label("lblMix_0_0")->text(), QString("可用 5"));
    QVERIFY(isShort(f.label("lblMix_0_0")));
    QCOMPARE(choice->text(), QString("可用 9"));

    // Folded, the exclusion no longer applies.
    f.plan()->setChecked(false);
    f.w->refreshSupply();
    QCOMPARE(choice->text(), QString("可用 10"));
    QVERIFY(f.env.messages().prompts().isEmpty());
}

// A failing bank is reported once, not at every later change.
void TestFrmExamPlan::supplyErrorShownOnce() {
    PlanFixture f;
    f.fill("期中", "1,0,0,0,0", "");
    // With the table gone the supply query fails, and goes on failing at every later refresh.
    CurrentDb().executeUnprepared("DROP TABLE \"填空题\"");
    f.w->refreshSupply();
    // The added blank makes the course text differ from the one before, so the second refresh
    // comes after a real change.
    f.child<QComboBox>("comSection")->setEditText("数学 ");
    f.w->refreshSupply();
    QCOMPARE(f.env.messages().boxes.size(), 1);
    // The label is blank even for 选择题, whose table still exists: a failed refresh shows no supply
    // for it.
    QCOMPARE(f.label("lblSupply_0")->text(), QString());
}

// The total is the sum of count times score, position by position. The first row gives 5×2 + 2×5 =
// 20 and shows no comparison with 100, because the group is folded.
void TestFrmExamPlan::totalScore_data() {
    QTest::addColumn<bool>("planned");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("scores");
    QTest::addColumn<QString>("fullMarks");
    QTest::addColumn<bool>("versions");
    QTest::addColumn<QString>("shown");
    QTest::newRow("folded: no full marks") << false << "5,0,0,0,2"
                                           << "2,0,0,0,5"
                                           << "100" << false << "总分：20";
    // 10×8 + 2×10 = 100, equal to the full marks, so nothing is added after the total.
    QTest::newRow("meets 100") << true << "10,2,0,0,0"
                               << "8,10,0,0,0"
                               << "100" << false << "总分：100";
    QTest::newRow("short of 100") << true << "5,0,0,0,2"
                                  << "2,0,0,0,5"
                                  << "100" << false << "总分：20  与满分 100 不符";
    // Only the first and last pairs have both numbers: 5×2 + 2×5 = 20. An empty box and the "x"
    // both count as 0 and raise no message.
    QTest::newRow("empty or invalid boxes count 0") << true << "5,,x,0,2"
                                                    << "2,3,4,,5"
                                                    << "20" << false << "总分：20";
    // 10×12 = 120 is the total of a single version; it is not multiplied by the number of versions
    // before it is compared with 150.
    QTest::newRow("per version, own full marks")
        << true << "10,0,0,0,0"
        << "12,0,0,0,0"
        << "150" << true << "总分：120(每份)  与满分 150 不符";
    QTest::newRow("no full marks typed") << true << "1,0,0,0,0"
                                         << "3,0,0,0,0"
                                         << "" << false << "总分：3";
}

void TestFrmExamPlan::totalScore() {
    QFETCH(bool, planned);
    QFETCH(QString, counts);
    QFETCH(QString, scores);
    QFETCH(QString, fullMarks);
    QFETCH(bool, versions);
    QFETCH(QString, shown);
    PlanFixture f;
    QCOMPARE(f.label("lblTotal")->text(), QString("总分：0"));
    f.plan()->setChecked(planned);
    f.child<QCheckBox>("chkVersions")->setChecked(versions);
    f.box("usrFullMarks")->setText(fullMarks);
    f.fill("期中", counts, scores);
    QCOMPARE(f.label("lblTotal")->text(), shown);
}

// The bank has 10 选择题. Two versions of 5 use exactly those; two of 6 or three of 4 would need 12,
// so the window asks whether versions may share questions.
void TestFrmExamPlan::versions_data() {
    QTest::addColumn<int>("choices");
    QTest::addColumn<int>("versions");
    QTest::addColumn<int>("answer");         // to the sharing question; 0: none asked
    QTest::addColumn<QStringList>("papers"); // written
    QTest::newRow("kept apart") << 5 << 2 << 0 << QStringList{"期中A卷", "期中B卷"};
    QTest::newRow("sharing declined") << 6 << 2 << int(AnswerNo) << QStringList{};
    QTest::newRow("sharing accepted")
        << 4 << 3 << int(AnswerYes) << QStringList{"期中A卷", "期中B卷", "期中C卷"};
}

void TestFrmExamPlan::versions() {
    QFETCH(int, choices);
    QFETCH(int, versions);
    QFETCH(int, answer);
    QFETCH(QStringList, papers);
    PlanFixture f;
    QSignalSpy changed(f.w.data(), &frmExam::papersChanged);
    f.plan()->setChecked(true);
    f.child<QCheckBox>("chkVersions")->setChecked(true);
    f.child<QSpinBox>("spnVersions")->setValue(versions);
    f.fill("期中", QString::number(choices) + ",0,0,0,0", "2,0,0,0,0");
    // The answer must wait in the queue before generate(), because the question is asked and
    // answered inside the click.
    if (answer)
        f.env.messages().queueAnswer(answer);
    f.generate();
    const QVector<ShownBox>& boxes = f.env.messages().boxes;
    // Declining leaves the question as the only box, accepting adds the success message, and
    // without a question only the success message appears.
    QCOMPARE(boxes.size(), answer == AnswerNo ? 1 : answer ? 2 : 1);
    if (answer)
        QCOMPARE(boxes[0].style, MsgYesNoAsk | MsgDefaultSecond);
    if (!papers.isEmpty())
        QCOMPARE(boxes.last().prompt, "成功生成试卷 " + papers.join("、"));
    // Goes through every version name, not just the expected ones, so after a refusal each of them
    // is checked to have no rows.
    for (const QString& name : versionNames("期中", versions))
        QCOMPARE(paperRows(CurrentDb(), name), papers.contains(name) ? choices : 0);
    // One signal covers the whole set of versions, not one per paper.
    QCOMPARE(changed.size(), papers.isEmpty() ? 0 : 1);
    // The fixture's two papers plus the new ones: 4 entries after two versions, 5 after three.
    if (!papers.isEmpty()) // the new papers may be excluded from the next one
        QCOMPARE(f.child<QListWidget>("lstExcludePapers")->count(), 2 + papers.size());
}

// A ticked paper's questions are left out of the new one.
void TestFrmExamPlan::excludesTickedPaper() {
    PlanFixture f;
    f.plan()->setChecked(true);
    f.tickPaper("旧卷");
    // Nine is all that remains of the ten once 旧卷 is excluded, so the draw has no freedom and the
    // test cannot pass by luck.
    f.fill("期中", "9,0,0,0,0", "2,0,0,0,0");
    f.generate();
    QCOMPARE(f.env.messages().prompts(), QStringList{"成功生成试卷 期中"});
    QVERIFY(!paperQuestionIds(CurrentDb(), "期中", kChoice).contains(f.usedByOld));
    QCOMPARE(paperRows(CurrentDb(), "期中"), 9);
}

QTEST_MAIN(TestFrmExamPlan)
#include "tst_frmexamplan.moc"
