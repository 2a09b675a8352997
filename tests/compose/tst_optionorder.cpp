/*
 * Checks that shuffling a question's options and translating its answer letters stay in step. An
 * order is a string of stored letters in printed sequence: its first letter names the option
 * printed as A. The table tests pin down orderedOptions and orderedAnswer separately, and the
 * exhaustive ones run printedChoice over every permutation and look the printed letters up in the
 * printed options. An order that does not fit is ignored, not applied in part. The last test draws
 * from randomOptionOrder until each permutation should have turned up.
 */
#include "compose/optionorder.h"

#include <QSet>
#include <QtTest>

using namespace juanzi;

namespace {

// Each text is the lower-case form of its stored letter, so a printed list can be read directly
// against the order.
const QStringList kStored{"a", "b", "c", "d"};

// Every order of `count` options.
QStringList allOrders(int count = 4) {
    // std::next_permutation reaches every order only when it starts from the sorted one, so these
    // letters must stay ascending. They also limit count to 6.
    QString order = QStringLiteral("ABCDEF").left(count);
    QStringList orders;
    // The body runs before the first step so that the sorted order is included; the loop ends when
    // the permutation wraps round to it. For 2 options this gives AB and BA.
    do
        orders << order;
    while (std::next_permutation(order.begin(), order.end()));
    return orders;
}

} // namespace

class TestOptionOrder : public QObject {
    Q_OBJECT

private slots:
    void options_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("stored order") << kStored << "ABCD" << kStored;
        QTest::newRow("CADB") << kStored << "CADB" << QStringList{"c", "a", "d", "b"};
        QTest::newRow("reversed") << kStored << "DCBA" << QStringList{"d", "c", "b", "a"};
        QTest::newRow("empty order") << kStored << "" << kStored;
        QTest::newRow("null order") << kStored << QString() << kStored;
        // The length is right, but applying it would print c twice and lose d, so the stored order
        // is kept.
        QTest::newRow("letter twice") << kStored << "ABCC" << kStored;
        QTest::newRow("too short") << kStored << "CAB" << kStored;
        QTest::newRow("too long") << kStored << "CADBE" << kStored;
        // Order letters must be capitals, although answers are accepted in lower case below.
        QTest::newRow("lower case") << kStored << "cadb" << kStored;
        QTest::newRow("three options")
            << QStringList{"a", "b", "c"} << "CADB" << QStringList{"a", "b", "c"};
        // Two, five and six options follow an order of their own length; E and F too.
        // Empty options after the last are not the question's and stay where they are.
        const QStringList two{"对", "错"}, five{"a", "b", "c", "d", "e"};
        const QStringList six{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("two") << two << "BA" << QStringList{"错", "对"};
        QTest::newRow("two, stored order") << two << "AB" << two;
        // The first two letters would be a valid order for two options; the length still has to
        // match, so nothing is moved.
        QTest::newRow("two, order of four") << two << "BADC" << two;
        QTest::newRow("five") << five << "EACBD" << QStringList{"e", "a", "c", "b", "d"};
        QTest::newRow("six") << six << "FEDCBA" << QStringList{"f", "e", "d", "c", "b", "a"};
        QTest::newRow("six, order of five") << six << "EACBD" << six;
        // The order is measured against the four filled options, not the six boxes.
        QTest::newRow("four of six boxes") << QStringList{"a", "b", "c", "d", "", ""} << "DCBA"
                                           << QStringList{"d", "c", "b", "a", "", ""};
        QTest::newRow("five, letter twice") << five << "EACBB" << five;
        QTest::newRow("seven letters") << five << "GEACBDF" << five;
    }
    void options() {
        QFETCH(QStringList, stored);
        QFETCH(QString, order);
        QFETCH(QStringList, printed);
        QCOMPARE(orderedOptions(stored, order), printed);
    }

    void answer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("printed");
        // "CADB": stored C prints as A, A as B, D as C, B as D.
        QTest::newRow("A") << "A"
                           << "CADB"
                           << "B";
        QTest::newRow("B") << "B"
                           << "CADB"
                           << "D";
        QTest::newRow("C") << "C"
                           << "CADB"
                           << "A";
        QTest::newRow("D") << "D"
                           << "CADB"
                           << "C";
        QTest::newRow("stored order") << "C"
                                      << "ABCD"
                                      << "C";
        QTest::newRow("null order") << "C" << QString() << "C";
        // The same rule as for options: an order with a repeated letter leaves the answer as
        // stored.
        QTest::newRow("invalid order") << "C"
                                       << "AACD"
                                       << "C";
        // A becomes B and C becomes A; the resulting BA is then sorted to AB.
        QTest::newRow("two letters, in printed order") << "AC"
                                                       << "CADB"
                                                       << "AB";
        // Only the letters are sorted; the separator keeps its place between them.
        QTest::newRow("two letters with 、") << "A、C"
                                             << "CADB"
                                             << "A、B";
        // B becomes D and D becomes C, so a pair stored in ascending order needs sorting too.
        QTest::newRow("two letters, already ascending") << "BD"
                                                        << "CADB"
                                                        << "CD";
        QTest::newRow("blanks kept") << " B "
                                     << "CADB"
                                     << " D ";
        QTest::newRow("lower case stays lower") << "c"
                                                << "CADB"
                                                << "a";
        QTest::newRow("full-width stays full-width") << "Ｃ"
                                                     << "CADB"
                                                     << "Ａ";
        QTest::newRow("full-width lower case") << "ｂ"
                                               << "CADB"
                                               << "ｄ";
        // A and D trade places under DCBA, and sorting brings back the same text.
        QTest::newRow("full-width, 、") << "Ａ、Ｄ"
                                        << "DCBA"
                                        << "Ａ、Ｄ";
        QTest::newRow("empty") << ""
                               << "CADB"
                               << "";
        // Begins with a valid letter, but one character that is not a choice leaves the whole
        // answer untouched.
        QTest::newRow("a word") << "Apple"
                                << "CADB"
                                << "Apple";
        QTest::newRow("letter E") << "E"
                                  << "CADB"
                                  << "E";
        QTest::newRow("a digit") << "B2"
                                 << "CADB"
                                 << "B2";
        QTest::newRow("Chinese") << "正确"
                                 << "CADB"
                                 << "正确";
        QTest::newRow("letter with explanation") << "B。因为栈后进先出"
                                                 << "CADB"
                                                 << "B。因为栈后进先出";
        // A 多选题's answer letters follow the order and stay in letter order.
        QTest::newRow("ABD under CADB") << "ABD"
                                        << "CADB"
                                        << "BCD";
        QTest::newRow("all four") << "ABCD"
                                  << "DCBA"
                                  << "ABCD";
        QTest::newRow("one letter") << "D"
                                    << "DCBA"
                                    << "A";
        // B stands fourth in EDCBA and E first, giving DA, sorted to AD.
        QTest::newRow("five options") << "BE"
                                      << "EDCBA"
                                      << "AD";
        // A, C and F stand second, fourth and first, giving BDA, sorted to ABD.
        QTest::newRow("six options") << "ACF"
                                     << "FABCDE"
                                     << "ABD";
        // F is not in the order, so A is not translated either; a half-translated answer would mix
        // two letterings.
        QTest::newRow("F beyond five options") << "AF"
                                               << "EDCBA"
                                               << "AF";
        QTest::newRow("three options") << "AB"
                                       << "CAB"
                                       << "BC";
    }
    void answer() {
        QFETCH(QString, answer);
        QFETCH(QString, order);
        QFETCH(QString, printed);
        QCOMPARE(orderedAnswer(answer, order), printed);
    }

    // Whatever the order, the printed answer letter names the option the stored answer
    // names.
    void answerFitsOptionsInEveryOrder() {
        for (const QString& order : allOrders())
            for (int stored = 0; stored < 4; ++stored) {
                const PrintedChoice printed =
                    printedChoice(kStored, QString(QChar(u'A' + stored)), order);
                // Turns the printed letter back into a position in the printed options, as a
                // reader of the paper would.
                const int letter = printed.answer.at(0).unicode() - u'A';
                QCOMPARE(printed.options.at(letter), kStored.at(stored));
            }
    }

    // An answer that is not a choice, or a question short of options, keeps the stored
    // order for both, so the answer never contradicts the options.
    void printedChoiceInStoredOrder_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("answer");
        QTest::newRow("explanation") << kStored << "B。因为栈后进先出";
        // The order has four letters for three options, so the options cannot follow it.
        // Translating the answer alone would turn B into D, which names none of them.
        QTest::newRow("three options") << QStringList{"a", "b", "c"} << "B";
    }
    void printedChoiceInStoredOrder() {
        QFETCH(QStringList, stored);
        QFETCH(QString, answer);
        const PrintedChoice printed = printedChoice(stored, answer, "CADB");
        QCOMPARE(printed.options, stored);
        QCOMPARE(printed.answer, answer);
    }

    // Whatever the order of two to six options, the printed letters of a 多选题 name the
    // options its stored letters name.
    void multiChoiceFitsOptionsInEveryOrder() {
        const QStringList texts{"a", "b", "c", "d", "e", "f"};
        for (int count = 2; count <= 6; ++count) {
            const QStringList stored = texts.mid(0, count);
            // Gives A for two options, AC for three or four and ACE for five or six, so each
            // letter names an existing option.
            const QString answer = QStringLiteral("ACE").left(count >= 5 ? 3 : count >= 3 ? 2 : 1);
            for (const QString& order : allOrders(count)) {
                const PrintedChoice printed = printedChoice(stored, answer, order);
                QStringList named;
                for (const QChar letter : printed.answer)
                    named << printed.options.at(letter.unicode() - u'A');
                // The printed letters name the options in shuffled sequence, while expected is
                // already ascending. With three options under CAB, the answer AC prints as AB,
                // which names c and a; sorted, that matches a and c.
                named.sort();
                QStringList expected;
                for (const QChar letter : answer)
                    expected << stored.at(letter.unicode() - u'A');
                QCOMPARE(named, expected);
                // The sort above would hide letters printed out of sequence, so their order is
                // checked separately.
                QVERIFY2(std::is_sorted(printed.answer.begin(), printed.answer.end()),
                         qPrintable(printed.answer));
            }
        }
    }

    void randomOrders_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("orders");
        // The second number is the factorial of the first: how many orders exist.
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("three") << 3 << 6;
        QTest::newRow("four") << 4 << 24;
        QTest::newRow("five") << 5 << 120;
        QTest::newRow("six") << 6 << 720;
    }
    void randomOrders() {
        QFETCH(int, count);
        QFETCH(int, orders);
        const QStringList all = allOrders(count);
        QSet<QString> seen;
        // The number of draws grows with the number of orders, 100 for each, so that six options
        // are covered as well as two.
        for (int i = 0; i < orders * 100; ++i) {
            const QString order = randomOptionOrder(count);
            // Every draw has to be a true permutation. This also keeps seen from exceeding orders,
            // so equal sizes at the end mean that each one occurred.
            QVERIFY2(all.contains(order), qPrintable(order));
            seen << order;
        }
        QCOMPARE(seen.size(), orders); // each missing with odds below 1e-40
    }
};

QTEST_GUILESS_MAIN(TestOptionOrder)
#include "tst_optionorder.moc"
