/*
 * Feeds examStats with inputs held in memory and checks the figures it returns, from totals and
 * items to sections, knowledge points, classes and ranks. No database is involved: the small exam,
 * in its 0/1 or weighted form, comes from the shared fixture, and two tests build their own input
 * where exact bounds or a reversed question are needed. Scores lie in one flat list, student by
 * student, with one value per question. Counts are compared exactly, while computed figures go
 * through near(), which also handles results that are undefined.
 */
#include "analysis/examstats.h"
#include "statfixture.h"

#include <QtTest>
#include <cmath>

using namespace juanzi;

// The expected figures were computed apart from this code, from the definitions, for the
// fixture of statfixture.h.
class TestExamStats : public QObject {
    Q_OBJECT
private slots:
    void totalsOfTheWholeExam();
    void itemsUseTheOrderedGroups_data();
    void itemsUseTheOrderedGroups();
    void optionsAndFlags();
    void reliability_data();
    void reliability();
    void sectionsAndKnowledgePoints();
    void classesAndRanks();
    void gradesAndBandsAtTheirBounds();
    void reversedItemIsFlagged();
};

namespace {

// A failed QVERIFY2 leaves only this helper: the failure is recorded, but the calling test runs on
// to its next line. An expected NaN needs its own branch because NaN compares unequal to
// everything, itself included.
void near(double actual, double expected, const char* what) {
    if (std::isnan(expected)) {
        QVERIFY2(std::isnan(actual), what);
        return;
    }
    // The expected figures are rounded to six decimals, so they are off by at most 5e-7, well
    // inside this tolerance. A NaN where a number is expected fails too, since the comparison is
    // then false.
    QVERIFY2(std::abs(actual - expected) < 5e-6,
             qPrintable(QStringLiteral("%1: %2, expected %3").arg(what).arg(actual).arg(expected)));
}

} // namespace

void TestExamStats::totalsOfTheWholeExam() {
    const TotalStats t = examStats(smallExam()).whole.totals;
    QCOMPARE(t.present, 5);
    QCOMPARE(t.absent, 1);
    near(t.full, 4, "full");
    near(t.mean, 2.0, "mean");
    // The deviation divides by n, not n - 1: the totals 3, 1, 2, 3, 1 have squared deviations
    // adding up to 4, and √(4/5) = 0.894427.
    near(t.sd, 0.894427, "sd");
    near(t.median, 2, "median");
    near(t.max, 3, "max");
    near(t.min, 1, "min");
    QCOMPARE(t.fullCount, 0);
    QCOMPARE(t.zeroCount, 0);
    // 3/4 = 75 % twice passes; nobody reaches 85 %.
    near(t.passRate, 0.4, "pass");
    near(t.excellentRate, 0, "excellent");
    // Best grade first: the two totals at 75 % fall in the second grade, the others, at 50 % and
    // 25 %, in the last.
    QCOMPARE(t.grades, (std::array<int, 5>{0, 2, 0, 0, 3}));
    // Bands are ten points of percentage wide: 25 % twice in band 2, 50 % in band 5, 75 % twice in
    // band 7.
    QCOMPARE(t.bands, (std::array<int, 10>{0, 0, 2, 0, 0, 1, 0, 2, 0, 0}));
}

void TestExamStats::itemsUseTheOrderedGroups_data() {
    QTest::addColumn<bool>("weighted");
    QTest::addColumn<int>("item");
    // Values streamed into a row must have exactly the type of the column, so whole numbers are
    // written 1.0 or 0.0; a plain 1 would be an int and stop the test.
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("r");
    // Upper group S01 (before S04 at 3 points by 考号), lower group S05 (after S02 at 1).
    QTest::newRow("0/1, question 1") << false << 0 << 0.2 << 0.2 << 1.0 << 0.133631;
    QTest::newRow("0/1, question 2") << false << 1 << 0.8 << 0.8 << 0.0 << 0.133631;
    QTest::newRow("0/1, question 3") << false << 2 << 0.2 << 0.2 << 0.0 << 0.133631;
    QTest::newRow("0/1, question 4") << false << 3 << 0.8 << 0.8 << 1.0 << 0.133631;
    QTest::newRow("weighted, question 1") << true << 0 << 0.2 << 0.2 << 1.0 << 0.584685;
    QTest::newRow("weighted, question 2") << true << 1 << 0.8 << 0.8 << 0.0 << 0.0;
    QTest::newRow("weighted, question 3") << true << 2 << 0.2 << 0.2 << 0.0 << 0.258093;
    // P is the mean over the full mark, 2.1 / 4 = 0.525; only for questions worth one point are
    // the two equal.
    QTest::newRow("weighted, question 4") << true << 3 << 2.1 << 0.525 << 1.0 << 0.449089;
}

void TestExamStats::itemsUseTheOrderedGroups() {
    QFETCH(bool, weighted);
    QFETCH(int, item);
    const ItemStats st = examStats(smallExam(weighted)).whole.items.at(size_t(item));
    QFETCH(double, mean);
    QFETCH(double, p);
    QFETCH(double, d);
    QFETCH(double, r);
    near(st.mean, mean, "mean");
    near(st.p, p, "P");
    near(st.d, d, "D");
    near(st.r, r, "r");
}

void TestExamStats::optionsAndFlags() {
    const GroupStats g = examStats(smallExam()).whole;
    // Question 1: A once, C twice ("c" counts), AB is 多涂, one left blank.
    QCOMPARE(g.items[0].options, (std::array<int, 6>{1, 0, 2, 0, 0, 0}));
    // One A, two C, one multiple mark and one blank make up the five students present; the absent
    // one is not counted anywhere.
    QCOMPARE(g.items[0].multi, 1);
    QCOMPARE(g.items[0].blank, 1);
    QCOMPARE(g.items[0].deadOptions, QStringLiteral("BD"));
    // P = 0.2 makes the question hard, but D = 1.0 keeps FlagLowD away. Comparing the whole flag
    // word also catches a flag too many.
    QCOMPARE(g.items[0].flags, unsigned(FlagHard | FlagDeadOption));
    QCOMPARE(g.items[1].deadOptions, QStringLiteral("ACD"));
    QCOMPARE(g.items[1].flags, unsigned(FlagLowD | FlagDeadOption));
    // 判断题: 对 under A, 错 and × under B.
    QCOMPARE(g.items[2].options, (std::array<int, 6>{1, 4, 0, 0, 0, 0}));
    QCOMPARE(g.items[2].flags, unsigned(FlagHard | FlagLowD));
    QCOMPARE(g.items[3].flags, 0u);
    // Question 4 has no options to choose from, so its columns stay at zero and no option is
    // reported as dead.
    QCOMPARE(g.items[3].options, (std::array<int, 6>{}));
    QCOMPARE(flagText(g.items[0]), QStringLiteral("偏难；干扰项BD无人选"));
}

void TestExamStats::reliability_data() {
    QTest::addColumn<bool>("weighted");
    QTest::addColumn<bool>("kr20");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("splitHalf");
    QTest::addColumn<double>("sem");
    // Each of the four questions has p·q = 0.2 × 0.8 = 0.16, together 0.64, against a variance of
    // 0.8: 4/3 × (1 − 0.64/0.8) = 0.266667. The SEM follows as 0.894427 × √(1 − 0.266667) =
    // 0.765942.
    QTest::newRow("0/1: KR-20") << false << true << 0.266667 << 0.8 << 0.765942;
    QTest::newRow("weighted: α") << true << false << 0.389513 << 0.955428 << 1.474223;
}

void TestExamStats::reliability() {
    QFETCH(bool, weighted);
    QFETCH(bool, kr20);
    QFETCH(double, alpha);
    QFETCH(double, splitHalf);
    QFETCH(double, sem);
    const TotalStats t = examStats(smallExam(weighted)).whole.totals;
    QCOMPARE(t.kr20, kr20);
    near(t.alpha, alpha, "alpha");
    near(t.splitHalf, splitHalf, "split half");
    near(t.sem, sem, "SEM");
}

void TestExamStats::sectionsAndKnowledgePoints() {
    const GroupStats g = examStats(smallExam(true)).whole;
    QCOMPARE(g.sections.size(), size_t(3));
    QCOMPARE(g.sections[0].name, QStringLiteral("选择题"));
    near(g.sections[0].full, 2, "section full");
    near(g.sections[0].mean, 1.0, "section mean");
    near(g.sections[0].p, 0.5, "section P");
    // Question 1 separates the two groups by a full point and question 2 not at all: 1 of the
    // section's 2 points.
    near(g.sections[0].d, 0.5, "section D");
    QCOMPARE(g.sections[2].name, QStringLiteral("简答题"));
    near(g.sections[2].p, 0.525, "section P");
    near(g.sections[2].d, 1.0, "section D");

    QCOMPARE(g.points.size(), size_t(3));
    QCOMPARE(g.points[1].point, QStringLiteral("导数"));
    QCOMPARE(g.points[1].count, 2);
    near(g.points[1].full, 5, "point full");
    // The rate is weighted by points, not averaged over questions: means of 0.2 of 1 and 2.1 of 4
    // give 2.3 / 5 = 0.46.
    near(g.points[1].rate, 0.46, "point rate");
    near(g.points[0].rate, 0.5, "point rate");
}

void TestExamStats::classesAndRanks() {
    const ExamStats stats = examStats(smallExam());
    QCOMPARE(stats.classes.size(), size_t(2));
    const GroupStats& two = stats.classes[1]; // 一班 (U+4E00) sorts before 二班
    QCOMPARE(two.className, QStringLiteral("二班"));
    QCOMPARE(two.totals.present, 3);
    QCOMPARE(two.totals.absent, 0);
    near(two.totals.sd, 0.816497, "sd");
    near(two.totals.alpha, 0.444444, "alpha");
    // Upper and lower groups are formed anew inside each class. Over the whole exam the same
    // question has D = 0, because S01 and S05 are compared there; here S04 leads the class.
    near(two.items[2].d, 1.0, "D within the class");
    const GroupStats& one = stats.classes[0];
    QCOMPARE(one.totals.present, 2);
    QCOMPARE(one.totals.absent, 1);
    near(one.totals.mean, 2.0, "mean");
    // All scores are 0, so the item has no variance and the correlation is undefined.
    near(one.items[2].r, std::nan(""), "r of an item nobody scored");

    QList<int> ranks;
    for (const StudentResult& s : stats.students)
        ranks << s.rank;
    // In the order S01 to S06. Equal totals share a rank and the following ranks are skipped, so
    // two firsts are followed by rank 3; the absent S06 gets 0.
    QCOMPARE(ranks, (QList<int>{1, 4, 3, 1, 4, 0}));
}

void TestExamStats::gradesAndBandsAtTheirBounds() {
    StatInput in;
    StatItem item;
    item.number = 1;
    // With a single question worth 100, a student's score is also the percentage, so the list
    // below can sit right on the bounds.
    item.full = 100;
    in.items = {item};
    const double scores[] = {0, 59.5, 60, 69.9, 70, 75, 85, 89.9, 90, 100};
    for (const double s : scores) {
        in.students.push_back({QString::number(s), {}, {}});
        in.scores.push_back(s);
    }
    const TotalStats t = examStats(in).whole.totals;
    // A lower bound belongs to its band: 59.5 is in band 5 and 60 in band 6. A full 100 joins 90
    // in the last band instead of opening an eleventh.
    QCOMPARE(t.bands, (std::array<int, 10>{1, 0, 0, 0, 0, 1, 2, 2, 2, 2}));
    // From the best grade down: 85 and above has four, then 75, then 70, then 60 and 69.9, and
    // last 0 and 59.5.
    QCOMPARE(t.grades, (std::array<int, 5>{4, 1, 1, 2, 2}));
    near(t.passRate, 0.8, "pass");
    near(t.excellentRate, 0.4, "excellent");
    // With ten students the median is the mean of the middle two, (70 + 75) / 2.
    near(t.median, 72.5, "median");
    QCOMPARE(t.fullCount, 1);
    QCOMPARE(t.zeroCount, 1);
    // Alpha has the factor k / (k − 1), which does not exist for k = 1.
    near(t.alpha, std::nan(""), "alpha of one item");
}

void TestExamStats::reversedItemIsFlagged() {
    // Question 2 is right exactly where the others are wrong: a wrong key.
    StatInput in;
    for (int n = 1; n <= 3; ++n) {
        StatItem item;
        item.number = n;
        item.full = 1;
        in.items.push_back(item);
    }
    for (const char* id : {"1", "2", "3", "4"})
        in.students.push_back({QString::fromLatin1(id), {}, {}});
    // Three values per student: two students score 1, 0, 1 and two score 0, 1, 0. The totals are
    // 2, 2, 1, 1, so question 2 goes to the weaker pair.
    in.scores = {1, 0, 1, 1, 0, 1, 0, 1, 0, 0, 1, 0};
    const ItemStats st = examStats(in).whole.items[1];
    QVERIFY(st.d < 0);
    QVERIFY(st.r < 0);
    QVERIFY(st.flags & FlagReversed);
    // Question 1 rises with the total, so the flag must mark the one question and not its
    // neighbours.
    QVERIFY(!(examStats(in).whole.items[0].flags & FlagReversed));
}

// No widget is used, so the test runs on a plain QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestExamStats)
#include "tst_examstats.moc"
