#include "handpaper.h"

#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "core/sqlengine.h"

namespace juanzi {

QString AllCoursesText() {
    return QStringLiteral("全部");
}

QVector<QuestionItem> LoadQuestionItems(const clsCurrentDb& db, const QString& type,
                                        const QString& course, const QString& difficulty) {
    if (!IsQuestionType(type))
        return {};
    const bool everyCourse = course == AllCoursesText();
    QString sql = QStringLiteral("SELECT \"ID\", \"题目\" FROM %1 WHERE \"难易度\" = ?")
                      .arg(sqlengine::quoted(type));
    QVariantList params{difficulty};
    if (!everyCourse) {
        sql += QStringLiteral(" AND \"课程\" = ?");
        params << course;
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

void StoreHandPickedQuestions(const clsCurrentDb& db, const QString& name, const QString& type,
                              const QVector<qint64>& ids) {
    if (ids.isEmpty())
        return;
    db.InWriteTransaction([&] {
        for (const qint64 id : ids)
            db.ExeSql(QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", "
                                     "\"题目编号\", \"题目分值\") VALUES (?, ?, ?, ?)"),
                      {name, type, id, kHandPickedScore});
    });
}

} // namespace juanzi
