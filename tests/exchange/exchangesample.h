#pragma once
#include "core/answerforms.h"
#include "core/questiontypes.h"
#include "exchange/exchangequestion.h"
#include <QTest>
#include <algorithm>

namespace juanzi {

// The content of a question on one line, so that a comparison shows what differs. Options
// A–D always show; E and F only up to the last one written.
inline QString describe(const ExchangeQuestion& q) {
    const QStringList options(q.options.cbegin(), q.options.cend());
    return QStringList{q.type,
                       q.stem,
                       options.mid(0, std::max(4, optionCount(options))).join(u'|'),
                       q.answer,
                       q.blanks.join(u'|'),
                       q.difficulty,
                       q.course,
                       q.knowledgePoint,
                       q.questionDocument,
                       q.answerDocument,
                       q.formulaDocument,
                       q.problems.join(u'|'),
                       q.skipped}
        .join(QStringLiteral(" ¦ "));
}

// describe() with the 解析 after it when there is one.
inline QString describeWithAnalysis(const ExchangeQuestion& q) {
    return q.analysis.isEmpty() ? describe(q)
                                : describe(q) + QStringLiteral(" ¦ 解析：") + q.analysis;
}

// Leaves the other fields at their defaults; callers fill in what the kind needs.
inline ExchangeQuestion sample(const QString& type, const QString& stem, const QString& course) {
    ExchangeQuestion q;
    q.type = type;
    q.stem = stem;
    q.course = course;
    return q;
}

inline ExchangeQuestion sampleChoice() {
    ExchangeQuestion q =
        sample(kChoice, QStringLiteral("下列哪个式子成立？（单选）"), QStringLiteral("数学"));
    // Each option carries something a format may treat as markup: an equals sign, a tilde and
    // braces, a hash, a colon and quotes, a backslash and a web address.
    q.options = {QStringLiteral("1+1=2"), QStringLiteral("a~b 且 {x}"),
                 QStringLiteral("#1：第一，\"引号\""), QStringLiteral("反斜杠 \\ 与 http://a")};
    q.answer = QStringLiteral("A");
    q.difficulty = QStringLiteral("容易");
    q.knowledgePoint = QStringLiteral("等式");
    return q;
}

// One question of each kind, in texts the formats must escape: Chinese and full-width
// punctuation, ~ = # { } : \ and line breaks.
inline QList<ExchangeQuestion> sampleQuestions() {
    ExchangeQuestion fillIn =
        sample(kFillIn, QStringLiteral("中国的首都是____。"), QStringLiteral("地理"));
    fillIn.blanks = {QStringLiteral("北京")};
    fillIn.difficulty = QStringLiteral("一般");
    ExchangeQuestion endBlank = fillIn;
    // Here the blank ends the stem, while in the first it is followed by a full stop; the braces
    // in its answer must survive too.
    endBlank.stem = QStringLiteral("1 + 1 = ____");
    endBlank.blanks = {QStringLiteral("2 {二}")};
    // The line break in the stem and the # in the answer are the parts a line-based format is
    // likely to lose.
    ExchangeQuestion shortAnswer = sample(
        kShortAnswer, QStringLiteral("简述：牛顿第一定律。\n（两行题干）"), QStringLiteral("物理"));
    shortAnswer.answer = QStringLiteral("物体在不受力时，保持静止或匀速直线运动状态；#见课本 P12");
    shortAnswer.knowledgePoint = QStringLiteral("力学");
    ExchangeQuestion design =
        sample(kDesign, QStringLiteral("设计一个 {可调} 稳压电源。"), QStringLiteral("电子"));
    design.answer = QStringLiteral("见答案文档");
    design.questionDocument = QStringLiteral("稳压电源题.docx");
    design.answerDocument = QStringLiteral("稳压电源答案.docx");
    ExchangeQuestion calculation =
        sample(kCalculation, QStringLiteral("求 x：2x = 4"), QStringLiteral("电子"));
    calculation.answer = QStringLiteral("x = 2");
    calculation.formulaDocument = QStringLiteral("方程.docx");
    // Tests pick samples by index, for example 1 for the fill-in question and 3 for the short
    // answer, so new ones belong at the end.
    return {sampleChoice(), fillIn, endBlank, shortAnswer, design, calculation};
}

// A 选择题 of `count` options (2 to 6) answered by the last one.
inline ExchangeQuestion sampleChoiceOf(int count) {
    ExchangeQuestion q =
        sample(kChoice, QStringLiteral("%1 个选项的选择题").arg(count), QStringLiteral("数学"));
    for (int i = 0; i < count; ++i)
        q.options[i] = QStringLiteral("选项 %1 {=~}").arg(optionLetter(i));
    q.answer = optionLetter(count - 1);
    q.difficulty = QStringLiteral("困难");
    return q;
}

// A 多选题 of five options, answered by three, in texts the formats must escape.
inline ExchangeQuestion sampleMultiChoice() {
    ExchangeQuestion q =
        sample(kMultiChoice, QStringLiteral("下列哪些是质数？（多选）"), QStringLiteral("数学"));
    q.options = {QStringLiteral("2"),       QStringLiteral("3 ~ 三"), QStringLiteral("4 = 四"),
                 QStringLiteral("#5 {五}"), QStringLiteral("9：九"),  QString()};
    q.answer = QStringLiteral("ABD");
    q.difficulty = QStringLiteral("一般");
    q.knowledgePoint = QStringLiteral("质数");
    return q;
}

inline ExchangeQuestion sampleTrueFalse(const QString& stem, const QString& answer) {
    ExchangeQuestion q = sample(kTrueFalse, stem, QStringLiteral("地理"));
    q.answer = answer;
    q.difficulty = QStringLiteral("容易");
    return q;
}

// Questions of all seven types: the samples, 多选题 of six and of one right letter,
// 判断题 right and wrong (one with a document), 选择题 of two, five and six options.
inline QList<ExchangeQuestion> sevenTypeSamples() {
    ExchangeQuestion sixOptions = sampleMultiChoice();
    sixOptions.stem = QStringLiteral("六个选项，全选");
    sixOptions.options[5] = QStringLiteral("1 不是质数");
    sixOptions.answer = QStringLiteral("ABCDEF");
    ExchangeQuestion oneRight = sampleMultiChoice();
    oneRight.stem = QStringLiteral("不定项：只有一个对");
    oneRight.answer = QStringLiteral("C");
    ExchangeQuestion withDocument =
        sampleTrueFalse(QStringLiteral("图中的电路能点亮灯泡 {见图}。"), QStringLiteral("错"));
    withDocument.questionDocument = QStringLiteral("电路图.docx");
    return sampleQuestions() << sampleMultiChoice() << sixOptions << oneRight
                             << sampleTrueFalse(QStringLiteral("地球是圆的。"),
                                                QStringLiteral("对"))
                             << withDocument << sampleChoiceOf(2) << sampleChoiceOf(5)
                             << sampleChoiceOf(6);
}

// Compares the questions, their 解析 too unless the caller checks it apart.
enum class Analysis { Compared, CheckedApart };
inline void compareQuestions(const QList<ExchangeQuestion>& read,
                             const QList<ExchangeQuestion>& expected,
                             Analysis analysis = Analysis::Compared) {
    const auto shown = analysis == Analysis::Compared ? describeWithAnalysis : describe;
    QCOMPARE(read.size(), expected.size());
    for (int i = 0; i < read.size(); ++i)
        QCOMPARE(shown(read[i]), shown(expected[i]));
}

} // namespace juanzi
