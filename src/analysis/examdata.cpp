/*
 * Reads an exam from the database into the form the statistics work on, and saves the written
 * evaluation back. loadExamData finds the exam, reads its header fields and answer key, then the
 * roster and last the answers, because each step needs the one before it. Scores and responses are
 * flat tables with one row per student and one column per item, filled by position. Percentages
 * that are missing or out of range fall back to usual values.
 */
#include "examdata.h"

#include <QHash>
#include <QRegularExpression>
#include <map>

#include "core/currentdb.h"
#include "core/engine.h"
#include "exam/answerkey.h"
#include "exam/examstore.h"

namespace juanzi {

namespace {

// A percentage threshold as recorded, or the usual one when none is.
double percentOr(const QVariant& value, double usual) {
    // A null, a text that is not a number, 0 and 120 all give the usual value, while 72 and 100
    // are kept.
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && !value.isNull() && v > 0 && v <= 100 ? v : usual;
}

} // namespace

// Splits on Western and Chinese commas, semicolons, the enumeration comma and white space, so
// "函数，极限; 连续" gives three points and a name cannot contain a space. Empty text gives an empty
// list.
QStringList knowledgePoints(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,，;；、\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

namespace {

// The 知识点 of each item, read from its question's table.
void readPoints(const clsCurrentDb& db, const std::vector<QVariant>& ids,
                std::vector<StatItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (ids[i].isNull())
            continue;
        items[i].points = knowledgePoints(
            db.LookupFirstValue(QStringLiteral("SELECT \"知识点\" FROM %1 WHERE \"ID\" = ?")
                                    .arg(quotedName(items[i].type)),
                                {ids[i]}));
    }
}

} // namespace

Result<ExamData> loadExamData(const clsCurrentDb& db, const QString& exam,
                              const QStringList& classes) {
    ExamData data;
    std::optional<Exam> found;
    // Starts as a failure with no text, and stays so when the exam is not found. That is why found
    // is tested before key after the read.
    Result<AnswerKey> key = fail(QString());
    const Status read = dbStatus([&] {
        found = findExam(db, exam);
        if (!found)
            return;
        ExamHeader& h = data.exam;
        h.id = found->id;
        h.name = found->name;
        h.paper = found->paper;
        h.papers = found->papers;
        h.date = found->date;
        h.course = found->course;
        h.notes = found->notes;
        h.full = found->fullMarks;
        // What the exam store leaves to the report.
        const Recordset more = db.OpenRecordset(
            QStringLiteral("SELECT \"考试形式\", \"任课教师\", \"评价\", \"及格线\", \"优秀线\" "
                           "FROM \"考试\" WHERE \"ID\" = ?"),
            {found->id});
        h.form = more.value(0, 0).toString();
        h.teacher = more.value(0, 1).toString();
        h.evaluation = more.value(0, 2).toString();
        data.input.passPercent = percentOr(more.value(0, 3), 60);
        data.input.excellentPercent = percentOr(more.value(0, 4), 85);
        key = AnswerKey::read(db, *found);
        if (!key)
            return;
        // The key letters kept are those of the first version; the responses are brought to the
        // same letters further down, so that the two can be compared.
        const QString version = found->versions.value(0);
        for (const KeyItem& k : key->items()) {
            StatItem item;
            item.number = k.number;
            item.type = k.type;
            item.section = k.type;
            item.full = k.fullScore;
            item.key = k.keys.value(version);
            item.optionCount = k.options;
            data.input.items.push_back(item);
            data.questionIds.push_back(k.questionId);
        }
        readPoints(db, data.questionIds, data.input.items);

        QHash<qint64, size_t> studentAt;
        std::vector<QString> versionOf; // per student: the 卷型 sat
        for (const ExamStudent& s : examStudents(db, found->id)) {
            if (!classes.isEmpty() && !classes.contains(s.className))
                continue;
            // The index is taken before the student is appended, so it is the place the student is
            // about to get. Students outside the chosen classes are not entered, and their answers
            // are skipped below.
            studentAt.insert(s.id, data.input.students.size());
            versionOf.push_back(s.version);
            data.studentIds.push_back(s.id);
            data.input.students.push_back({s.examNumber, s.name, s.className, s.absent});
        }
        const size_t k = data.input.items.size();
        // Every place starts as score 0 and no answer, which is what remains for an item that has
        // no row in the table of answers.
        data.input.scores.assign(data.input.students.size() * k, 0.0);
        data.input.responses.assign(data.input.students.size() * k, QString());
        const Recordset results = db.OpenRecordset(
            QStringLiteral("SELECT \"学生\", \"题号\", \"作答\", \"得分\" FROM \"作答\" "
                           "WHERE \"考试\" = ?"),
            {found->id});
        for (int r = 0; r < results.RecordCount(); ++r) {
            const auto student = studentAt.constFind(results.value(r, 0).toLongLong());
            const int number = results.value(r, 1).toInt();
            if (student == studentAt.constEnd() || number < 1 || size_t(number) > k)
                continue;
            // With 40 items, the student at index 2 and question 5 give 2 × 40 + 4 = 84. This
            // relies on the key listing its items in the order of their numbers from 1.
            const size_t at = *student * k + size_t(number - 1);
            // Options are counted in the first version's letters, whatever version was sat.
            data.input.responses[at] = key->firstVersionLetters(
                key->items().at(number - 1), versionOf[*student], results.value(r, 2).toString());
            data.input.scores[at] = results.value(r, 3).toDouble();
        }
    });
    if (!read)
        return read.failure();
    if (!found)
        return fail(QStringLiteral("没有名为“%1”的考试。请先用“exam create”建立考试。").arg(exam));
    if (!key)
        return key.failure();
    // A chosen class that nobody on the roster belongs to is refused by name. Absent students
    // count as members, so a class that missed the exam entirely still passes.
    for (const QString& className : classes) {
        bool named = false;
        for (const StatStudent& s : data.input.students)
            named = named || s.className == className;
        if (!named)
            return fail(QStringLiteral("考试“%1”的名单里没有班级“%2”。请检查班级名称。")
                            .arg(data.exam.name, className));
    }
    return data;
}

// Updates the stored text only; an ExamData loaded earlier keeps the evaluation it was read with.
Status saveEvaluation(clsCurrentDb& db, const QVariant& examId, const QString& text) {
    return dbStatus([&] {
        db.ExeSql(QStringLiteral("UPDATE \"考试\" SET \"评价\" = ? WHERE \"ID\" = ?"),
                  {text, examId});
    });
}

} // namespace juanzi
