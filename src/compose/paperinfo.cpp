/*
 * Keeps one record per paper, written, read and deleted by paper name. Empty texts and minutes of
 * 0 or less are stored as null and read back as empty text and 0.
 */
#include "paperinfo.h"

#include "core/currentdb.h"
#include "core/engine.h"

namespace juanzi {

namespace {
const QString kTable = QStringLiteral("试卷信息");
// Fixed-width fields with the largest unit first make text order equal time order. Writing and
// reading share this format, so changing it would leave stored times unreadable.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QVariant nullIfEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

QString storedTime(const QDateTime& time) {
    return time.toString(kTimeFormat);
}

QDateTime timeFromStored(const QString& text) {
    return QDateTime::fromString(text, kTimeFormat);
}

void addPaperInfo(clsCurrentDb& db, const PaperInfo& info) {
    // Deleting first keeps a single record per name, as readPaperInfo() looks at the first record
    // only.
    deletePaperInfo(db, info.name);
    db.insertRow(
        kTable,
        {"试卷名称", "创建时间", "创建人", "课程", "考试时间", "版本", "多选题评分", "版式"},
        {info.name, storedTime(info.createdAt), nullIfEmpty(info.createdBy),
         nullIfEmpty(info.course), info.examMinutes > 0 ? QVariant(info.examMinutes) : QVariant(),
         nullIfEmpty(info.version), info.multiChoiceScoring.stored(), nullIfEmpty(info.headParts)});
}

std::optional<PaperInfo> readPaperInfo(const clsCurrentDb& db, const QString& name) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"试卷名称\", \"创建时间\", \"创建人\", \"课程\", \"考试时间\", "
                       "\"版本\", \"多选题评分\", \"版式\" FROM \"试卷信息\" WHERE %1")
            .arg(db.engine().sameName(QStringLiteral("试卷名称"))),
        {name});
    if (rs.isEmpty())
        return std::nullopt;
    // Filled by position: the order of the selected columns must match the order of PaperInfo's
    // members, so a new field has to be added at the same place in both.
    return PaperInfo{rs.value(0, 0).toString(),
                     timeFromStored(rs.value(0, 1).toString()),
                     rs.value(0, 2).toString(),
                     rs.value(0, 3).toString(),
                     rs.value(0, 4).toInt(),
                     rs.value(0, 5).toString(),
                     MultiChoiceScoring::fromStored(rs.value(0, 6).toString()),
                     rs.value(0, 7).toString()};
}

void deletePaperInfo(clsCurrentDb& db, const QString& name) {
    db.ExeSql(QStringLiteral("DELETE FROM \"试卷信息\" WHERE %1")
                  .arg(db.engine().sameName(QStringLiteral("试卷名称"))),
              {name});
}

} // namespace juanzi
