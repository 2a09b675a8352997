/*
 * Turns an exchange question into a row of its type's table: it picks the columns that type has,
 * then copies their texts out of the question.
 */
#pragma once
#include "bank/bankstore.h"
#include "core/currentdb.h"
#include "exchange/questionfields.h"
#include "exchangesample.h"

#include <QVariantMap>

namespace juanzi::test {

// Stores the question in its type's table as the editors would; returns its ID.
inline qint64 storeQuestion(clsCurrentDb& db, const ExchangeQuestion& question) {
    QStringList columns{"题目", "难易度", "课程", "知识点", "解析"};
    if (hasOptions(question.type))
        columns << QStringList{"A", "B", "C", "D", "E", "F"};
    if (question.type == kFillIn)
        columns << QStringList{"K1", "K2", "K3", "K4", "K5"};
    else
        columns << QStringList{"答案", "题目文档名", "答案文档名", "公式文档名"};
    // The list is pared down by type: a calculation ends with 答案 and 公式文档名, a design with 答案,
    // 题目文档名 and 答案文档名.
    if (question.type == kChoice || question.type == kShortAnswer || question.type == kCalculation)
        columns.removeAll(QStringLiteral("题目文档名"));
    if (question.type != kDesign)
        columns.removeAll(QStringLiteral("答案文档名"));
    if (question.type != kCalculation)
        columns.removeAll(QStringLiteral("公式文档名"));
    QVariantMap values;
    for (const QString& column : columns)
        values.insert(column, fieldOfColumn(question, column));
    // The number of blanks is counted from the question rather than copied, so three blanks store
    // "3".
    if (question.type == kFillIn)
        values.insert(QStringLiteral("实际应填空数"), QString::number(question.blanks.size()));
    return addQuestion(db, question.type, values);
}

} // namespace juanzi::test
