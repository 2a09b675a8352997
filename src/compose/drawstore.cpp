#include "drawstore.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

namespace juanzi {

namespace {

// "?, ?, ?" for n markers.
QString markers(qsizetype n, const QString& marker = QStringLiteral("?")) {
    QStringList list;
    for (qsizetype i = 0; i < n; ++i)
        list << marker;
    return list.join(QStringLiteral(", "));
}

// Condition on the question table's rows: the scope's course and no excluded paper's
// question. A NOT IN over one uncorrelated sub-query is read once, not per question.
QString scopeCondition(const clsCurrentDb& db, const DrawScope& scope, QVariantList* params) {
    QString condition = db.engine().sameName(QStringLiteral("课程"));
    *params << scope.course;
    if (scope.excludedPapers.isEmpty() && scope.usedSince.isEmpty())
        return condition;
    const Engine& engine = db.engine();
    const QString paperKey = engine.nameKey(QStringLiteral("u.\"试卷名称\""));
    QStringList usedBy;
    *params << scope.type;
    if (!scope.excludedPapers.isEmpty()) {
        usedBy << QStringLiteral("%1 IN (%2)")
                      .arg(paperKey, markers(scope.excludedPapers.size(),
                                             engine.nameKey(QStringLiteral("?"))));
        for (const QString& paper : scope.excludedPapers)
            *params << paper;
    }
    if (!scope.usedSince.isEmpty()) {
        usedBy << QStringLiteral("%1 IN (SELECT %2 FROM \"试卷信息\" i WHERE i.\"创建时间\" >= ?)")
                      .arg(paperKey, engine.nameKey(QStringLiteral("i.\"试卷名称\"")));
        *params << scope.usedSince;
    }
    return condition + QStringLiteral(" AND \"ID\" NOT IN (SELECT u.\"题目编号\" FROM \"试卷\" u "
                                      "WHERE u.\"题目类型\" = ? AND u.\"题目编号\" IS NOT NULL "
                                      "AND (%1))")
                           .arg(usedBy.join(QStringLiteral(" OR ")));
}

} // namespace

QVector<QuestionGroup> countQuestionGroups(const clsCurrentDb& db, const DrawScope& scope) {
    QVariantList params;
    const QString condition = scopeCondition(db, scope, &params);
    const Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT \"难易度\", \"知识点\", count(*) FROM %1 WHERE %2 "
                                        "GROUP BY \"难易度\", \"知识点\"")
                             .arg(quotedName(scope.type), condition),
                         params);
    QVector<QuestionGroup> groups;
    for (int row = 0; row < rs.RecordCount(); ++row)
        groups.push_back(
            {rs.value(row, 0).toString(), rs.value(row, 1).toString(), rs.value(row, 2).toInt()});
    return groups;
}

QVector<DrawnQuestion> drawQuestions(const clsCurrentDb& db, const DrawScope& scope,
                                     const QString& difficulty, const QString& point, int limit) {
    QVariantList params;
    QString condition = scopeCondition(db, scope, &params);
    if (!difficulty.isEmpty()) {
        condition += QStringLiteral(" AND \"难易度\" = ?");
        params << difficulty;
    }
    if (!point.isNull()) {
        condition += QStringLiteral(" AND \"知识点\" = ?");
        params << point;
    }
    params << limit;
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"ID\", \"知识点\" FROM %1 WHERE %2 ORDER BY %3 LIMIT ?")
            .arg(quotedName(scope.type), condition, db.engine().randomOrder()),
        params);
    QVector<DrawnQuestion> drawn;
    drawn.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        drawn.push_back({rs.value(row, 0).toLongLong(), rs.value(row, 1).toString()});
    return drawn;
}

void addDrawnRows(const clsCurrentDb& db, const QString& paper, const QString& type, int score,
                  const QString& course, const QVector<qint64>& ids,
                  const QStringList& optionOrders) {
    // Several rows per statement: one statement per row would cost more than the draw.
    constexpr qsizetype kRowsPerStatement = 200;
    for (qsizetype first = 0; first < ids.size(); first += kRowsPerStatement) {
        const qsizetype n = std::min(kRowsPerStatement, ids.size() - first);
        QVariantList params;
        for (qsizetype i = first; i < first + n; ++i) {
            const QString order = optionOrders.value(i);
            params << paper << type << ids[i] << score << course
                   << (order.isEmpty() ? QVariant() : QVariant(order));
        }
        db.ExeSql(QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", "
                                 "\"题目分值\", \"课程\", \"选项顺序\") VALUES %1")
                      .arg(markers(n, QStringLiteral("(?, ?, ?, ?, ?, ?)"))),
                  params);
    }
}

QStringList distinctKnowledgePoints(const clsCurrentDb& db, const QString& course) {
    QStringList selects;
    QVariantList params;
    for (const QString& type : questionTypes()) {
        selects << QStringLiteral("SELECT \"知识点\" FROM %1 WHERE %2 AND \"知识点\" <> ''")
                       .arg(quotedName(type), db.engine().sameName(QStringLiteral("课程")));
        params << course;
    }
    const Recordset rs = db.OpenRecordset(selects.join(QStringLiteral(" UNION ")), params);
    QStringList points;
    for (int row = 0; row < rs.RecordCount(); ++row)
        points << rs.value(row, 0).toString();
    return points;
}

} // namespace juanzi
