/*
 * Fills a database from a JSON document built into the program's resources. The document is read
 * before the write transaction opens; inside it courses are added first, then questions, then
 * papers. Papers must follow questions because a demo paper names its questions by type, course
 * and count, and the IDs it needs exist only once the questions are stored. AddedQuestions carries
 * those IDs from one step to the next.
 */
#include "demobank.h"

#include "paperstore.h"

#include "bank/bankstore.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "core/schema.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The resource lives in a static library: register it before its first use.
static void initDemoResource() {
    // The macro declares a function where it expands, so it must stand outside every namespace;
    // this helper is therefore defined before juanzi opens.
    Q_INIT_RESOURCE(demo);
}

namespace juanzi {

namespace {

// The IDs of the demo's questions by type and course, in the order they were added.
using AddedQuestions = QHash<QPair<QString, QString>, QVector<qint64>>;

QJsonObject loadBank() {
    initDemoResource();
    QFile file(QStringLiteral(":/demo/demo_bank.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("演示题库资源缺失"));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Every column of the first layout but the key is written, a value the demo leaves out as
// empty text; a later column only when the demo gives it.
void insertQuestion(clsCurrentDb& db, const QString& type, const QJsonObject& q,
                    AddedQuestions& added) {
    QVariantMap values;
    // toString() gives empty text for a missing value and also for one that is not a JSON string,
    // so a number in the demo data has to be written as a string to be stored.
    for (const SchemaColumn& c : schemaTableNamed(type).columns)
        if (c.kind != ColumnKind::Key && (c.since == 1 || q.contains(c.name)))
            values.insert(c.name, q.value(c.name).toString());
    const QString course = q.value(QStringLiteral("课程")).toString();
    added[{type, course}] << addQuestion(db, type, values);
}

void insertPaperRows(clsCurrentDb& db, const AddedQuestions& added, const QString& paper,
                     const QString& type, const QString& questionCourse, int count, int score,
                     const QString& paperCourse) {
    // mid() stops at the end of the list: a count of 5 with 3 stored IDs adds 3 rows, and an
    // unknown type and course pair adds none. Papers asking for the same pair start from the same
    // first question.
    for (const qint64 id : added.value({type, questionCourse}).mid(0, count))
        addPaperRow(db, paper, type, id, score,
                    paperCourse.isEmpty() ? QVariant() : QVariant(paperCourse));
}

void insertPaper(clsCurrentDb& db, const AddedQuestions& added, const QJsonObject& paper) {
    const QString name = paper.value(QStringLiteral("name")).toString();
    if (paper.value(QStringLiteral("manual")).toBool()) {
        for (const QJsonValue pick : paper.value(QStringLiteral("picks")).toArray()) {
            const QJsonObject p = pick.toObject();
            insertPaperRows(db, added, name, p.value(QStringLiteral("type")).toString(),
                            p.value(QStringLiteral("course")).toString(),
                            p.value(QStringLiteral("count")).toInt(), 5, QString());
        }
        return;
    }
    const QString course = paper.value(QStringLiteral("course")).toString();
    const QJsonObject types = paper.value(QStringLiteral("types")).toObject();
    for (const QString& type : questionTypes()) {
        // A type the paper does not list reads as an empty array, whose elements convert to 0, so
        // it adds no rows.
        const QJsonArray countScore = types.value(type).toArray();
        insertPaperRows(db, added, name, type, course, countScore.at(0).toInt(),
                        countScore.at(1).toInt(), course);
    }
}

} // namespace

void addDemoBank(clsCurrentDb& db) {
    const QJsonObject bank = loadBank();
    db.inWriteTransaction([&] {
        for (const QJsonValue course : bank.value(QStringLiteral("courses")).toArray())
            addCourse(db, course.toString());
        AddedQuestions added;
        const QJsonObject questions = bank.value(QStringLiteral("questions")).toObject();
        for (const QString& type : questionTypes())
            for (const QJsonValue q : questions.value(type).toArray())
                insertQuestion(db, type, q.toObject(), added);
        for (const QJsonValue paper : bank.value(QStringLiteral("papers")).toArray())
            insertPaper(db, added, paper.toObject());
    });
}

} // namespace juanzi
