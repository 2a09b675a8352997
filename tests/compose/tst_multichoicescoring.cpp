/*
 * Checks how many points a multiple-choice answer earns under the three scoring kinds, and that a
 * rule survives being turned into text and read back. points() scores each row against a question
 * worth 6, so the expected values are shares of 6. Rules reach the tests through the data
 * functions, and no state passes from one test to the next.
 */
#include "compose/multichoicescoring.h"

#include <QtTest>

using namespace juanzi;

using Kind = MultiChoiceScoring::Kind;
// Lets a rule travel in the test data columns; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(MultiChoiceScoring)

class TestMultiChoiceScoring : public QObject {
    Q_OBJECT

private slots:
    void points_data() {
        QTest::addColumn<MultiChoiceScoring>("rule");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<double>("points");
        // The default rule pays for the complete answer alone, as the "all: part" row shows.
        const MultiChoiceScoring all;
        const MultiChoiceScoring fixed{Kind::FixedPartial, 2};
        const MultiChoiceScoring perLetter{Kind::PerLetter, 0};
        for (const auto& [name, rule] : {std::pair{"all", all}, std::pair{"fixed", fixed},
                                         std::pair{"per letter", perLetter}}) {
            const QByteArray n(name);
            QTest::newRow(n + ": full") << rule << "ABD"
                                        << "ABD" << 6.0;
            QTest::newRow(n + ": full, any order") << rule << "ABD"
                                                   << "DBA" << 6.0;
            QTest::newRow(n + ": a wrong letter") << rule << "ABD"
                                                  << "ABC" << 0.0;
            QTest::newRow(n + ": all and a wrong one") << rule << "ABD"
                                                       << "ABCD" << 0.0;
            QTest::newRow(n + ": empty") << rule << "ABD"
                                         << "" << 0.0;
        }
        QTest::newRow("all: part") << all << "ABD"
                                   << "AB" << 0.0;
        QTest::newRow("fixed: part") << fixed << "ABD"
                                     << "A" << 2.0;
        // Repeating a right letter is neither refused nor paid twice.
        QTest::newRow("fixed: part, letter twice") << fixed << "ABD"
                                                   << "AA" << 2.0;
        // The fixed award of 9 is capped at the question's 6.
        QTest::newRow("fixed: more than the score")
            << MultiChoiceScoring{Kind::FixedPartial, 9} << "AB"
            << "A" << 6.0;
        // 6 points over 3 right letters make 2 each, so A and D earn 4.
        QTest::newRow("per letter: 2 of 3") << perLetter << "ABD"
                                            << "AD" << 4.0;
        QTest::newRow("per letter: 1 of 3, to a half point") << perLetter << "ABD"
                                                             << "B" << 2.0;
        // 6 × 1/4 = 1.5: a half point is kept, not rounded to a whole one.
        QTest::newRow("per letter: 1 of 4") << perLetter << "ABCD"
                                            << "C" << 1.5;
        QTest::newRow("per letter: 3 of 4") << perLetter << "ABCD"
                                            << "ABC" << 4.5;
    }
    void points() {
        QFETCH(MultiChoiceScoring, rule);
        QFETCH(QString, right);
        QFETCH(QString, chosen);
        QFETCH(double, points);
        QCOMPARE(multiChoicePoints(rule, 6, right, chosen), points);
    }

    void storedFormReadsBack_data() {
        QTest::addColumn<MultiChoiceScoring>("rule");
        QTest::newRow("all") << MultiChoiceScoring{};
        QTest::newRow("fixed whole") << MultiChoiceScoring{Kind::FixedPartial, 2};
        QTest::newRow("fixed half") << MultiChoiceScoring{Kind::FixedPartial, 2.5};
        QTest::newRow("per letter") << MultiChoiceScoring{Kind::PerLetter, 0};
    }
    void storedFormReadsBack() {
        QFETCH(MultiChoiceScoring, rule);
        QCOMPARE(MultiChoiceScoring::fromStored(rule.stored()), rule);
        QVERIFY(!rule.description().isEmpty());
    }

    void unknownStoredFormIsAllOrNothing() {
        for (const QString& text : {QString(), QStringLiteral("部分:"), QStringLiteral("部分:-1"),
                                    QStringLiteral("部分:inf"), QStringLiteral("别的")})
            QCOMPARE(MultiChoiceScoring::fromStored(text), MultiChoiceScoring{});
    }
};

QTEST_GUILESS_MAIN(TestMultiChoiceScoring)
#include "tst_multichoicescoring.moc"
