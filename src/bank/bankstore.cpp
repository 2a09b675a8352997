#include "bankstore.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

namespace juanzi {

QVector<QuestionItem> readQuestionItems(const clsCurrentDb& db, const QString& type,
                                        const QString& difficulty,
                                        const std::optional<QString>& course) {
    if (!isQuestionType(type))
        return {};
    QString sql = QStringLiteral("SELECT \"ID\", \"题目\" FROM %1 WHERE \"难易度\" = ?")
                      .arg(quotedName(type));
    QVariantList params{difficulty};
    if (course) {
        sql += QStringLiteral(" AND ") + db.engine().sameName(QStringLiteral("课程"));
        params << *course;
    }
    const Recordset rs = db.OpenRecordset(sql, params);
    QVector<QuestionItem> items;
    items.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QVariant text = rs.value(row, 1);
        items.push_back(
            {rs.value(row, 0).toLongLong(), text.isNull() ? QString() : text.toString()});
    }
    return items;
}

int countQuestions(const clsCurrentDb& db, const QString& type, const QString& course) {
    return db
        .LookupFirstValue(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                              .arg(quotedName(type), db.engine().sameName(QStringLiteral("课程"))),
                          {course})
        .toInt();
}

int countPapersUsingQuestion(const clsCurrentDb& db, const QString& type, const QVariant& id) {
    return db
        .LookupFirstValue(QStringLiteral("SELECT count(DISTINCT %1) FROM \"试卷\" "
                                         "WHERE \"题目类型\" = ? AND \"题目编号\" = ?")
                              .arg(db.engine().nameKey(QStringLiteral("\"试卷名称\""))),
                          {type, id})
        .toInt();
}

qint64 addQuestion(const clsCurrentDb& db, const QString& type, const QVariantMap& values) {
    return db.insertRow(type, values.keys(), values.values()).toLongLong();
}

qint64 addCourse(const clsCurrentDb& db, const QString& name) {
    return db.insertRow(QStringLiteral("课程"), {QStringLiteral("课程名称")}, {name}).toLongLong();
}

QStringList courseNames(const clsCurrentDb& db) {
    const Recordset rs = db.OpenRecordset(QStringLiteral("SELECT \"课程名称\" FROM \"课程\""));
    QStringList names;
    for (int row = 0; row < rs.RecordCount(); ++row)
        names << rs.value(row, 0).toString();
    return names;
}

} // namespace juanzi
