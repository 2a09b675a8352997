/*
 * Checks how answers typed in many ways are brought to one stored form: true/false marks and
 * words, and the letters of a multiple choice. Input that cannot be read gives an empty text. Qt
 * Test runs each function once for every row set up by the function of the same name ending in
 * _data.
 */
#include "core/answerforms.h"

#include <QtTest>

using namespace juanzi;

class TestAnswerForms : public QObject {
    Q_OBJECT

private slots:
    void trueFalse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QString t = kTrue;
        const QString f = kFalse;
        for (const char* right : {"对", "√", "✓", "✔", "T", "t", "true", "TRUE", "True", "正确",
                                  "ｔｒｕｅ", "Ｔ", " 对 ", "\t√\n"})
            QTest::newRow(right) << QString::fromUtf8(right) << t;
        for (const char* wrong :
             {"错", "×", "✗", "✘", "F", "f", "false", "FALSE", "错误", "ＦＡＬＳＥ", "　错　"})
            QTest::newRow(wrong) << QString::fromUtf8(wrong) << f;
        // The whole text has to match, so "对错" and "TF", which hold both answers, give nothing,
        // and neither does a lone X.
        for (const char* other : {"", " ", "对错", "X", "x", "Y", "N", "是", "TF", "truefalse"})
            QTest::newRow(qPrintable(QStringLiteral("not: ") + QString::fromUtf8(other)))
                << QString::fromUtf8(other) << QString();
    }
    void trueFalse() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(trueFalseAnswer(text), stored);
    }

    void multiChoice_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in order") << "ABD" << 4 << "ABD";
        QTest::newRow("out of order, lower case") << "dba" << 4 << "ABD";
        QTest::newRow("separated") << "A、B，D, C" << 4 << "ABCD";
        QTest::newRow("full width") << "ＡＣ" << 4 << "AC";
        QTest::newRow("one letter") << "B" << 4 << "B";
        QTest::newRow("twice") << "AAB" << 4 << "AB";
        QTest::newRow("six options") << "FEA" << 6 << "AEF";
        // With four options E does not exist, and the whole answer is refused, not cut down to
        // "A".
        QTest::newRow("past the options") << "AE" << 4 << "";
        QTest::newRow("not a letter") << "A1" << 4 << "";
        QTest::newRow("empty") << "" << 4 << "";
        QTest::newRow("separators only") << " 、" << 4 << "";
    }
    void multiChoice() {
        QFETCH(QString, text);
        QFETCH(int, options);
        QFETCH(QString, stored);
        QCOMPARE(multiChoiceAnswer(text, options), stored);
    }

    void countsOptionsUpToTheLastFilled() {
        // The fourth text is the last one filled, so the gap at the third is counted and the
        // result is 4; the closing " " does not count as filled.
        QCOMPARE(optionCount({"a", "b", "", "d", "", " "}), 4);
        QCOMPARE(optionCount({"a", "b"}), 2);
        QCOMPARE(optionCount({"", ""}), 0);
    }
};

QTEST_GUILESS_MAIN(TestAnswerForms)
#include "tst_answerforms.moc"
