/*
 * Reads a paper's rows together with their questions, and changes one row at a time. Each change
 * goes through changePaper(), which re-reads the rows and compares them with the caller's snapshot
 * before the change's own lambda writes. Row indexes mean the same in both because both come from
 * readPaperRows(). Once a change has altered a row the snapshot is outdated, so readPaperContent()
 * has to run again before the next change.
 */
#include "papercontent.h"

#include "drawstore.h"
#include "optionorder.h"
#include "paperinfo.h"
#include "paperstore.h"

#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace juanzi {

namespace {

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// The paper's rows of the known types in document order, without their questions.
QVector<PaperContentRow> readPaperRows(const clsCurrentDb& db, const QString& name) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"ID\", \"题目类型\", \"题目编号\", \"题目分值\", \"课程\", "
                       "\"选项顺序\" FROM \"试卷\" WHERE %1 ORDER BY \"ID\"")
            .arg(db.engine().sameName(QStringLiteral("试卷名称"))),
        {name});
    QVector<PaperContentRow> rows;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString type = textOf(rs.value(r, 1));
        // Rows skipped here are also absent from the comparison in samePaperRows(), so a change to
        // them does not make a snapshot stale.
        if (!isQuestionType(type))
            continue;
        PaperContentRow row;
        row.rowId = rs.value(r, 0).toLongLong();
        row.type = type;
        row.questionId = rs.value(r, 2);
        row.score = rs.value(r, 3);
        row.rowCourse = rs.value(r, 4);
        row.optionOrder = rs.value(r, 5);
        rows.push_back(row);
    }
    // The sort has to be stable to keep the ID order within a section: IDs 1 and 3 of the second
    // type and 2 of the first come out as 2, 1, 3.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return questionTypes().indexOf(a.type) < questionTypes().indexOf(b.type);
    });
    return rows;
}

// Fills in each row's question: one query per type the paper holds.
void readQuestions(const clsCurrentDb& db, const QString& name, QVector<PaperContentRow>& rows) {
    for (const QString& type : questionTypes()) {
        if (std::none_of(rows.cbegin(), rows.cend(), [&](const auto& r) { return r.type == type; }))
            continue;
        // Each type has its own table, so a question number means something only together with its
        // type. A deleted question simply yields no record here.
        const Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT \"ID\", \"题目\", \"课程\", \"难易度\" FROM %1 WHERE \"ID\" IN "
                           "(SELECT \"题目编号\" FROM \"试卷\" WHERE %2 AND \"题目类型\" = ?)")
                .arg(quotedName(type), db.engine().sameName(QStringLiteral("试卷名称"))),
            {name, type});
        // Maps a question's ID to its record in `rs`, so several rows naming the same question all
        // find it.
        QHash<qint64, int> byId;
        for (int r = 0; r < rs.RecordCount(); ++r)
            byId.insert(rs.value(r, 0).toLongLong(), r);
        for (PaperContentRow& row : rows) {
            if (row.type != type)
                continue;
            // A null number would convert to 0, so it is treated as not found rather than looked
            // up.
            const auto found = row.questionId.isNull()
                                   ? byId.constEnd()
                                   : byId.constFind(row.questionId.toLongLong());
            row.questionExists = found != byId.constEnd();
            if (!row.questionExists) {
                row.text = missingQuestionText();
                continue;
            }
            row.text = textOf(rs.value(*found, 1));
            row.course = textOf(rs.value(*found, 2));
            row.difficulty = textOf(rs.value(*found, 3));
        }
    }
}

// The paper rows as stored, compared value by value (their questions may change freely).
bool samePaperRows(const QVector<PaperContentRow>& a, const QVector<PaperContentRow>& b) {
    // Given both ends, std::equal also compares the lengths, so an added or removed row counts as
    // a change.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const auto& x, const auto& y) {
        return x.rowId == y.rowId && x.type == y.type && x.questionId == y.questionId &&
               x.score == y.score && x.rowCourse == y.rowCourse && x.optionOrder == y.optionOrder;
    });
}

Failure staleResult() {
    return fail(ContentRefusal::Stale,
                QStringLiteral("该试卷已在别处被修改(另一个窗口或另一台电脑),本次操作没有保存。"
                               "已重新读取试卷内容,请查看后再操作。"));
}

// Runs `write` in one write transaction, only while the paper still holds the rows shown.
Status changePaper(clsCurrentDb& db, const PaperContent& shown, int index,
                   const std::function<Status(const PaperContentRow&)>& write) {
    // Checked before the transaction starts; the writes below rely on it when they use `index`
    // themselves.
    if (index < 0 || index >= shown.rows.size())
        return fail(ContentRefusal::Invalid, QStringLiteral("请先在列表中选中一道题。"));
    Status result;
    try {
        // A refusal leaves through `result` and not as an exception, so the transaction cannot
        // tell it from success. `write` must therefore refuse before its first statement that
        // changes anything.
        db.inWriteTransaction([&] {
            if (!samePaperRows(readPaperRows(db, shown.name), shown.rows)) {
                result = staleResult();
                return;
            }
            // The row comes from the snapshot: its stored values have just been confirmed, but its
            // question's course and difficulty are those of the time it was read.
            result = write(shown.rows.at(index));
        });
    } catch (const DbError& e) {
        return fail(e.text());
    }
    return result;
}

// Leaves the paper name and the type alone, so `from` must be of the same type as the row written;
// otherwise its question number would point into another table.
void setRowQuestion(clsCurrentDb& db, qint64 rowId, const PaperContentRow& from) {
    db.ExeSql(
        QStringLiteral("UPDATE \"试卷\" SET \"题目编号\" = ?, \"题目分值\" = ?, \"课程\" = ?, "
                       "\"选项顺序\" = ? WHERE \"ID\" = ?"),
        {from.questionId, from.score, from.rowCourse, from.optionOrder, rowId});
}

} // namespace

QString missingQuestionText() {
    return QStringLiteral("(该题已从题库删除)");
}

qint64 PaperContent::totalScore() const {
    qint64 total = 0;
    for (const PaperContentRow& row : rows)
        total += row.score.toLongLong();
    return total;
}

PaperContent readPaperContent(const clsCurrentDb& db, const QString& name) {
    PaperContent content{name, readPaperRows(db, name)};
    readQuestions(db, name, content.rows);
    return content;
}

Status removePaperRow(clsCurrentDb& db, const PaperContent& shown, int index) {
    // Deletes by the row's own ID, so another row naming the same question stays.
    return changePaper(db, shown, index, [&](const PaperContentRow& row) -> Status {
        db.ExeSql(QStringLiteral("DELETE FROM \"试卷\" WHERE \"ID\" = ?"), {row.rowId});
        return {};
    });
}

QStringList otherVersions(const clsCurrentDb& db, const QString& paper) {
    const std::optional<PaperInfo> info = readPaperInfo(db, paper);
    // For version "A" the suffix is "A卷", so "期中A卷" leaves the base "期中", from which the other
    // names are built.
    const QString suffix = info ? info->version + QStringLiteral("卷") : QString();
    // The length check also covers the at(0) in the loop below.
    if (!info || info->version.size() != 1 || !paper.endsWith(suffix))
        return {};
    const QString base = paper.chopped(suffix.size());
    QStringList others;
    // Versions are composed together, at most four (A to D), each with its record.
    for (char16_t v = u'A'; v <= u'D'; ++v) {
        const QString name = base + QChar(v) + QStringLiteral("卷");
        if (QChar(v) == info->version.at(0) || !paperExists(db, name))
            continue;
        // The name alone is not enough: the other paper's record must state the same version
        // letter, or it only happens to be named like one.
        const std::optional<PaperInfo> other = readPaperInfo(db, name);
        if (other && other->version == QString(QChar(v)))
            others << name;
    }
    return others;
}

Status replacePaperQuestion(clsCurrentDb& db, const PaperContent& shown, int index,
                            QStringList* sharedWith) {
    return changePaper(db, shown, index, [&](const PaperContentRow& row) -> Status {
        // A question that exists but has no course counts as known: it is replaced by another
        // without one. Only a deleted question depends on the course in the paper row.
        const bool courseKnown = row.questionExists || !row.rowCourse.isNull();
        if (!courseKnown)
            return fail(ContentRefusal::NothingToReplace,
                        QStringLiteral("无法换题:该题已从题库删除,试卷也没有记下它的课程。"
                                       "请删除该题,再用手动组卷添加。"));
        const QString course = row.questionExists ? row.course : textOf(row.rowCourse);
        // Without a known difficulty the draw takes questions of every difficulty.
        const bool difficultyKnown = row.questionExists && !row.difficulty.isEmpty();
        // A question without a course (null or empty) is replaced by another without one.
        QString sql = QStringLiteral("SELECT \"ID\"%1 FROM %2 WHERE ")
                          .arg(optionColumnsOf(row.type), quotedName(row.type));
        // The values are bound by position, so they are appended in the order in which their
        // conditions join the statement.
        QVariantList params;
        if (course.isEmpty()) {
            sql += QStringLiteral("(\"课程\" IS NULL OR \"课程\" = '')");
        } else {
            sql += db.engine().sameName(QStringLiteral("课程"));
            params << course;
        }
        if (difficultyKnown) {
            sql += QStringLiteral(" AND \"难易度\" = ?");
            params << row.difficulty;
        }
        // Questions of the paper itself are never taken; those of its other versions
        // (A卷, B卷 …) only when nothing else is left.
        const auto draw = [&](const QStringList& papers) {
            // One name condition per paper, joined with OR below; the parentheses there keep the
            // type condition applying to all of them.
            QStringList named;
            for (qsizetype i = 0; i < papers.size(); ++i)
                named << db.engine().sameName(QStringLiteral("试卷名称"));
            // The IS NOT NULL matters: a single null in the list would keep NOT IN from ever being
            // true, and no question would be found.
            const QString drawSql =
                sql + QStringLiteral(" AND \"ID\" NOT IN (SELECT \"题目编号\" FROM \"试卷\" "
                                     "WHERE (%1) AND \"题目类型\" = ? AND \"题目编号\" IS NOT "
                                     "NULL) ORDER BY %2 LIMIT 1")
                          .arg(named.join(QStringLiteral(" OR ")), db.engine().randomOrder());
            // A copy, because draw() may run twice. The order is course, difficulty, paper names,
            // type, as in the statement.
            QVariantList drawParams = params;
            for (const QString& paper : papers)
                drawParams << paper;
            drawParams << row.type;
            return db.OpenRecordset(drawSql, drawParams);
        };
        const QStringList siblings = otherVersions(db, shown.name);
        Recordset pick = draw(QStringList{shown.name} + siblings);
        // Without other versions a second draw would exclude just the same questions, so it is
        // skipped.
        if (pick.isEmpty() && !siblings.isEmpty()) {
            pick = draw({shown.name});
            for (const QString& sibling : siblings)
                if (!pick.isEmpty() && sharedWith &&
                    db.OpenRecordset(QStringLiteral("SELECT 1 FROM \"试卷\" WHERE %1 AND "
                                                    "\"题目类型\" = ? AND \"题目编号\" = ?")
                                         .arg(db.engine().sameName(QStringLiteral("试卷名称"))),
                                     {sibling, row.type, pick.value(0, 0)})
                            .RecordCount() > 0)
                    *sharedWith << sibling;
        }
        // Reached when even the questions used by the other versions offer nothing outside this
        // paper.
        if (pick.isEmpty()) {
            const QString courseText = course.isEmpty() ? QStringLiteral("没有课程")
                                                        : QStringLiteral("课程\"%1\"").arg(course);
            const QString difficultyText =
                difficultyKnown ? QStringLiteral("、难易度\"%1\"").arg(row.difficulty) : QString();
            return fail(ContentRefusal::NothingToReplace,
                        QStringLiteral("没有可换的题目:%1%2的%3已全部在本试卷中。"
                                       "请先在题库中添加这类题目。")
                            .arg(courseText, difficultyText, row.type));
        }
        // Starts from the old row so that the score and the row's course carry over.
        PaperContentRow replaced = row;
        replaced.questionId = pick.value(0, 0);
        // A shuffled row keeps its order while it fits the new question's options, else
        // gets an order of their number.
        const int count = optionCountOfRow(pick, 0, 1);
        // A null order stays null and prints as stored. "CADB" is kept for four options, while
        // five get a new order of five letters. With fewer than kMinOptions options the old order
        // stays in the row, but appliedOrder() does not accept it.
        if (!row.optionOrder.isNull() && count >= kMinOptions &&
            row.optionOrder.toString().size() != count)
            replaced.optionOrder = randomOptionOrder(count);
        setRowQuestion(db, row.rowId, replaced);
        return {};
    });
}

Status movePaperRow(clsCurrentDb& db, const PaperContent& shown, int index, int step) {
    return changePaper(db, shown, index, [&](const PaperContentRow& row) -> Status {
        const int other = index + step;
        // Rows are grouped by type, so a neighbour of another type marks the section's end. Steps
        // other than one are refused, since only adjacent rows may swap.
        if ((step != -1 && step != 1) || other < 0 || other >= shown.rows.size() ||
            shown.rows.at(other).type != row.type)
            return fail(ContentRefusal::Invalid,
                        step < 0 ? QStringLiteral("该题已是本题型的第一题,不能再上移。")
                                 : QStringLiteral("该题已是本题型的最后一题,不能再下移。"));
        // The rows keep their places (IDs); their questions, scores and courses change places.
        const PaperContentRow& neighbour = shown.rows.at(other);
        // Both updates take their values from the snapshot, so the first does not lose what the
        // second needs: row 10 with question 7 and row 11 with question 3 become 10 with 3 and 11
        // with 7.
        setRowQuestion(db, row.rowId, neighbour);
        setRowQuestion(db, neighbour.rowId, row);
        return {};
    });
}

Status setPaperRowScore(clsCurrentDb& db, const PaperContent& shown, int index, int score) {
    // Refused before any database access; 0 and 32768 are the nearest values that fail.
    if (score < 1 || score > kInt16Max)
        return fail(
            ContentRefusal::Invalid,
            QStringLiteral("分数 %1 无效:只能是 1 到 %2 之间的整数。").arg(score).arg(kInt16Max));
    return changePaper(db, shown, index, [&](const PaperContentRow& row) -> Status {
        db.ExeSql(QStringLiteral("UPDATE \"试卷\" SET \"题目分值\" = ? WHERE \"ID\" = ?"),
                  {score, row.rowId});
        return {};
    });
}

} // namespace juanzi
