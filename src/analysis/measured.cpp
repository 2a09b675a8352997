/*
 * Stores how questions performed in exams and uses it to judge difficulty. recordMeasured writes a
 * row per question and exam from computed statistics; measuredWhere merges a question's rows into
 * one figure, and the other lookups go through it. expectedMean and measuredShares prefer these
 * figures and fall back on the recorded 难易度, while regradeDifficulty rewrites that 难易度 from them.
 * Both difficulty scales run the same way: a higher share of points means an easier question.
 */
#include "measured.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

namespace juanzi {

namespace {

// Put into the SQL as text, since a table name cannot be a bound parameter; the values are bound.
const QString kTable = QStringLiteral("\"题目统计\"");

// The weighted sums of the rows of one type, by question ID.
QHash<qlonglong, Measured> measuredWhere(const clsCurrentDb& db, const QString& type,
                                         const QVariant& id) {
    // Weighting by 人数 lets large exams count for more: 40 students at 0.5 and 10 at 0.8 give (20 +
    // 8) / 50 = 0.56. The max marks a question as reversed if one of its exams did.
    QString sql = QStringLiteral("SELECT \"题目\", sum(\"人数\"), sum(\"人数\" * \"难度\"), "
                                 "sum(\"人数\" * \"区分度\"), max(\"反向\") FROM %1 WHERE "
                                 "\"题型\" = ?")
                      .arg(kTable);
    QVariantList params{type};
    // An invalid id means all questions of the type.
    if (id.isValid()) {
        sql += QStringLiteral(" AND \"题目\" = ?");
        params << id;
    }
    sql += QStringLiteral(" GROUP BY \"题目\"");
    const Recordset rs = db.OpenRecordset(sql, params);
    QHash<qlonglong, Measured> found;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        Measured m;
        m.students = rs.value(r, 1).toInt();
        // Guards the divisions below; such a question is treated as not measured.
        if (m.students <= 0)
            continue;
        m.p = rs.value(r, 2).toDouble() / m.students;
        m.d = rs.value(r, 3).toDouble() / m.students;
        m.reversed = rs.value(r, 4).toInt() != 0;
        found.insert(rs.value(r, 0).toLongLong(), m);
    }
    return found;
}

} // namespace

// `whole` must be computed from data.input, because items, figures and question IDs are matched by
// index.
Status recordMeasured(clsCurrentDb& db, const ExamData& data, const GroupStats& whole) {
    const int students = whole.totals.present;
    return dbStatus([&] {
        db.inWriteTransaction(
            [&] {
                // Clearing the exam's rows first makes a repeated recording replace the old one,
                // and lets the lookup below find just what this run inserted. Both steps share one
                // transaction, so a failed insert does not lose the old rows.
                db.ExeSql(QStringLiteral("DELETE FROM %1 WHERE \"考试\" = ?").arg(kTable),
                          {data.exam.id});
                // The delete still stands: an exam nobody sat has no measurements.
                if (students == 0)
                    return;
                const QString now =
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                for (size_t i = 0; i < data.input.items.size(); ++i) {
                    const ItemStats& s = whole.items[i];
                    const QVariant& id = data.questionIds[i];
                    // P is NaN for an item without full marks, and there is nothing to store for
                    // it.
                    if (id.isNull() || !std::isfinite(s.p))
                        continue;
                    // A question twice on one paper is measured once, by its first place.
                    if (!db.LookupFirstValue(
                               QStringLiteral("SELECT \"ID\" FROM %1 WHERE \"题型\" = ? AND "
                                              "\"题目\" = ? AND \"考试\" = ?")
                                   .arg(kTable),
                               {data.input.items[i].type, id, data.exam.id})
                             .isEmpty())
                        continue;
                    // An undefined D, as with a single student, is stored as 0 and enters the
                    // weighted mean as such.
                    db.ExeSql(QStringLiteral("INSERT INTO %1 (\"题型\", \"题目\", \"考试\", "
                                             "\"人数\", \"难度\", \"区分度\", \"反向\", \"时间\") "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(kTable),
                              {data.input.items[i].type, id, data.exam.id, students, s.p,
                               std::isfinite(s.d) ? s.d : 0.0, (s.flags & FlagReversed) ? 1 : 0,
                               now});
                }
            },
            QStringLiteral("正在记录题目的实测难度"));
    });
}

QHash<qlonglong, Measured> measuredOfType(const clsCurrentDb& db, const QString& type) {
    return measuredWhere(db, type, {});
}

std::optional<Measured> measuredOf(const clsCurrentDb& db, const QString& type,
                                   const QVariant& id) {
    // An invalid id must stop here: measuredWhere would read it as a request for the whole type,
    // and some other question's figures would come back.
    if (id.isNull() || !id.isValid())
        return std::nullopt;
    const QHash<qlonglong, Measured> found = measuredWhere(db, type, id);
    if (found.isEmpty())
        return std::nullopt;
    // The rows are grouped by question and limited to one ID, so there is a single entry.
    return found.begin().value();
}

QString measuredText(const std::optional<Measured>& m) {
    if (!m)
        return {};
    // Reads, for example, "实测难度 0.56，区分度 0.31（50 人）".
    QString text = QStringLiteral("实测难度 %1，区分度 %2（%3 人）")
                       .arg(m->p, 0, 'f', 2)
                       .arg(m->d, 0, 'f', 2)
                       .arg(m->students);
    if (m->reversed)
        text += QStringLiteral("，反向：请复核");
    return text;
}

// The share of points to expect from a question without measurements. Any other text, an empty one
// included, counts as medium.
double usualDifficulty(const QString& difficulty) {
    if (difficulty == QStringLiteral("容易"))
        return 0.8;
    if (difficulty == QStringLiteral("困难"))
        return 0.4;
    return 0.6;
}

ExpectedMean expectedMean(const clsCurrentDb& db, const QString& paper) {
    const Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT \"题目类型\", \"题目编号\", \"题目分值\" FROM \"试卷\" WHERE %1")
            .arg(db.engine().sameName(QStringLiteral("试卷名称"))),
        {paper});
    // Filled per type when its first question comes up, so a paper runs the summing query once per
    // type and not once per question.
    QHash<QString, QHash<qlonglong, Measured>> byType;
    ExpectedMean e;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const QString type = rows.value(r, 0).toString();
        // Rows of other types add neither to the counts nor to the mean.
        if (!isQuestionType(type))
            continue;
        auto found = byType.find(type);
        if (found == byType.end())
            found = byType.insert(type, measuredOfType(db, type));
        const double score = rows.value(r, 2).toDouble();
        ++e.questions;
        const auto m = found->constFind(rows.value(r, 1).toLongLong());
        // A question worth 5 with a measured 0.56 adds 2.8; an unmeasured 容易 one worth 10 adds 8.
        if (m != found->constEnd()) {
            ++e.measured;
            e.mean += score * m->p;
            continue;
        }
        e.mean +=
            score *
            usualDifficulty(db.LookupFirstValue(
                QStringLiteral("SELECT \"难易度\" FROM %1 WHERE \"ID\" = ?").arg(quotedName(type)),
                {rows.value(r, 1)}));
    }
    return e;
}

// The returned function keeps a reference to db, which must outlive it.
std::function<double(const QString& type, qint64 id, const QString& difficulty)>
measuredShares(const clsCurrentDb& db) {
    // Shared so that copies of the returned function use one cache. A type is read at its first
    // use and not again, so measurements recorded later are not seen by that function.
    auto byType = std::make_shared<QHash<QString, QHash<qlonglong, Measured>>>();
    return [&db, byType](const QString& type, qint64 id, const QString& difficulty) {
        auto found = byType->find(type);
        if (found == byType->end())
            found = byType->insert(type, measuredOfType(db, type));
        const auto m = found->constFind(id);
        return m != found->constEnd() ? m->p : usualDifficulty(difficulty);
    };
}

// The easy line belongs to 容易 and the hard line to 一般: with 0.7 and 0.4, 0.7 is 容易, 0.4 is 一般 and
// 0.39 is 困难.
QString DifficultyBands::gradeOf(double p) const {
    if (p >= easy)
        return QStringLiteral("容易");
    if (p < hard)
        return QStringLiteral("困难");
    return QStringLiteral("一般");
}

Result<Regrade> regradeDifficulty(clsCurrentDb& db, const DifficultyBands& bands, bool dryRun) {
    if (!bands.valid())
        return fail(QStringLiteral("难度分段无效：须 0 < 困难线 < 容易线 ≤ 1，人数至少为 1，例如 "
                                   "--hard 0.4 --easy 0.7。"));
    Regrade done;
    const Status ran = dbStatus([&] {
        const auto body = [&] {
            for (const QString& type : questionTypes()) {
                const QHash<qlonglong, Measured> measured = measuredOfType(db, type);
                QList<qlonglong> ids = measured.keys();
                // QHash has no fixed order; sorting lists the changes by type and then ID, the
                // same way each time.
                std::sort(ids.begin(), ids.end());
                for (const qlonglong id : ids) {
                    const Measured& m = measured[id];
                    if (m.students < bands.minStudents)
                        continue;
                    const QString grade = bands.gradeOf(m.p);
                    const QString table = quotedName(type);
                    const Recordset now = db.OpenRecordset(
                        QStringLiteral("SELECT \"难易度\", \"题目\" FROM %1 WHERE \"ID\" = ?")
                            .arg(table),
                        {id});
                    // Measurements can remain for a question that is no longer in its table.
                    if (now.RecordCount() == 0)
                        continue; // deleted since
                    // Counts questions with enough students, including those whose grade already
                    // fits.
                    ++done.measured;
                    const QString from = now.value(0, 0).toString();
                    if (from == grade)
                        continue;
                    ++done.changed;
                    done.changes.push_back(
                        {type, id, now.value(0, 1).toString(), m.students, m.p, from, grade});
                    // A dry run collects the same changes but writes nothing, which is why it can
                    // do without the write transaction below.
                    if (!dryRun)
                        db.ExeSql(QStringLiteral("UPDATE %1 SET \"难易度\" = ? WHERE \"ID\" = ?")
                                      .arg(table),
                                  {grade, id});
                }
            }
        };
        if (dryRun)
            body();
        else
            db.inWriteTransaction(body, QStringLiteral("正在按实测难度重新评定难易度"));
    });
    // On failure the counts and changes gathered so far are dropped and the error is returned
    // alone.
    if (!ran)
        return ran.failure();
    return done;
}

} // namespace juanzi
