/*
 * Fills a bank with the sample courses, questions and papers of a JSON file compiled into the
 * program. The JSON is read first, then one write transaction inserts the three groups in that
 * order. The order matters: a paper names no question IDs, only types, courses and counts, and
 * firstIds() looks the IDs up among the questions already in the bank.
 */
#include "demobank.h"

#include "currentdb.h"
#include "questiontypes.h"
#include "schema.h"
#include "sqlengine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The resource lives in a static library: register it before its first use.
static void initDemoResource() {
    // Q_INIT_RESOURCE declares a function where it is expanded, so it must stand outside any
    // namespace.
    Q_INIT_RESOURCE(demo);
}

namespace juanzi {

namespace {

QJsonObject loadBank() {
    initDemoResource();
    QFile file(QStringLiteral(":/demo/demo_bank.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("演示题库资源缺失"));
    // JSON that does not parse gives an empty object, and AddDemoBank then inserts nothing.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The column list comes from the schema, not the JSON: a JSON key that is no column is ignored,
// and a column without a JSON string gets a null string.
void insertQuestion(const clsCurrentDb& db, const QString& type, const QJsonObject& q) {
    QStringList columns;
    QStringList markers;
    QVariantList values;
    for (const QString& c : QuestionColumns(type)) {
        // Left out so that the database gives the key.
        if (c == QLatin1String("ID"))
            continue;
        columns << sqlengine::quoted(c);
        markers << QStringLiteral("?");
        values << q.value(c).toString();
    }
    db.ExeSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(sqlengine::quoted(type), columns.join(QLatin1Char(',')),
                       markers.join(QLatin1Char(','))),
              values);
}

// Question IDs count per table, so a row needs type and ID together to name its question.
void insertPaperRow(const clsCurrentDb& db, const QString& paper, const QString& type, int id,
                    int score, const QString& course) {
    db.ExeSql(QStringLiteral("INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\", "
                             "\"题目分值\", \"课程\") VALUES (?, ?, ?, ?, ?)"),
              {paper, type, id, score, course.isEmpty() ? QVariant() : QVariant(course)});
}

// The IDs of the first `count` questions of a type and course.
QVariantList firstIds(const clsCurrentDb& db, const QString& type, const QString& course,
                      int count) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"ID\" FROM %1 WHERE \"课程\" = ? ORDER BY \"ID\" LIMIT ?")
            .arg(sqlengine::quoted(type)),
        {course, count});
    QVariantList ids;
    for (int i = 0; i < rs.RecordCount(); ++i)
        ids << rs.value(i, 0);
    return ids;
}

void insertPaper(const clsCurrentDb& db, const QJsonObject& paper) {
    const QString name = paper.value(QStringLiteral("name")).toString();
    // A manual paper lists picks of type, course and count; each question scores 5 and its row has
    // no course.
    if (paper.value(QStringLiteral("manual")).toBool()) {
        for (const QJsonValue& pick : paper.value(QStringLiteral("picks")).toArray()) {
            const QJsonObject p = pick.toObject();
            const QString type = p.value(QStringLiteral("type")).toString();
            for (const QVariant& id :
                 firstIds(db, type, p.value(QStringLiteral("course")).toString(),
                          p.value(QStringLiteral("count")).toInt()))
                insertPaperRow(db, name, type, id.toInt(), 5, QString());
        }
        return;
    }
    const QString course = paper.value(QStringLiteral("course")).toString();
    const QJsonObject types = paper.value(QStringLiteral("types")).toObject();
    for (const QString& type : QuestionTypes()) {
        // The entry is [count, score]: [4, 10] adds the first four questions at 10 points each. A
        // type the paper lacks gives an empty array, whose at(0) reads as 0, so no row is added.
        const QJsonArray countScore = types.value(type).toArray();
        for (const QVariant& id : firstIds(db, type, course, countScore.at(0).toInt()))
            insertPaperRow(db, name, type, id.toInt(), countScore.at(1).toInt(), course);
    }
}

} // namespace

void AddDemoBank(const clsCurrentDb& db) {
    const QJsonObject bank = loadBank();
    db.InWriteTransaction([&] {
        for (const QJsonValue& course : bank.value(QStringLiteral("courses")).toArray())
            db.ExeSql(QStringLiteral("INSERT INTO \"课程\" (\"课程名称\") VALUES (?)"),
                      {course.toString()});
        const QJsonObject questions = bank.value(QStringLiteral("questions")).toObject();
        for (const QString& type : QuestionTypes())
            for (const QJsonValue& q : questions.value(type).toArray())
                insertQuestion(db, type, q.toObject());
        for (const QJsonValue& paper : bank.value(QStringLiteral("papers")).toArray())
            insertPaper(db, paper.toObject());
    });
}

} // namespace juanzi
