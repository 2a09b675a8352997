#include "reportfixture.h"

#include "core/questiontypes.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("期中考试A卷");
const QString kHeading = QStringLiteral("一、单选题( 共3小题每题2分, 小计6分 )");

// A 选择题 whose options are its text followed by a, b, c and d.
QVariantMap choiceQ(const QString& text, const QString& answer) {
    return {{"题目", text},    {"A", text + "a"}, {"B", text + "b"},
            {"C", text + "c"}, {"D", text + "d"}, {"答案", answer}};
}

// The option lines of a question, followed by the empty line after them.
// Four short options share a line, a tab before each but the first.
QStringList optionLines(const QString& text, const QString& printedOrder) {
    QStringList options;
    for (int o = 0; o < 4; ++o)
        options << QStringLiteral(" %1. %2%3")
                       .arg(QChar(u'A' + o), text, QString(printedOrder.at(o).toLower()));
    return {options.join(QLatin1Char('\t')), QString()};
}

QStringList answerFrame(const QString& answer) {
    return {Stars(), QStringLiteral("     答案  ") + answer, Stars(), QString()};
}

// What the answer document prints under the answer letter of the question that starts
// with `numbered` ("1. 甲"): the text of the option line with that letter.
QString optionUnderAnswer(const QStringList& texts, const QString& numbered) {
    const int question = int(texts.indexOf(numbered));
    const QString answerLine = texts.value(question + 2);
    const QString letter = answerLine.mid(answerLine.lastIndexOf(' ') + 1);
    const QString prefix = QStringLiteral(" %1. ").arg(letter);
    // The answer frame and the blank line (4 lines), then the options' line.
    for (const QString& option : texts.value(question + 5).split(QLatin1Char('\t')))
        if (option.startsWith(prefix))
            return option.mid(prefix.size());
    return {};
}

} // namespace

// A version of a paper prints each 选择题 in the option order of its row, and its answer
// document gives the letter the right option has in that version.
class TestVersionDocuments : public QObject {
    Q_OBJECT

private slots:
    void followsOptionOrder_data() {
        QTest::addColumn<QVariant>("order");  // of the first row
        QTest::addColumn<QString>("printed"); // the stored options in the printed order
        QTest::addColumn<QString>("answer");  // the first question's answer as printed
        QTest::newRow("CADB") << QVariant("CADB") << "CADB"
                              << "D";
        QTest::newRow("DCBA") << QVariant("DCBA") << "DCBA"
                              << "C";
        QTest::newRow("no order") << QVariant() << "ABCD"
                                  << "B";
        QTest::newRow("not an order") << QVariant("ABCE") << "ABCD"
                                      << "B";
    }

    // Row 1 (answer B) has the order of the data row, row 2 (answer C) none; row 3, whose
    // answer explains rather than names a letter, stays in the stored order despite its own.
    void followsOptionOrder() {
        QFETCH(QVariant, order);
        QFETCH(QString, printed);
        QFETCH(QString, answer);
        ReportFixture f;
        const QString explained = QStringLiteral("B。因为丙a不对");
        const QVector<QPair<int, QVariant>> rows{
            {f.addQuestion(kChoice, choiceQ("甲", "B")), order},
            {f.addQuestion(kChoice, choiceQ("乙", "C")), QVariant()},
            {f.addQuestion(kChoice, choiceQ("丙", explained)), QVariant("DCBA")}};
        for (const auto& [id, rowOrder] : rows) {
            f.addRow(kPaper, kChoice, id, 2);
            f.db().ExeSql(
                QStringLiteral("UPDATE \"试卷\" SET \"选项顺序\" = ? WHERE \"题目编号\" = ?"),
                {rowOrder, id});
        }

        QCOMPARE(f.run(kPaper, QString()), Ran::Written);
        QCOMPARE(
            f.texts(),
            ExpectedDocument(kPaper, {QStringList{kHeading, "1. 甲"} + optionLines("甲", printed) +
                                      QStringList{"2. 乙"} + optionLines("乙", "ABCD") +
                                      QStringList{"3. 丙"} + optionLines("丙", "ABCD")}));

        QCOMPARE(f.run(kPaper, 1), Ran::Written);
        const QStringList texts = f.texts();
        QCOMPARE(texts,
                 ExpectedDocument(kPaper, {QStringList{kHeading, "1. 甲"} + answerFrame(answer) +
                                           optionLines("甲", printed) + QStringList{"2. 乙"} +
                                           answerFrame("C") + optionLines("乙", "ABCD") +
                                           QStringList{"3. 丙"} + answerFrame(explained) +
                                           optionLines("丙", "ABCD")}));
        QCOMPARE(optionUnderAnswer(texts, "1. 甲"), QString("甲b"));
        QCOMPARE(optionUnderAnswer(texts, "2. 乙"), QString("乙c"));
    }
};

QTEST_GUILESS_MAIN(TestVersionDocuments)
#include "tst_versiondocuments.moc"
