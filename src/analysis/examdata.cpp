#include "examdata.h"

#include <QHash>
#include <QRegularExpression>
#include <map>

#include "compose/optionorder.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

namespace juanzi {

namespace {

const QString kOptionLetters = QStringLiteral("ABCDEF");

// A percentage threshold as recorded, or the usual one when none is.
double percentOr(const QVariant& value, double usual) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && !value.isNull() && v > 0 && v <= 100 ? v : usual;
}

} // namespace

QStringList knowledgePoints(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,，;；、\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

std::vector<StatItem> paperItems(const clsCurrentDb& db, const QString& paper) {
    const Recordset rows = db.OpenRecordset(
        QStringLiteral(
            "SELECT \"题目类型\", \"题目编号\", \"题目分值\", \"选项顺序\" FROM \"试卷\" "
            "WHERE %1 ORDER BY \"ID\"")
            .arg(db.engine().sameName(QStringLiteral("试卷名称"))),
        {paper});
    std::vector<StatItem> items;
    for (const QString& type : questionTypes()) {
        const bool options = hasOptions(type);
        // A 填空题 keeps its answers per blank: it has no key to letter.
        QString columns = type == kFillIn ? QStringLiteral("\"ID\", NULL, \"知识点\"")
                                          : QStringLiteral("\"ID\", \"答案\", \"知识点\"");
        if (options)
            for (const QChar letter : kOptionLetters)
                columns += QStringLiteral(", \"%1\"").arg(letter);
        // The records of this type the paper holds, by ID.
        QHash<qlonglong, int> recordAt;
        const Recordset records = db.OpenRecordset(
            QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" IN (SELECT \"题目编号\" FROM \"试卷\" "
                           "WHERE %3 AND \"题目类型\" = ?)")
                .arg(columns, quotedName(type), db.engine().sameName(QStringLiteral("试卷名称"))),
            {paper, type});
        for (int r = 0; r < records.RecordCount(); ++r)
            recordAt.insert(records.value(r, 0).toLongLong(), r);
        for (int r = 0; r < rows.RecordCount(); ++r) {
            if (rows.value(r, 0).toString() != type)
                continue;
            StatItem item;
            item.number = int(items.size()) + 1;
            item.section = type;
            item.type = type;
            item.full = rows.value(r, 2).toDouble();
            const auto found = recordAt.constFind(rows.value(r, 1).toLongLong());
            if (found != recordAt.constEnd()) {
                const int at = *found;
                item.key = records.value(at, 1).toString().trimmed();
                item.points = knowledgePoints(records.value(at, 2).toString());
                if (options) {
                    QStringList stored;
                    for (int o = 0; o < kMaxOptions; ++o)
                        stored << records.value(at, 3 + o).toString();
                    // The options up to the last one holding text, at least two.
                    while (stored.size() > kMinOptions && stored.last().trimmed().isEmpty())
                        stored.removeLast();
                    const PrintedChoice printed =
                        printedChoice(stored, item.key, rows.value(r, 3).toString());
                    item.key = printed.answer;
                    item.optionCount = int(printed.options.size());
                }
            }
            if (type == kTrueFalse)
                item.optionCount = 2;
            items.push_back(item);
        }
    }
    return items;
}

Result<ExamData> loadExamData(const clsCurrentDb& db, const QString& exam,
                              const QStringList& classes) {
    ExamData data;
    const Status read = dbStatus([&] {
        const Recordset head = db.OpenRecordset(
            QStringLiteral("SELECT \"ID\", \"名称\", \"试卷\", \"日期\", \"课程\", \"考试形式\", "
                           "\"任课教师\", \"备注\", \"评价\", \"满分\", \"及格线\", \"优秀线\" "
                           "FROM \"考试\" WHERE %1")
                .arg(db.engine().sameName(QStringLiteral("名称"))),
            {exam});
        if (head.RecordCount() == 0)
            return;
        ExamHeader& h = data.exam;
        h.id = head.value(0, 0);
        h.name = head.value(0, 1).toString();
        h.paper = head.value(0, 2).toString();
        h.date = head.value(0, 3).toString();
        h.course = head.value(0, 4).toString();
        h.form = head.value(0, 5).toString();
        h.teacher = head.value(0, 6).toString();
        h.notes = head.value(0, 7).toString();
        h.evaluation = head.value(0, 8).toString();
        h.full = head.value(0, 9).toDouble();
        data.input.passPercent = percentOr(head.value(0, 10), 60);
        data.input.excellentPercent = percentOr(head.value(0, 11), 85);
        data.input.items = paperItems(db, h.paper);

        const Recordset roster = db.OpenRecordset(
            QStringLiteral("SELECT s.\"ID\", s.\"考号\", s.\"姓名\", s.\"班级\", e.\"缺考\" "
                           "FROM \"考试学生\" e JOIN \"学生\" s ON s.\"ID\" = e.\"学生\" "
                           "WHERE e.\"考试\" = ? ORDER BY s.\"考号\""),
            {h.id});
        QHash<qlonglong, size_t> studentAt;
        for (int r = 0; r < roster.RecordCount(); ++r) {
            const QString className = roster.value(r, 3).toString();
            if (!classes.isEmpty() && !classes.contains(className))
                continue;
            studentAt.insert(roster.value(r, 0).toLongLong(), data.input.students.size());
            data.input.students.push_back({roster.value(r, 1).toString(),
                                           roster.value(r, 2).toString(), className,
                                           roster.value(r, 4).toInt() != 0});
        }
        const size_t k = data.input.items.size();
        data.input.scores.assign(data.input.students.size() * k, 0.0);
        data.input.responses.assign(data.input.students.size() * k, QString());
        const Recordset results = db.OpenRecordset(
            QStringLiteral("SELECT \"学生\", \"题号\", \"作答\", \"得分\" FROM \"作答\" "
                           "WHERE \"考试\" = ?"),
            {h.id});
        for (int r = 0; r < results.RecordCount(); ++r) {
            const auto student = studentAt.constFind(results.value(r, 0).toLongLong());
            const int number = results.value(r, 1).toInt();
            if (student == studentAt.constEnd() || number < 1 || size_t(number) > k)
                continue;
            const size_t at = *student * k + size_t(number - 1);
            data.input.responses[at] = results.value(r, 2).toString();
            data.input.scores[at] = results.value(r, 3).toDouble();
        }
    });
    if (!read)
        return read.failure();
    if (data.exam.id.isNull())
        return fail(QStringLiteral("没有名为“%1”的考试。请先用“exam create”建立考试。").arg(exam));
    if (data.input.items.empty())
        return fail(QStringLiteral("考试“%1”的试卷“%2”没有题目，无法分析。")
                        .arg(data.exam.name, data.exam.paper));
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

Status saveEvaluation(clsCurrentDb& db, const QVariant& examId, const QString& text) {
    return dbStatus([&] {
        db.ExeSql(QStringLiteral("UPDATE \"考试\" SET \"评价\" = ? WHERE \"ID\" = ?"),
                  {text, examId});
    });
}

} // namespace juanzi
