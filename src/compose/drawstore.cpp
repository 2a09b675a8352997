/*
 * Builds and runs the SQL that counts the questions a paper may take, draws some at random and
 * stores the chosen rows. Counting and drawing share scopeCondition(), so both work on the same
 * set of questions. Parameters are bound by position, so each function appends its values in the
 * order their markers appear in the finished text. Name comparison, random order and bulk loading
 * are asked of Engine, which keeps the statements here free of such differences.
 */
#include "drawstore.h"

#include "core/answerforms.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

#include <QSqlDatabase>

namespace juanzi {

namespace {

const QString kPaperTable = QStringLiteral("试卷");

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
    // sameName() leaves one marker in the text, filled by the course appended right after it. A
    // caller must have appended the values of all earlier markers before calling, and appends
    // those of later ones afterwards.
    QString condition = db.engine().sameName(QStringLiteral("课程"));
    *params << scope.course;
    if (scope.excludedPapers.isEmpty() && scope.usedSince.isEmpty())
        return condition;
    const Engine& engine = db.engine();
    const QString paperKey = engine.nameKey(QStringLiteral("u.\"试卷名称\""));
    QStringList usedBy;
    *params << scope.type;
    if (!scope.excludedPapers.isEmpty()) {
        // Both sides go through nameKey(), so the stored name and the given one are compared in
        // the same form. Two excluded papers give two wrapped markers and two parameters.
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
    // Question IDs are looked up in a table per type, so the sub-query must match the type as well
    // as the number. The null test is essential: a single null in a NOT IN list makes the
    // condition unknown for every question not listed, and the scope would look empty. The type's
    // marker precedes those of the papers and the date, which is why its value was appended first.
    return condition + QStringLiteral(" AND \"ID\" NOT IN (SELECT u.\"题目编号\" FROM \"试卷\" u "
                                      "WHERE u.\"题目类型\" = ? AND u.\"题目编号\" IS NOT NULL "
                                      "AND (%1))")
                           .arg(usedBy.join(QStringLiteral(" OR ")));
}

} // namespace

QVector<QuestionGroup> countQuestionGroups(const clsCurrentDb& db, const QVector<DrawScope>& scopes,
                                           const QStringList& points) {
    if (scopes.isEmpty())
        return {};
    // Grouped by difficulty alone, the course's index delivers the groups in order; a point
    // counted as a sum needs no grouping of its own.
    QStringList pointSums;
    // Each sum adds one column after the first three and one marker in the select list.
    for (qsizetype p = 0; p < points.size(); ++p)
        pointSums << QStringLiteral(", sum(CASE WHEN \"知识点\" = ? THEN 1 ELSE 0 END)");
    QStringList selects;
    QVariantList params;
    for (qsizetype i = 0; i < scopes.size(); ++i) {
        // The point markers stand in the select list, ahead of the WHERE clause, so their values
        // go in before scopeCondition() appends its own. With 2 points and no exclusion, a scope
        // contributes three parameters: both points, then the course.
        for (const QString& point : points)
            params << point;
        selects << QStringLiteral("SELECT %1, \"难易度\", count(*)%2 FROM %3 WHERE %4 "
                                  "GROUP BY \"难易度\"")
                       .arg(i) // the scope's index, to tell the groups apart
                       .arg(pointSums.join(QString()), quotedName(scopes[i].type),
                            scopeCondition(db, scopes[i], &params));
    }
    const Recordset rs = db.OpenRecordset(selects.join(QStringLiteral(" UNION ALL ")), params);
    QVector<QuestionGroup> groups;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        // SQL groups null and empty text separately, and both read as empty text here, so one
        // scope can return two groups with an empty difficulty. Totals have to be added up, not
        // taken from the first match.
        QuestionGroup group{
            rs.value(row, 0).toInt(), rs.value(row, 1).toString(), rs.value(row, 2).toInt(), {}};
        for (int p = 0; p < points.size(); ++p)
            group.ofPoint << rs.value(row, 3 + p).toInt();
        groups << group;
    }
    return groups;
}

QVector<DrawnQuestion> drawQuestions(const clsCurrentDb& db, const DrawScope& scope,
                                     const QVector<DrawLimit>& limits, const QString& point) {
    // One statement per difficulty, a random order cut at its limit: SQLite sorts each in a
    // temporary table, and several in one statement cost more to set up than they save.
    // The draw reads the course index alone; a choice question's options are then read for
    // the drawn rows only, by their keys.
    QVector<DrawnQuestion> drawn;
    const QString table = quotedName(scope.type);
    const QString columns = QStringLiteral("\"ID\", \"难易度\", \"知识点\"");
    const QString options = optionColumnsOf(scope.type);
    // With options, the inner query picks the IDs and the outer one fetches their rows, which
    // loses the random order. The option columns bring their own leading comma, so %5 can follow
    // %1 directly and vanish when empty.
    const QString draw = options.isEmpty()
                             ? QStringLiteral("SELECT %1%5 FROM %2 WHERE %3 ORDER BY %4 LIMIT ?")
                             : QStringLiteral("SELECT %1%5 FROM %2 WHERE \"ID\" IN (SELECT "
                                              "\"ID\" FROM %2 WHERE %3 ORDER BY %4 LIMIT ?)");
    // Each limit is a separate draw that knows nothing of the others. Limits must name different
    // difficulties for a question to come back at most once; an empty difficulty overlaps with all
    // of them.
    for (const DrawLimit& limit : limits) {
        QVariantList params;
        QString condition = scopeCondition(db, scope, &params);
        if (!limit.difficulty.isEmpty()) {
            condition += QStringLiteral(" AND \"难易度\" = ?");
            params << limit.difficulty;
        }
        // Null and empty differ here: a null point sets no condition, while an empty one that is
        // not null asks for questions whose point is stored as empty text.
        if (!point.isNull()) {
            condition += QStringLiteral(" AND \"知识点\" = ?");
            params << point;
        }
        params << limit.limit;
        const Recordset rs = db.OpenRecordset(
            draw.arg(columns, table, condition, db.engine().randomOrder(), options), params);
        for (int row = 0; row < rs.RecordCount(); ++row)
            drawn.push_back({rs.value(row, 0).toLongLong(), rs.value(row, 1).toString(),
                             rs.value(row, 2).toString(), optionCountOfRow(rs, row, 3)});
    }
    return drawn;
}

void addDrawnRows(clsCurrentDb& db, const QString& paper, const QString& course,
                  const QVector<PaperRow>& rows) {
    if (rows.isEmpty())
        return;
    const QStringList columns{QStringLiteral("试卷名称"), QStringLiteral("题目类型"),
                              QStringLiteral("题目编号"), QStringLiteral("题目分值"),
                              QStringLiteral("课程"),     QStringLiteral("选项顺序")};
    const qsizetype width = columns.size();
    QVariantList values;
    values.reserve(rows.size() * width);
    // Values lie flat, row after row, in the order of `columns`; both ways of storing below rely
    // on it. An empty option order is written as null.
    for (const PaperRow& row : rows)
        values << paper << row.type << row.id << row.score << course
               << (row.optionOrder.isEmpty() ? QVariant() : QVariant(row.optionOrder));
    const Engine& engine = db.engine();
    if (engine.copiesRows()) { // the engine's bulk load: no statement per batch
        QSqlDatabase connection = db.database();
        if (const Status copied = engine.copyRows(connection, kPaperTable, columns, values);
            !copied)
            throw DbError(copied.message());
        return;
    }
    // Several rows per statement: one statement per row would cost more than the draw.
    constexpr qsizetype kRowsPerStatement = 200;
    QStringList quoted;
    for (const QString& column : columns)
        quoted << quotedName(column);
    // 450 rows go in as 200, 200 and 50; the last batch starts at value 400 × 6 = 2400 and takes
    // 300. The six markers per row must match the number of columns.
    for (qsizetype first = 0; first < rows.size(); first += kRowsPerStatement) {
        const qsizetype n = std::min(kRowsPerStatement, rows.size() - first);
        db.ExeSql(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                      .arg(quotedName(kPaperTable), quoted.join(QStringLiteral(", ")),
                           markers(n, QStringLiteral("(?, ?, ?, ?, ?, ?)"))),
                  values.mid(first * width, n * width));
    }
}

QString optionColumnsOf(const QString& type) {
    QString columns;
    if (hasOptions(type))
        for (int i = 0; i < kMaxOptions; ++i)
            columns += QStringLiteral(", ") + quotedName(QString(optionLetter(i)));
    return columns;
}

// Reads from `first` to the last column of the row, so the option columns must come last in the
// query. A type without options leaves the list empty.
int optionCountOfRow(const Recordset& rs, int row, int first) {
    QStringList options;
    for (int i = first; i < int(rs.columns().size()); ++i)
        options << rs.value(row, i).toString();
    return optionCount(options);
}

QStringList distinctKnowledgePoints(const clsCurrentDb& db, const QString& course) {
    QStringList selects;
    QVariantList params;
    for (const QString& type : questionTypes()) {
        // The comparison with empty text also drops nulls, and the plain UNION below removes
        // points repeated within a type or across types.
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
