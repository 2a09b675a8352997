/*
 * Supplies sample questions for the exchange tests and a way to compare questions after a round
 * trip through a file format. The samples are built from a common base of type, stem and course,
 * then given the fields their kind uses. A comparison turns each question into one text, so a
 * failure prints the whole question and not just that two structures differ.
 */
#pragma once
#include "core/questiontypes.h"
#include "exchange/exchangequestion.h"
#include <QTest>

namespace juanzi {

// The content of a question on one line, so that a comparison shows what differs.
inline QString describe(const ExchangeQuestion& q) {
    // The order of the fields is a contract with the tests that spell out expected texts: changing
    // it breaks them. Empty fields keep their place, so four empty options show as "|||" and a
    // missing difficulty as nothing between two separators.
    return QStringList{q.type,
                       q.stem,
                       QStringList(q.options.cbegin(), q.options.cend()).join(u'|'),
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

// Compares in order, position by position. The sizes come first because the loop indexes both
// lists. A failure returns from this helper only; the calling test continues.
inline void compareQuestions(const QList<ExchangeQuestion>& read,
                             const QList<ExchangeQuestion>& expected) {
    QCOMPARE(read.size(), expected.size());
    for (int i = 0; i < read.size(); ++i)
        QCOMPARE(describe(read[i]), describe(expected[i]));
}

} // namespace juanzi
