// What saving a question refuses, and the answers it puts in their stored form.
#include "bank/questioncheck.h"
#include "core/questiontypes.h"

#include <QtTest>

using namespace juanzi;

// One table drives most of this class: a row gives the question's type, options and answer, then
// what checkQuestion should leave in the values or say. The check both returns a message and
// rewrites 答案 in the hash it is given, so the tests look at the two results separately.
class TestQuestionCheck : public QObject {
    Q_OBJECT
private slots:
    void refusesOrStores_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("options"); // A, B, …
        QTest::addColumn<QString>("answer");
        // An empty refusal picks the saving branch, so a row with both of the last columns empty
        // means an empty answer that is accepted. In a refused row this column is not compared.
        QTest::addColumn<QString>("stored");  // the answer saved; empty when refused
        QTest::addColumn<QString>("refusal"); // a part of the refusal; empty when saved
        const QStringList four{"甲", "乙", "丙", "丁"};
        const QStringList six = four + QStringList{"戊", "己"};
        // A four-option 选择题 as it always was: its answer is kept as typed.
        QTest::newRow("选择题 four options") << kChoice << four << "D"
                                             << "D"
                                             << "";
        QTest::newRow("选择题 lower case kept") << kChoice << four << "b"
                                                << "b"
                                                << "";
        QTest::newRow("选择题 answer not a letter") << kChoice << four << "见解析"
                                                    << "见解析"
                                                    << "";
        QTest::newRow("选择题 no answer") << kChoice << four << ""
                                          << ""
                                          << "";
        QTest::newRow("选择题 nothing yet") << kChoice << QStringList{} << ""
                                            << ""
                                            << "";
        QTest::newRow("选择题 six options") << kChoice << six << "F"
                                            << "F"
                                            << "";
        // B has index 1 and the options end at index 1, so this is the last letter that still
        // fits.
        QTest::newRow("选择题 two options") << kChoice << QStringList{"对", "错"} << "B"
                                            << "B"
                                            << "";
        QTest::newRow("选择题 past the options") << kChoice << four << "E"
                                                 << ""
                                                 << "答案 E 超出了已填写的选项(A–D)";
        // The letter is folded to C for the comparison and the message, although an accepted
        // answer such as "b" above is stored unfolded.
        QTest::newRow("选择题 full-width letter past them")
            << kChoice << QStringList{"甲", "乙"} << "ｃ"
            << ""
            << "答案 C 超出了已填写的选项(A–B)";
        QTest::newRow("选择题 answer without options") << kChoice << QStringList{} << "A"
                                                       << ""
                                                       << "还没有填写任何选项";
        // The answer A is filled, yet the question is refused: a gap counts whatever the answer
        // names.
        QTest::newRow("选择题 gap") << kChoice << QStringList{"甲", "乙", "", "丁"} << "A"
                                    << ""
                                    << "选项 C 是空的,而其后的选项 D 已填写";
        QTest::newRow("选择题 blank option is a gap")
            << kChoice << QStringList{"甲", " ", "丙"} << "A"
            << ""
            << "选项 B 是空的";
        // Separators go, letters become capitals and are sorted: "d、b a" gives D, B, A and is
        // stored as "ABD".
        QTest::newRow("多选题 letters in order") << kMultiChoice << four << "d、b a"
                                                 << "ABD"
                                                 << "";
        QTest::newRow("多选题 one letter") << kMultiChoice << six << "f"
                                           << "F"
                                           << "";
        QTest::newRow("多选题 no answer") << kMultiChoice << four << ""
                                          << ""
                                          << "";
        // A alone would pass; one letter past the filled options refuses the whole answer.
        QTest::newRow("多选题 past the options") << kMultiChoice << four << "AE"
                                                 << ""
                                                 << "答案“AE”不是已填写选项(A–D)的字母";
        QTest::newRow("多选题 not letters") << kMultiChoice << four << "A和B"
                                            << ""
                                            << "请勾选正确的选项";
        QTest::newRow("多选题 gap") << kMultiChoice << QStringList{"", "乙"} << "B"
                                    << ""
                                    << "选项 A 是空的";
        QTest::newRow("判断题 √") << kTrueFalse << QStringList{} << "√"
                                  << "对"
                                  << "";
        QTest::newRow("判断题 false") << kTrueFalse << QStringList{} << "False"
                                      << "错"
                                      << "";
        QTest::newRow("判断题 no answer") << kTrueFalse << QStringList{} << ""
                                          << ""
                                          << "";
        QTest::newRow("判断题 other text") << kTrueFalse << QStringList{} << "是"
                                           << ""
                                           << "请选“对”或“错”";
        // Without options an "E" would be refused for a 选择题; this type has no letters to check, so
        // the text is kept.
        QTest::newRow("简答题 anything") << kShortAnswer << QStringList{} << "E"
                                         << "E"
                                         << "";
    }
    void refusesOrStores() {
        QFETCH(QString, type);
        QFETCH(QStringList, options);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        QVariantHash values{{"题目", "题"}, {"答案", answer}};
        // Options are keyed by their letters, so a blank one in the middle is present as an empty
        // text while those past the list have no key at all.
        for (int i = 0; i < options.size(); ++i)
            values.insert(QString(optionLetter(i)), options.at(i));
        // Anything returned here is a refusal. The stored form has to be read from the hash after
        // this call.
        const QString said = checkQuestion(type, values);
        if (refusal.isEmpty()) {
            QCOMPARE(said, QString());
            QCOMPARE(values.value("答案").toString(), stored);
        } else {
            // The table holds only a part of each message, hence contains; the whole message is
            // printed when the row fails.
            QVERIFY2(said.contains(refusal), qPrintable(said));
        }
        // Checked for saved and refused rows alike: the check may touch the answer but not the
        // question's text.
        QCOMPARE(values.value("题目").toString(), QString("题"));
    }

    // A null answer stays null: nothing to put in another form.
    void nullAnswerStaysNull() {
        QVariantHash values{{"答案", QVariant()}, {"A", "甲"}};
        QCOMPARE(checkQuestion(kMultiChoice, values), QString());
        // isNull tells a null from an empty text, which comparing toString() would not.
        QVERIFY(values.value("答案").isNull());
    }
};

QTEST_GUILESS_MAIN(TestQuestionCheck)
#include "tst_questioncheck.moc"
