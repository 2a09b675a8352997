#pragma once
#include <QString>
#include <QStringList>

namespace juanzi {

// The question types; each is the name of its question table and a value of 试卷.题目类型.
inline const QString kChoice = QStringLiteral("选择题");      // one right option of two to six
inline const QString kMultiChoice = QStringLiteral("多选题"); // one or more right options
inline const QString kTrueFalse = QStringLiteral("判断题");   // answered 对 or 错
inline const QString kFillIn = QStringLiteral("填空题");
inline const QString kShortAnswer = QStringLiteral("简答题");
inline const QString kDesign = QStringLiteral("设计题");
inline const QString kCalculation = QStringLiteral("计算题");

inline const QStringList& questionTypes() {
    static const QStringList types{kChoice,      kMultiChoice, kTrueFalse,  kFillIn,
                                   kShortAnswer, kDesign,      kCalculation};
    return types;
}
inline bool isQuestionType(const QString& text) {
    return questionTypes().contains(text);
}
// Whether the type's questions offer lettered options (A to F).
inline bool hasOptions(const QString& type) {
    return type == kChoice || type == kMultiChoice;
}

// A 选择题 or 多选题 has two to six options, stored in A to F; the empty ones are at the end.
constexpr int kMinOptions = 2;
constexpr int kMaxOptions = 6;
inline QChar optionLetter(int index) {
    return QChar(u'A' + index);
}

// The difficulties the editors and filters offer, in their order.
inline const QStringList& difficulties() {
    static const QStringList list{QStringLiteral("困难"), QStringLiteral("容易"),
                                  QStringLiteral("一般")};
    return list;
}

} // namespace juanzi
