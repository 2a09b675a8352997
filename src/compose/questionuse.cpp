/*
 * Counts how many papers hold a question, from the rows of 试卷. Type and ID together identify the
 * question, and distinct name keys are counted instead of rows, so a paper that holds it twice
 * counts once. One function answers for a single question, the other for a whole type with one
 * grouped query.
 */
#include "questionuse.h"

#include "core/currentdb.h"
#include "core/engine.h"

namespace juanzi {

namespace {

QString paperNameKey(const clsCurrentDb& db) {
    return db.engine().nameKey(QStringLiteral("\"试卷名称\""));
}

} // namespace

int papersUsingQuestion(const clsCurrentDb& db, const QString& type, const QVariant& id) {
    return db
        .LookupFirstValue(QStringLiteral("SELECT count(DISTINCT %1) FROM \"试卷\" "
                                         "WHERE \"题目类型\" = ? AND \"题目编号\" = ?")
                              .arg(paperNameKey(db)),
                          {type, id})
        .toInt();
}

QHash<qint64, int> papersUsingQuestions(const clsCurrentDb& db, const QString& type,
                                        const std::optional<QString>& exceptPaper) {
    QString sql = QStringLiteral("SELECT \"题目编号\", count(DISTINCT %1) FROM \"试卷\" "
                                 "WHERE \"题目类型\" = ?")
                      .arg(paperNameKey(db));
    QVariantList params{type};
    if (exceptPaper) {
        // This placeholder comes after the one for the type, so the name must be appended second.
        sql += QStringLiteral(" AND NOT (") + db.engine().sameName(QStringLiteral("试卷名称")) +
               QLatin1Char(')');
        params << *exceptPaper;
    }
    sql += QStringLiteral(" GROUP BY \"题目编号\"");
    const Recordset rs = db.OpenRecordset(sql, params);
    // A question without an entry reads as 0 through QHash::value.
    QHash<qint64, int> papers;
    papers.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        papers.insert(rs.value(row, 0).toLongLong(), rs.value(row, 1).toInt());
    return papers;
}

} // namespace juanzi
