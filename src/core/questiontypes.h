#pragma once
#include <QString>
#include <QStringList>

namespace juanzi {

// The five question types; each is the name of its question table and a value of
// 试卷.题目类型.
inline const QString kChoice = QStringLiteral("选择题");
inline const QString kFillIn = QStringLiteral("填空题");
inline const QString kShortAnswer = QStringLiteral("简答题");
inline const QString kDesign = QStringLiteral("设计题");
inline const QString kCalculation = QStringLiteral("计算题");

inline const QStringList& questionTypes() {
    static const QStringList types{kChoice, kFillIn, kShortAnswer, kDesign, kCalculation};
    return types;
}
inline bool isQuestionType(const QString& text) {
    return questionTypes().contains(text);
}

// The difficulties the editors and filters offer, in their order.
inline const QStringList& difficulties() {
    static const QStringList list{QStringLiteral("困难"), QStringLiteral("容易"),
                                  QStringLiteral("一般")};
    return list;
}

} // namespace juanzi
