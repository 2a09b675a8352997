/*
 * Reads and adds the bank's questions, courses and knowledge points, and finds a question whose
 * text repeats another's. A question type is also its table's name, so it goes into the SQL text
 * through quotedName, while values are bound as parameters. The functions that return questions or
 * search their texts first check the type with isQuestionType and give nothing for another name.
 * The duplicate search lets the database narrow the candidates and makes the final comparison
 * here.
 */
#include "bankstore.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/knowledgelinks.h"
#include "core/questiontypes.h"
#include "stemnormal.h"

#include <limits>

namespace juanzi {

namespace {

// Rows of ID and 题目 as questions; a null text is empty.
QVector<QuestionItem> questionItems(const Recordset& rs) {
    QVector<QuestionItem> items;
    items.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QVariant text = rs.value(row, 1);
        items.push_back(
            {rs.value(row, 0).toLongLong(), text.isNull() ? QString() : text.toString()});
    }
    return items;
}

} // namespace

QVector<QuestionItem> readQuestionItems(const clsCurrentDb& db, const QString& type,
                                        const std::optional<QString>& difficulty,
                                        const std::optional<QString>& course) {
    if (!isQuestionType(type))
        return {};
    // The condition that is always true lets each optional filter be appended with AND, whether or
    // not another precedes it.
    QString sql =
        QStringLiteral("SELECT \"ID\", \"题目\" FROM %1 WHERE 1 = 1").arg(quotedName(type));
    // Values must be added in the order in which their placeholders appear in the SQL.
    QVariantList params;
    if (difficulty) {
        sql += QStringLiteral(" AND \"难易度\" = ?");
        params << *difficulty;
    }
    if (course) {
        sql += QStringLiteral(" AND ") + db.engine().sameName(QStringLiteral("课程"));
        params << *course;
    }
    return questionItems(db.OpenRecordset(sql, params));
}

QVector<QuestionItem> readQuestionTexts(const clsCurrentDb& db, const QString& type) {
    if (!isQuestionType(type))
        return {};
    return questionItems(db.OpenRecordset(
        QStringLiteral("SELECT \"ID\", \"题目\" FROM %1 ORDER BY \"ID\"").arg(quotedName(type))));
}

// Makes no check of the type, which must name a table with a 课程 column.
int countQuestions(const clsCurrentDb& db, const QString& type, const QString& course) {
    return db
        .LookupFirstValue(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                              .arg(quotedName(type), db.engine().sameName(QStringLiteral("课程"))),
                          {course})
        .toInt();
}

namespace {

// Characters a text must hold to normalise to the stem, at most this many: the database
// narrows the rows by them before any row is read.
constexpr int kStemKeyCharacters = 4;
// Candidate rows read per query.
constexpr int kStemPageRows = 2000;

// Picks distinct characters in stem order, skipping those that normalising may change, since a
// stored text could hold them in another form. A short stem may give fewer keys, which only
// narrows less.
QStringList stemKeyCharacters(const QString& stem) {
    QStringList keys;
    for (const QChar c : stem) {
        const QString key(c);
        if (keptAsIsInStem(c) && !keys.contains(key))
            keys << key;
        if (keys.size() == kStemKeyCharacters)
            break;
    }
    return keys;
}

} // namespace

// The SQL conditions may let through too many rows but must not drop a true match; comparing
// normalised stems decides. Pages run in ascending ID, so the first match has the least ID.
std::optional<qint64> questionWithSameStem(const clsCurrentDb& db, const QString& type,
                                           const QString& text, std::optional<qint64> except) {
    const QString stem = normalizedStem(text);
    if (stem.isEmpty() || !isQuestionType(type))
        return std::nullopt;
    // Normalising never lengthens a text, and keeps the key characters as they are.
    QString narrowing = QStringLiteral("length(\"题目\") >= ?");
    // Counts code points, not UTF-16 units: a character outside the basic plane takes two units,
    // and counting it twice could set the minimum too high and lose a match.
    QVariantList narrowingValues{qsizetype(stem.toUcs4().size())};
    for (const QString& key : stemKeyCharacters(stem)) {
        narrowing += QStringLiteral(" AND \"题目\" LIKE ?");
        narrowingValues << QStringLiteral("%") + key + QStringLiteral("%");
    }
    if (except) {
        narrowing += QStringLiteral(" AND \"ID\" <> ?");
        narrowingValues << *except;
    }
    // The ID condition comes last, so its value can be appended to narrowingValues anew for each
    // page.
    const QString page = QStringLiteral("SELECT \"ID\", \"题目\" FROM %1 WHERE %2 AND \"ID\" > ? "
                                        "ORDER BY \"ID\" LIMIT %3")
                             .arg(quotedName(type), narrowing)
                             .arg(kStemPageRows);
    // The lowest possible start, so negative IDs are covered as well.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const Recordset rs = db.OpenRecordset(page, narrowingValues + QVariantList{after});
        for (int row = 0; row < rs.RecordCount(); ++row) {
            if (normalizedStem(rs.value(row, 1).toString()) == stem)
                return rs.value(row, 0).toLongLong();
        }
        // A page that is not full is the last: 4500 candidates take pages of 2000, 2000 and 500.
        // After exactly 2000, a second, empty page ends the loop here, before the last row is
        // asked for below.
        if (rs.RecordCount() < kStemPageRows)
            return std::nullopt;
        after = rs.value(rs.RecordCount() - 1, 0).toLongLong();
    }
}

QStringList knowledgePoints(const clsCurrentDb& db) {
    // The names of the tree's entries: one read over the index of 名称.
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT DISTINCT \"名称\" FROM \"知识点\" WHERE \"名称\" <> ''"));
    QStringList points;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QString point = rs.value(row, 0).toString();
        // The SQL removes only empty names; one made up of spaces is dropped here.
        if (!point.trimmed().isEmpty())
            points << point;
    }
    points.sort();
    return points;
}

qint64 addQuestion(clsCurrentDb& db, const QString& type, const QVariantMap& values) {
    qint64 id = 0;
    // The row and its links are written in one transaction, so a failure while linking does not
    // leave an unlinked question behind.
    db.inWriteTransaction([&] {
        // keys() and values() of a map follow the same key order, so each column meets its own
        // value.
        id = db.insertRow(type, values.keys(), values.values()).toLongLong();
        const QString point = values.value(QStringLiteral("知识点")).toString();
        if (!point.trimmed().isEmpty())
            relinkQuestion(db, type, id, values.value(QStringLiteral("课程")).toString(), point);
    });
    return id;
}

qint64 addCourse(clsCurrentDb& db, const QString& name) {
    return db.insertRow(QStringLiteral("课程"), {QStringLiteral("课程名称")}, {name}).toLongLong();
}

// Unlike knowledgePoints, neither sorts nor removes duplicates or blanks.
QStringList courseNames(const clsCurrentDb& db) {
    const Recordset rs = db.OpenRecordset(QStringLiteral("SELECT \"课程名称\" FROM \"课程\""));
    QStringList names;
    for (int row = 0; row < rs.RecordCount(); ++row)
        names << rs.value(row, 0).toString();
    return names;
}

} // namespace juanzi
