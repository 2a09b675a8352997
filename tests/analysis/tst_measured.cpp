#include "analysis/examdata.h"
#include "analysis/measured.h"
#include "compose/blueprint.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "statfixture.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// Measured difficulty kept per question: weighted over exams, replaced when an exam is
// analysed again, used for a paper's expected mean and to re-grade 难易度.
class TestMeasured : public QObject {
    Q_OBJECT
private slots:
    void weightedOverExams();
    void expectedMeanOfAPaper();
    void regradeByBands_data();
    void regradeByBands();
    void composeAimsAtAnExpectedMean();
};

namespace {

// The small exam recorded; returns its data.
ExamData recordSmallExam() {
    Result<ExamData> data = loadExamData(CurrentDb(), QStringLiteral("期中考试"));
    if (!data)
        qFatal("%s", qPrintable(data.message()));
    const Status kept = recordMeasured(CurrentDb(), *data, examStats(data->input).whole);
    if (!kept)
        qFatal("%s", qPrintable(kept.message()));
    return *data;
}

// Another exam of 15 students that measured the first question at P 0.6, D 0.4.
void recordAnotherExam(const ExamData& small) {
    ExamData other = small;
    other.exam.id = 4242;
    GroupStats whole;
    whole.totals.present = 15;
    whole.items.resize(small.input.items.size());
    for (ItemStats& item : whole.items) {
        item.p = 0.6;
        item.d = 0.4;
    }
    QVERIFY(recordMeasured(CurrentDb(), other, whole).ok());
}

} // namespace

void TestMeasured::weightedOverExams() {
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    const ExamData data = recordSmallExam();
    recordSmallExam(); // again: replaces, never adds
    const QVariant first = data.questionIds[0];
    std::optional<Measured> m = measuredOf(CurrentDb(), kChoice, first);
    QVERIFY(m);
    QCOMPARE(m->students, 5);
    QCOMPARE(m->p, 0.2);
    QCOMPARE(m->d, 1.0);
    QVERIFY(!m->reversed);

    recordAnotherExam(data);
    m = measuredOf(CurrentDb(), kChoice, first);
    QCOMPARE(m->students, 20);
    QVERIFY(qAbs(m->p - (5 * 0.2 + 15 * 0.6) / 20) < 1e-9);
    QVERIFY(qAbs(m->d - (5 * 1.0 + 15 * 0.4) / 20) < 1e-9);
    QCOMPARE(measuredText(m), QStringLiteral("实测难度 0.50，区分度 0.55（20 人）"));
    QVERIFY(!measuredOf(CurrentDb(), kChoice, 999999));
    QCOMPARE(measuredText(std::nullopt), QString());
}

void TestMeasured::expectedMeanOfAPaper() {
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    // Before any analysis: every question 一般, at 0.6 of its score.
    ExpectedMean e = expectedMean(CurrentDb(), QStringLiteral("期中卷"));
    QCOMPARE(e.questions, 4);
    QCOMPARE(e.measured, 0);
    QVERIFY(qAbs(e.mean - 2.4) < 1e-9);
    recordSmallExam();
    e = expectedMean(CurrentDb(), QStringLiteral("期中卷"));
    QCOMPARE(e.measured, 4);
    QVERIFY(qAbs(e.mean - 2.0) < 1e-9); // the measured P's: 0.2 + 0.8 + 0.2 + 0.8
}

void TestMeasured::regradeByBands_data() {
    QTest::addColumn<double>("easy");
    QTest::addColumn<double>("hard");
    QTest::addColumn<int>("minStudents");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("first");  // 难易度 of question 1 (P 0.2) afterwards
    QTest::addColumn<QString>("second"); // of question 2 (P 0.8)
    QTest::newRow("usual bands") << 0.7 << 0.4 << 5 << false << 4 << "困难"
                                 << "容易";
    QTest::newRow("dry run") << 0.7 << 0.4 << 5 << true << 4 << "一般"
                             << "一般";
    QTest::newRow("too few students") << 0.7 << 0.4 << 30 << false << 0 << "一般"
                                      << "一般";
    QTest::newRow("wide middle") << 0.9 << 0.1 << 1 << false << 0 << "一般"
                                 << "一般";
}

void TestMeasured::regradeByBands() {
    QFETCH(double, easy);
    QFETCH(double, hard);
    QFETCH(int, minStudents);
    QFETCH(bool, dryRun);
    QFETCH(int, changed);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    const ExamData data = recordSmallExam();
    const Result<Regrade> done = regradeDifficulty(CurrentDb(), {easy, hard, minStudents}, dryRun);
    QVERIFY2(done.ok(), qPrintable(done.message()));
    QCOMPARE(done->changed, changed);
    const auto grade = [&](size_t i) {
        return CurrentDb().LookupFirstValue(
            QStringLiteral("SELECT \"难易度\" FROM \"选择题\" WHERE \"ID\" = ?"),
            {data.questionIds[i]});
    };
    QCOMPARE(grade(0), first);
    QCOMPARE(grade(1), second);
    QVERIFY(!regradeDifficulty(CurrentDb(), {0.3, 0.5, 1}, false).ok());
}

// Four questions measured easy and four hard: aiming at the mean of two easy ones, the
// paper holds two easy ones (a single draw does so about one time in five, 50 draws
// miss it about once in 100,000 runs).
void TestMeasured::composeAimsAtAnExpectedMean() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    QVector<qint64> easy;
    for (int i = 0; i < 8; ++i) {
        const QVariant id = db.insertRow(kChoice, {"题目", "课程", "难易度", "A", "B", "答案"},
                                         {QString("题%1").arg(i), "数学", "一般", "甲", "乙", "A"});
        db.insertRow("题目统计", {"题型", "题目", "考试", "人数", "难度", "区分度", "反向"},
                     {kChoice, id, 1, 40, i < 4 ? 0.9 : 0.1, 0.3, 0});
        if (i < 4)
            easy << id.toLongLong();
    }
    BlueprintRequest request;
    request.name = "目标卷";
    request.course = "数学";
    request.types[kChoice] = TypeBlueprint{2, 5, {}};
    request.targetMean = 9.0;
    request.expectedShare = measuredShares(db);
    const Result<ComposedPapers> composed = composeBlueprintPapers(db, request);
    QVERIFY2(composed.ok(), qPrintable(composed.message()));
    const ExpectedMean e = expectedMean(db, "目标卷");
    QCOMPARE(e.measured, 2);
    QVERIFY2(qAbs(e.mean - 9.0) < 1e-9, qPrintable(QString::number(e.mean)));
}

QTEST_MAIN(TestMeasured)
#include "tst_measured.moc"
