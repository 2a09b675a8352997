#include "paperstore.h"

#include "paperinfo.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

namespace juanzi {

namespace {
const QString kPaperTable = QStringLiteral("试卷");

// Condition that a paper row belongs to the paper bound to "?".
QString paperNamed(const clsCurrentDb& db) {
    // The condition contains a placeholder, so callers must put the name in their parameter list
    // at the position where the condition stands in the SQL.
    return db.engine().sameName(QStringLiteral("试卷名称"));
}

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}
} // namespace

bool paperExists(const clsCurrentDb& db, const QString& name) {
    return !db.OpenRecordset(
                  QStringLiteral("SELECT 1 FROM \"试卷\" WHERE %1 LIMIT 1").arg(paperNamed(db)),
                  {name})
                .isEmpty();
}

int deletePaper(clsCurrentDb& db, const QString& name) {
    int rows = 0;
    db.inWriteTransaction([&] {
        rows =
            db.ExeSql(QStringLiteral("DELETE FROM \"试卷\" WHERE %1").arg(paperNamed(db)), {name});
        deletePaperInfo(db, name);
    });
    return rows;
}

void addPaperRow(clsCurrentDb& db, const QString& name, const QString& type,
                 const QVariant& questionId, const QVariant& score, const QVariant& course) {
    db.insertRow(kPaperTable, {"试卷名称", "题目类型", "题目编号", "题目分值", "课程"},
                 {name, type, questionId, score, course});
}

void addPaperRowOnce(clsCurrentDb& db, const QString& name, const QString& type, qint64 questionId,
                     int score) {
    db.ExeSql(QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", "
                             "\"题目分值\") SELECT ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM "
                             "\"试卷\" WHERE %1 AND \"题目类型\" = ? AND \"题目编号\" = ?)")
                  .arg(paperNamed(db)),
              {name, type, questionId, score, name, type, questionId});
}

QSet<qint64> paperQuestionIds(const clsCurrentDb& db, const QString& name, const QString& type) {
    // Rows without a question are left out here because toLongLong would turn their null into 0,
    // an ID the paper does not hold.
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"题目编号\" FROM \"试卷\" WHERE %1 AND \"题目类型\" = ? AND "
                       "\"题目编号\" IS NOT NULL")
            .arg(paperNamed(db)),
        {name, type});
    QSet<qint64> ids;
    for (int row = 0; row < rs.RecordCount(); ++row)
        ids.insert(rs.value(row, 0).toLongLong());
    return ids;
}

PaperSettings readPaperSettings(const clsCurrentDb& db, const QString& name) {
    PaperSettings settings;
    const Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT \"题目类型\", \"题目分值\", \"课程\" FROM \"试卷\" "
                                        "WHERE %1 ORDER BY \"ID\"")
                             .arg(paperNamed(db)),
                         {name});
    // Gives every known type a count, 0 where the paper has no rows of it; scores get an entry
    // only from a row.
    for (const QString& type : questionTypes())
        settings.counts[type] = 0;
    // Rows come in ID order and later ones overwrite earlier ones: scores 2 and then 3 for one
    // type leave "3", and a null in the last row leaves empty text. The course is taken outside
    // the type test, so a row of an unknown type sets it too.
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QString type = rs.value(row, 0).toString();
        if (isQuestionType(type)) {
            ++settings.counts[type];
            settings.scores[type] = textOf(rs.value(row, 1));
        }
        settings.course = textOf(rs.value(row, 2));
    }
    return settings;
}

namespace {

// The course of a paper row: the course it was composed for (random papers write it in
// every row), else its question's, looked up in the table its type names. Empty texts
// count as no course. The row's own course comes first so that the usual paper needs no
// lookup at all.
QString rowCourseExpression(QVariantList* params) {
    // Builds one WHEN branch per type. A table name cannot be bound, so it goes quoted into the
    // text, while the type is bound; params therefore grows in the order of the placeholders. A
    // type that matches no branch yields null, as does a question that is gone.
    QString lookup = QStringLiteral("CASE p.\"题目类型\"");
    for (const QString& type : questionTypes()) {
        lookup += QStringLiteral(" WHEN ? THEN (SELECT q.\"课程\" FROM %1 q WHERE q.\"ID\" = "
                                 "p.\"题目编号\")")
                      .arg(quotedName(type));
        *params << type;
    }
    return QStringLiteral("COALESCE(NULLIF(p.\"课程\", ''), NULLIF(%1 END, ''))").arg(lookup);
}

} // namespace

QVector<PaperListLine> paperListLines(const clsCurrentDb& db, const QString& after, int limit) {
    // The database groups the names by its own comparison, which ignores letter case. A
    // page starts after the last name of the one before it and walks the name index, so
    // its cost does not grow with the papers before it.
    QVariantList params;
    const Engine& engine = db.engine();
    const QString courses = engine.distinctTexts(rowCourseExpression(&params));
    const QString name = QStringLiteral("p.\"试卷名称\"");
    const QString key = engine.nameKey(name);
    QString where;
    if (!after.isNull()) {
        where = QStringLiteral("WHERE %1 > %2 ").arg(key, engine.nameKey(QStringLiteral("?")));
        params << after;
    }
    QString page;
    if (limit > 0) {
        page = QStringLiteral(" LIMIT ?");
        params << limit;
    }
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT %1, %2, count(*), sum(p.\"题目分值\") FROM \"试卷\" p "
                       "%3GROUP BY %4 ORDER BY %4%5")
            .arg(engine.nameOfGroup(name, QStringLiteral("p.\"ID\"")), courses, where, key, page),
        params);
    QVector<PaperListLine> papers(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        PaperListLine& paper = papers[row];
        paper.name = rs.value(row, 0).toString();
        paper.courses = rs.value(row, 1).toString().split(QChar(0x1f), Qt::SkipEmptyParts);
        paper.questions = rs.value(row, 2).toInt();
        paper.totalScore = rs.value(row, 3).toDouble(); // null: no row has a score
    }
    return papers;
}

QVector<PaperSummary> listPapers(const clsCurrentDb& db) {
    // The database groups the names (its own comparison, which ignores letter case); each
    // paper is then told apart by the first ID among its rows.
    const Engine& engine = db.engine();
    const QString name = QStringLiteral("\"试卷名称\"");
    // The inner query gives one line per paper and type. If a paper has 选择题 in rows 5 and 6 and
    // 填空题 in row 3, their firstRow is 5 and 3 and paperRow is 3 for both, so 填空题 comes first. The
    // LEFT JOIN keeps papers that have no record.
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT g.\"paperName\", g.\"题目类型\", g.\"rows\", g.\"score\", "
                       "i.\"创建时间\", i.\"版本\", g.\"paperRow\" FROM ("
                       "SELECT %1 AS \"paperName\", \"题目类型\", count(*) AS \"rows\", "
                       "sum(\"题目分值\") AS \"score\", min(\"ID\") AS \"firstRow\", "
                       "min(min(\"ID\")) OVER (PARTITION BY %2) AS \"paperRow\" "
                       "FROM \"试卷\" GROUP BY %2, \"题目类型\") AS g "
                       "LEFT JOIN \"试卷信息\" AS i ON %3 = %4 "
                       "ORDER BY g.\"paperRow\", g.\"firstRow\"")
            .arg(engine.nameOfGroup(name, QStringLiteral("\"ID\"")), engine.nameKey(name),
                 engine.nameKey(QStringLiteral("i.\"试卷名称\"")),
                 engine.nameKey(QStringLiteral("g.\"paperName\""))));
    QVector<PaperSummary> papers;
    QVariant current;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        // Sorting by paperRow puts the lines of one paper next to each other, so a changed value
        // starts the next paper. The ID is compared rather than the name, whose spelling is picked
        // per paper and type and may differ in letter case.
        if (papers.isEmpty() || rs.value(row, 6) != current) {
            current = rs.value(row, 6);
            papers.push_back({rs.value(row, 0).toString(),
                              {},
                              0,
                              timeFromStored(textOf(rs.value(row, 4))),
                              textOf(rs.value(row, 5))});
        }
        // Adds instead of assigning because a null type and an empty one are separate groups in
        // SQL but the same key here.
        papers.last().counts[rs.value(row, 1).toString()] += rs.value(row, 2).toInt();
        papers.last().totalScore += qint64(rs.value(row, 3).toDouble()); // null: no score
    }
    return papers;
}

} // namespace juanzi
