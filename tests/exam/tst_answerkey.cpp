/*
 * Checks how the answer key of an exam is read from the bank and used to score responses. The
 * ExamBank fixture supplies a paper in versions A and B, whose options are partly printed in
 * another order, and a paper without versions. AnswerKey::read() turns such a paper into numbered
 * items with one key per version; the other calls take an item with a version and a response and
 * give points, or letters as version A prints them. Each test function, and each row of a data
 * table, builds its own bank, so changes to one bank do not reach the next test.
 */
#include "exam/answerkey.h"
#include "examfixture.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestAnswerKey : public QObject {
    Q_OBJECT
private slots:
    void itemsInStandardOrder();
    void responsesScored_data();
    void responsesScored();
    void firstVersionLetters_data();
    void firstVersionLetters();
    void singlePaperAndGivenScores();
    void versionsThatDifferRefused();
};

// The fixture writes the calculation row first and mixes the other types, so the expected order
// shows that items are sorted by type and then numbered from 1.
void TestAnswerKey::itemsInStandardOrder() {
    ExamBank bank;
    const Result<AnswerKey> key = AnswerKey::read(bank.db, bank.exam());
    QVERIFY2(key, qPrintable(key.message()));
    QCOMPARE(key->versions(), (QStringList{"A", "B"}));
    // 3 + 3 + 4 + 2 + 5 + 10 points, counted for one version only.
    QCOMPARE(key->fullMarks(), 27.0);
    struct Expected {
        QString type;
        AnswerKind kind;
        int options;
        double score;
        QString a, b;
    };
    // The last two columns are the keys as each version prints them. Order "BADC" swaps A with B
    // and C with D, so key A becomes B and AC becomes BD; question 2 has no order stored and stays
    // C. The stored "√" of the true-false question is read as 对, and subjective items have no
    // options and no key.
    const QVector<Expected> expected{
        {kChoice, AnswerKind::Choice, 4, 3, "A", "B"},
        {kChoice, AnswerKind::Choice, 4, 3, "C", "C"},
        {kMultiChoice, AnswerKind::MultiChoice, 4, 4, "AC", "BD"},
        {kTrueFalse, AnswerKind::TrueFalse, 2, 2, "对", "对"},
        {kFillIn, AnswerKind::Subjective, 0, 5, "", ""},
        {kCalculation, AnswerKind::Subjective, 0, 10, "", ""},
    };
    // Compared before the loop, because a mismatch returns here and keeps at(i) within both lists.
    QCOMPARE(key->items().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const KeyItem& item = key->items().at(i);
        QCOMPARE(item.number, i + 1);
        QCOMPARE(item.type, expected.at(i).type);
        QCOMPARE(item.kind, expected.at(i).kind);
        QCOMPARE(item.options, expected.at(i).options);
        QCOMPARE(item.fullScore, expected.at(i).score);
        QCOMPARE(item.keys.value("A"), expected.at(i).a);
        QCOMPARE(item.keys.value("B"), expected.at(i).b);
    }
    // item() takes the question number, not the index: item(3) is items().at(2), and numbers
    // outside 1 to 6 give nothing.
    QCOMPARE(key->item(3)->type, kMultiChoice);
    QVERIFY(!key->item(0));
    QVERIFY(!key->item(7));
}

void TestAnswerKey::responsesScored_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("response");
    QTest::addColumn<double>("points"); // -1: no score from the key
    QTest::newRow("choice right") << 1 << "A"
                                  << "A" << 3.0;
    QTest::newRow("choice lower case") << 1 << "A"
                                       << "a" << 3.0;
    QTest::newRow("choice right in A, wrong in B") << 1 << "B"
                                                   << "A" << 0.0;
    QTest::newRow("choice B's own key") << 1 << "B"
                                        << "B" << 3.0;
    QTest::newRow("choice two letters") << 1 << "A"
                                        << "AB" << 0.0;
    // A blank is a wrong answer worth 0, unlike a subjective item, for which the key gives no
    // score at all.
    QTest::newRow("choice blank") << 1 << "A"
                                  << "" << 0.0;
    QTest::newRow("choice letter past options") << 1 << "A"
                                                << "E" << 0.0;
    QTest::newRow("unknown version: the first") << 1 << ""
                                                << "A" << 3.0;
    QTest::newRow("multi all") << 3 << "A"
                               << "CA" << 4.0;
    // The key is AC for 4 points and scoring goes by the number of right letters, so one of two
    // gives 4 × 1/2 = 2. A wrong letter takes everything, as the next row shows.
    QTest::newRow("multi part, by letters") << 3 << "A"
                                            << "A" << 2.0;
    QTest::newRow("multi a wrong letter") << 3 << "A"
                                          << "AB" << 0.0;
    QTest::newRow("multi B's key") << 3 << "B"
                                   << "BD" << 4.0;
    // Letters count as printed in the student's own version: B's key is BD, so AC has no right
    // letter there.
    QTest::newRow("multi A's key in B") << 3 << "B"
                                        << "AC" << 0.0;
    QTest::newRow("multi part in B") << 3 << "B"
                                     << "D" << 2.0;
    QTest::newRow("true") << 4 << "A"
                          << "对" << 2.0;
    QTest::newRow("true as T") << 4 << "B"
                               << "T" << 2.0;
    QTest::newRow("false as ×") << 4 << "A"
                                << "×" << 0.0;
    QTest::newRow("subjective") << 6 << "A"
                                << "" << -1.0;
}

void TestAnswerKey::responsesScored() {
    QFETCH(int, number);
    QFETCH(QString, version);
    QFETCH(QString, response);
    QFETCH(double, points);
    ExamBank bank;
    const AnswerKey key = valueOf(AnswerKey::read(bank.db, bank.exam()));
    const std::optional<double> scored = key.score(*key.item(number), version, response);
    // An empty result becomes -1, which no real score in the table equals, so "no score" and "0
    // points" stay apart.
    QCOMPARE(scored.value_or(-1), points);
}

// Version B prints 选择题 1 and the 多选题 (3) in the order "BADC".
void TestAnswerKey::firstVersionLetters_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("response");
    QTest::addColumn<QString>("letters");
    QTest::newRow("B's B is A's A") << 1 << "B"
                                    << "B"
                                    << "A";
    QTest::newRow("B's D is A's C") << 1 << "B"
                                    << "D"
                                    << "C";
    // Each letter is translated in place and in upper case: a becomes B and b becomes A. The
    // result keeps the order of the marks and is not sorted.
    QTest::newRow("two marks, any case") << 1 << "B"
                                         << "ab"
                                         << "BA";
    QTest::newRow("version A as marked") << 1 << "A"
                                         << "D"
                                         << "D";
    QTest::newRow("version unknown: A's") << 1 << ""
                                          << "B"
                                          << "B";
    // Question 2 has no option order stored for version B, so its letters pass through unchanged.
    QTest::newRow("same order in both") << 2 << "B"
                                        << "B"
                                        << "B";
    QTest::newRow("multi-choice key") << 3 << "B"
                                      << "BD"
                                      << "AC";
    QTest::newRow("true-false kept") << 4 << "B"
                                     << "对"
                                     << "对";
    // E has no place in the four-letter order and is kept as it is, not dropped.
    QTest::newRow("past the options kept") << 1 << "B"
                                           << "E"
                                           << "E";
}

void TestAnswerKey::firstVersionLetters() {
    QFETCH(int, number);
    QFETCH(QString, version);
    QFETCH(QString, response);
    QFETCH(QString, letters);
    ExamBank bank;
    const Result<AnswerKey> key = AnswerKey::read(bank.db, bank.exam());
    QVERIFY2(key, qPrintable(key.message()));
    QCOMPARE(key->firstVersionLetters(*key->item(number), version, response), letters);
}

void TestAnswerKey::singlePaperAndGivenScores() {
    ExamBank bank;
    const AnswerKey key = valueOf(AnswerKey::read(bank.db, bank.exam("单元", "单元测验")));
    // A paper without versions keeps its key under the empty version name, which is why the
    // lookups below pass "".
    QVERIFY(key.versions().isEmpty());
    QCOMPARE(key.items().size(), 1);
    const KeyItem& item = key.items().first();
    QCOMPARE(item.keys.value(""), QString("错"));
    QCOMPARE(key.normalised(item, " f "), QString("错"));
    QCOMPARE(key.score(item, "", "错").value_or(-1), 5.0);
    // The fixture stores no paper info for this paper, so the default scoring applies.
    QCOMPARE(key.multiChoiceScoring(), MultiChoiceScoring{});

    const AnswerKey exam = valueOf(AnswerKey::read(bank.db, bank.exam()));
    const KeyItem& calculation = *exam.item(6);
    QCOMPARE(AnswerKey::givenScore(calculation, 7.5).value_or(-1), 7.5);
    QCOMPARE(AnswerKey::givenScore(calculation, 10).value_or(-1), 10.0);
    QCOMPARE(AnswerKey::givenScore(calculation, 0).value_or(-1), 0.0);
    // Points given by hand must lie between 0 and the item's full score of 10, both ends included.
    // 7.3 lies within that range and is still refused, while 7.5 passes.
    QVERIFY(!AnswerKey::givenScore(calculation, 10.5));
    QVERIFY(!AnswerKey::givenScore(calculation, 7.3));
    QVERIFY(!AnswerKey::givenScore(calculation, -1));
}

void TestAnswerKey::versionsThatDifferRefused() {
    ExamBank bank;
    const Exam exam = bank.exam();
    // Done after the exam is created, so that read() is what meets the difference: the true-false
    // question is now worth 2 points in A and 6 in B. The message must name it by its number in
    // the sorted order, 4.
    bank.db.ExeSql(
        "UPDATE \"试卷\" SET \"题目分值\" = 6 WHERE \"试卷名称\" = ? AND \"题目类型\" = ?",
        {"期中B卷", kTrueFalse});
    const Result<AnswerKey> key = AnswerKey::read(bank.db, exam);
    QVERIFY(!key);
    QVERIFY2(key.message().contains("第4题"), qPrintable(key.message()));
}

QTEST_MAIN(TestAnswerKey)
#include "tst_answerkey.moc"
