/*
 * Writes a small exam to a database, reads it back with loadExamData and compares the outcome with
 * the input it came from. Each test sets up its own data, so none depends on rows left by another
 * or on the order in which they run. Most checks use the shared small exam; the test of paper
 * versions builds a roster of its own through ExamBank, since it needs students holding different
 * versions. From there the loaded input goes on into examStats, which shows that the letters are
 * already translated when they are counted.
 */
#include "../exam/examfixture.h"
#include "analysis/examdata.h"
#include "core/currentdb.h"
#include "statfixture.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// The exam read back from the bank is the input it was written from.
class TestExamData : public QObject {
    Q_OBJECT
private slots:
    void readsWhatWasWritten();
    void keepsTheClassesAsked();
    void countsOptionsInTheFirstVersionsLetters();
    void refusals_data();
    void refusals();
    void evaluationIsStored();
};

void TestExamData::readsWhatWasWritten() {
    TestEnvironment env;
    env.createDatabase();
    // The flag picks the weighted variant. The same value must go to smallExam() below, or the
    // scores written and the scores expected belong to different exams.
    addSmallExam(CurrentDb(), true);
    const Result<ExamData> data = loadExamData(CurrentDb(), QStringLiteral("期中考试"));
    QVERIFY2(data.ok(), qPrintable(data.message()));
    const StatInput want = smallExam(true);
    QCOMPARE(data->exam.paper, QStringLiteral("期中卷"));
    QCOMPARE(data->exam.form, QStringLiteral("闭卷"));
    QCOMPARE(data->input.passPercent, 60.0);
    // QCOMPARE leaves the test when it fails, so comparing the sizes first keeps the loop from
    // indexing past the end of a shorter list.
    QCOMPARE(data->input.items.size(), want.items.size());
    for (size_t i = 0; i < want.items.size(); ++i) {
        const StatItem& got = data->input.items[i];
        QCOMPARE(got.number, int(i) + 1);
        QCOMPARE(got.type, want.items[i].type);
        QCOMPARE(got.full, want.items[i].full);
        QCOMPARE(got.key, want.items[i].key);
        QCOMPARE(got.points, want.items[i].points);
        QCOMPARE(got.optionCount, want.items[i].optionCount);
    }
    QCOMPARE(data->input.students.size(), want.students.size());
    // Index 5 is S06. An absent student stays in the list and is only marked.
    QCOMPARE(data->input.students[5].absent, true);
    QCOMPARE(data->input.scores, want.scores);
    QCOMPARE(data->input.responses, want.responses);
}

void TestExamData::keepsTheClassesAsked() {
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    const Result<ExamData> data =
        loadExamData(CurrentDb(), QStringLiteral("期中考试"), {QStringLiteral("二班")});
    QVERIFY(data.ok());
    QStringList ids;
    for (const StatStudent& s : data->input.students)
        ids << s.id;
    QCOMPARE(ids, (QStringList{"S03", "S04", "S05"}));
    // Three students times four questions: the scores are cut down together with the student list.
    QCOMPARE(data->input.scores.size(), size_t(12));
    // Both indexes count from 0 and the first runs over the filtered list, so this is S05 on
    // question 2.
    QCOMPARE(data->input.score(2, 1), 1.0);
}

// Version B prints 选择题 1 and the 多选题 (number 3) in the order "BADC": its "B" is
// version A's "A". Counted as marked, every option of 选择题 1 would have been chosen once.
void TestExamData::countsOptionsInTheFirstVersionsLetters() {
    ExamBank bank;
    const Exam exam = bank.exam();
    const QVector<qint64> ids = bank.roster(exam, 4);
    const QStringList versions{"A", "B", "B", "A"};
    // Through "BADC" the two version B marks become B→A and D→C, giving A, A, C, C in version A's
    // letters: two each for A and C, and none for B or D.
    const QStringList first{"A", "B", "D", "C"};
    // Student 2 marks BD on version B, which is AC; student 3's lower-case "a" on version B is B;
    // student 4 leaves a blank. That makes A 2, B 1, C 2 and D 0.
    const QStringList multi{"AC", "BD", "a", ""};
    for (int s = 0; s < ids.size(); ++s) {
        QVERIFY(setVersion(bank.db, exam.id, ids[s], versions[s]).ok());
        QVERIFY(writeResults(bank.db, exam.id, ids[s],
                             {{1, first[s], 0, kByHand}, {3, multi[s], 0, kByHand}}, "admin")
                    .ok());
    }
    const Result<ExamData> data = loadExamData(bank.db, QStringLiteral("期中考试"));
    QVERIFY2(data.ok(), qPrintable(data.message()));
    QCOMPARE(data->input.items[0].key, QStringLiteral("A"));
    QCOMPARE(data->input.items[2].key, QStringLiteral("AC"));
    const ExamStats stats = examStats(data->input);
    const ItemStats& one = stats.whole.items[0];
    QCOMPARE(one.options, (std::array<int, kOptionColumns>{2, 0, 2, 0, 0, 0}));
    QCOMPARE(one.deadOptions, QStringLiteral("BD"));
    QVERIFY(one.flags & FlagDeadOption);
    const ItemStats& three = stats.whole.items[2];
    QCOMPARE(three.options, (std::array<int, kOptionColumns>{2, 1, 2, 0, 0, 0}));
    QCOMPARE(three.blank, 1);
    QCOMPARE(three.deadOptions, QStringLiteral("D"));
}

void TestExamData::refusals_data() {
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QStringList>("classes");
    // The whole text is compared, so a change of wording in the loader has to be made here too.
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown exam") << "期末考试" << QStringList()
                                  << "没有名为“期末考试”的考试。请先用“exam create”建立考试。";
    QTest::newRow("unknown class") << "期中考试" << QStringList{"三班"}
                                   << "考试“期中考试”的名单里没有班级“三班”。请检查班级名称。";
}

void TestExamData::refusals() {
    QFETCH(QString, exam);
    QFETCH(QStringList, classes);
    QFETCH(QString, message);
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    const Result<ExamData> data = loadExamData(CurrentDb(), exam, classes);
    QVERIFY(!data.ok());
    QCOMPARE(data.message(), message);
}

void TestExamData::evaluationIsStored() {
    TestEnvironment env;
    env.createDatabase();
    addSmallExam(CurrentDb());
    // The exam is loaded only for its id, which saveEvaluation takes; the comparison below loads
    // it again, so it sees what the database holds.
    const QVariant id = loadExamData(CurrentDb(), QStringLiteral("期中考试"))->exam.id;
    QVERIFY(saveEvaluation(CurrentDb(), id, QStringLiteral("第3题偏难。")).ok());
    QCOMPARE(loadExamData(CurrentDb(), QStringLiteral("期中考试"))->exam.evaluation,
             QStringLiteral("第3题偏难。"));
}

QTEST_MAIN(TestExamData)
#include "tst_examdata.moc"
