// The same question typed twice: the normalised form of a question's text, and the look-up
// of another question of the table with the same normalised text.
#include "bank/bankstore.h"
#include "bank/stemnormal.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;

class TestSameStem : public QObject {
    Q_OBJECT
private slots:
    void normalizedStem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stem");
        QTest::newRow("blanks of every kind") << " 求\tx \u3000的\u00a0值\r\n\u200b\ufeff"
                                              << "求x的值";
        QTest::newRow("full-width punctuation") << "已知：ｘ＋１＝２，求（ｘ）？！；"
                                                << "已知:x+1=2,求(x)?!;";
        QTest::newRow("Chinese punctuation with a half-width twin") << "“甲”、‘乙’。【丙】《丁》"
                                                                    << "\"甲\",'乙'.[丙]<丁>";
        QTest::newRow("letter case kept") << "Ｘx"
                                          << "Xx";
        QTest::newRow("other characters kept") << "x²①…—"
                                               << "x²①…—";
        QTest::newRow("answer lines of any length and width") << "甲____乙______丙＿＿＿丁_＿ __戊"
                                                              << "甲__乙__丙__丁__戊";
        QTest::newRow("a lone underscore kept") << "x_1 = __"
                                                << "x_1=__";
        QTest::newRow("nothing but blanks") << " \u3000\n"
                                            << "";
    }
    void normalizedStem() {
        QFETCH(QString, text);
        QFETCH(QString, stem);
        QCOMPARE(juanzi::normalizedStem(text), stem);
    }

    // The least ID of another question with that normalised text; the question itself, other
    // tables and texts that only share the narrowing characters do not count.
    void questionWithSameStem() {
        test::TestEnvironment env;
        env.createDatabase();
        clsCurrentDb& db = CurrentDb();
        // More candidates holding every key character than one page reads, before the match.
        db.inWriteTransaction([&] {
            for (int i = 0; i < 2100; ++i)
                addQuestion(db, kShortAnswer, {{"题目", QString("求函数的值域是什么 %1").arg(i)}});
        });
        addQuestion(db, kChoice, {{"题目", "求函数 f(x) 的值域"}});
        const qint64 first = addQuestion(db, kShortAnswer, {{"题目", "求函数 f(x) 的值域"}});
        const qint64 second = addQuestion(db, kShortAnswer, {{"题目", "求函数ｆ（ｘ）的值域"}});
        addQuestion(db, kShortAnswer, {{"题目", QVariant()}});
        const QString typed = "求 函数 f (x) 的值域";
        QCOMPARE(juanzi::questionWithSameStem(db, kShortAnswer, typed, std::nullopt), first);
        QCOMPARE(juanzi::questionWithSameStem(db, kShortAnswer, typed, first), second);
        QCOMPARE(juanzi::questionWithSameStem(db, kChoice, typed, std::nullopt).has_value(), true);
        QVERIFY(!juanzi::questionWithSameStem(db, kFillIn, typed, std::nullopt));
        QVERIFY(
            !juanzi::questionWithSameStem(db, kShortAnswer, "求函数 f(x) 的定义域", std::nullopt));
        QVERIFY(!juanzi::questionWithSameStem(db, kShortAnswer, " ", std::nullopt));
        // A text of ASCII characters only is looked for among every row.
        const qint64 ascii = addQuestion(db, kShortAnswer, {{"题目", "1 + 1 = ?"}});
        QCOMPARE(juanzi::questionWithSameStem(db, kShortAnswer, "１＋１＝？", std::nullopt), ascii);
        // Lines to write in of other lengths and widths: the same question.
        const qint64 line = addQuestion(db, kFillIn, {{"题目", "0.5 的倒数是____。"}});
        QCOMPARE(
            juanzi::questionWithSameStem(db, kFillIn, "0.5 的倒数是＿＿＿＿＿＿。", std::nullopt),
            line);
    }
};

QTEST_MAIN(TestSameStem)
#include "tst_samestem.moc"
