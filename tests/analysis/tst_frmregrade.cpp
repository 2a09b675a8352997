/*
 * Checks the dialog that proposes new difficulty grades from measured figures, first as a preview
 * and then applied. The fixture writes four questions with their measurements before it opens the
 * dialog, so the list has something to show from the start. The tests then set the bands or press
 * the button, and read the list, the summary and the prompts. The grades themselves are read from
 * the database, which tells a proposed change from a stored one.
 */
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/common/messageservice.h"
#include "gui/exam/frmregrade.h"
#include "support/testenv.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// The 按实测难度调整难易度 dialog: the list of what the bands would change, then 应用.
class TestFrmRegrade : public QObject {
    Q_OBJECT
private slots:
    void previewFollowsTheBands_data();
    void previewFollowsTheBands();
    void apply_data();
    void apply();
};

namespace {

// Four 选择题 of 一般, measured at P 0.9, 0.2 and 0.5 on 40 students and 0.95 on 10.
struct RegradeFixture {
    TestEnvironment env;
    QVector<qint64> ids;
    // A QPointer turns null if the dialog is destroyed elsewhere, and deleting null does nothing,
    // so the destructor cannot delete it twice.
    QPointer<frmRegrade> w;

    explicit RegradeFixture(const QString& level = QStringLiteral("2")) {
        env.createDatabase();
        clsCurrentDb& db = CurrentDb();
        const double p[] = {0.9, 0.2, 0.5, 0.95};
        const int students[] = {40, 40, 40, 10};
        for (int i = 0; i < 4; ++i) {
            const QVariant id =
                db.insertRow(kChoice, {"题目", "课程", "难易度", "A", "B", "答案"},
                             {QString("第%1题").arg(i + 1), "数学", "一般", "甲", "乙", "A"});
            db.insertRow("题目统计", {"题型", "题目", "考试", "人数", "难度", "区分度", "反向"},
                         {kChoice, id, 1, students[i], p[i], 0.3, 0});
            ids << id.toLongLong();
        }
        // Set before the dialog is created, so that it runs for this user from the beginning.
        CurrentUserLevel = level;
        w = new frmRegrade;
        w->show();
    }
    ~RegradeFixture() { delete w; }

    // The object names tie the tests to the dialog: renaming a widget there makes findChild return
    // null here.
    template <typename T> T* child(const char* name) const {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // The rows of the list: 题目 → 新难易度.
    QStringList listed() const {
        const auto* grid = child<QTableWidget>("grdChanges");
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows << grid->item(r, 2)->text() + "→" + grid->item(r, 6)->text();
        return rows;
    }
    // Asks the database rather than the list, so a proposed grade that was not stored does not
    // show up.
    QString grade(int i) const {
        return CurrentDb().LookupFirstValue(
            QString("SELECT \"难易度\" FROM \"%1\" WHERE \"ID\" = ?").arg(kChoice), {ids[i]});
    }
};

} // namespace

void TestFrmRegrade::previewFollowsTheBands_data() {
    QTest::addColumn<double>("easy");
    QTest::addColumn<double>("hard");
    QTest::addColumn<int>("minStudents");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("summary");
    // 0.9 lies above the easy line and 0.2 below the hard one; 0.5 stays 一般 and is counted but not
    // listed. Question 4 is left out for having too few students.
    QTest::newRow("usual") << 0.7 << 0.4 << 30 << QStringList{"第1题→容易", "第2题→困难"}
                           << "有实测难度(至少 30 名考生)的试题 3 道,其中 2 道的难易度将改变:";
    // The minimum is inclusive: question 4 has exactly 10 students and now counts.
    QTest::newRow("fewer students")
        << 0.7 << 0.4 << 10 << QStringList{"第1题→容易", "第2题→困难", "第4题→容易"}
        << "有实测难度(至少 10 名考生)的试题 4 道,其中 3 道的难易度将改变:";
    // The easy line is inclusive as well: P = 0.5 with the line at 0.5 becomes 容易.
    QTest::newRow("narrow middle")
        << 0.5 << 0.3 << 30 << QStringList{"第1题→容易", "第2题→困难", "第3题→容易"}
        << "有实测难度(至少 30 名考生)的试题 3 道,其中 3 道的难易度将改变:";
    // With the hard line above the easy one nothing is listed, and the summary gives the reason
    // instead of a count.
    QTest::newRow("bands crossed")
        << 0.4 << 0.6 << 30 << QStringList{}
        << "难度分段无效：须 0 < 困难线 < 容易线 ≤ 1，人数至少为 1，例如 "
           "--hard 0.4 --easy 0.7。";
}

void TestFrmRegrade::previewFollowsTheBands() {
    QFETCH(double, easy);
    QFETCH(double, hard);
    QFETCH(int, minStudents);
    QFETCH(QStringList, listed);
    QFETCH(QString, summary);
    RegradeFixture f;
    f.child<QDoubleSpinBox>("dblHard")->setValue(hard);
    f.child<QDoubleSpinBox>("dblEasy")->setValue(easy);
    f.child<QSpinBox>("spnMinStudents")->setValue(minStudents);
    QCOMPARE(f.listed(), listed);
    QCOMPARE(f.child<QLabel>("lblSummary")->text(), summary);
    // The button is enabled exactly when there is something to change.
    QCOMPARE(f.child<QPushButton>("cmdApply")->isEnabled(), !listed.isEmpty());
    // Even invalid bands are reported in the summary line only, without a message box.
    QVERIFY(f.env.messages().prompts().isEmpty());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(f.grade(i), QString("一般")); // a preview writes nothing
}

void TestFrmRegrade::apply_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("grades");
    const QString ask = "按所列调整 2 道试题的难易度?";
    QTest::newRow("applied") << "2" << int(AnswerYes)
                             << QStringList{ask, "已调整 2 道试题的难易度。"}
                             << QStringList{"容易", "困难", "一般", "一般"};
    QTest::newRow("not confirmed")
        << "2" << int(AnswerNo) << QStringList{ask} << QStringList{"一般", "一般", "一般", "一般"};
    // The refusal comes before the question, so the queued 是 is not used and no grade changes.
    QTest::newRow("ordinary user")
        << "3" << int(AnswerYes) << QStringList{"权限不足,无法完成此动作!"}
        << QStringList{"一般", "一般", "一般", "一般"};
}

void TestFrmRegrade::apply() {
    QFETCH(QString, level);
    QFETCH(int, answer);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, grades);
    RegradeFixture f(level);
    // Queued before the click, because click() returns only after the prompts have been answered.
    // The bands stay as the dialog opens with them, and they propose the same two changes as the
    // usual row above.
    f.env.messages().queueAnswer(answer);
    f.child<QPushButton>("cmdApply")->click();
    QCOMPARE(f.env.messages().prompts(), prompts);
    QStringList now;
    for (int i = 0; i < 4; ++i)
        now << f.grade(i);
    QCOMPARE(now, grades);
    // After applying, nothing is left to change.
    const bool applied = grades.first() == "容易";
    QCOMPARE(f.listed().isEmpty(), applied);
    QCOMPARE(f.child<QPushButton>("cmdApply")->isEnabled(), !applied);
}

QTEST_MAIN(TestFrmRegrade)
#include "tst_frmregrade.moc"
