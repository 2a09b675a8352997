#include "twowaytable.h"

#include "bank/knowledgetree.h"
#include "compose/papercontent.h"
#include "compose/twowayplan.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/savefile.h"
#include "xlsxbook.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace juanzi {

namespace {

QString scoreText(double score) {
    return QString::number(score, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// A knowledge point's row of the summary: its code and name.
struct PointKey {
    QString code;
    QString name;
};

} // namespace

Result<TwoWayTable> twoWayTableOf(const clsCurrentDb& db, const QString& paper) {
    const PaperContent content = readPaperContent(db, paper);
    if (content.rows.isEmpty())
        return fail(QStringLiteral("没有名为“%1”的试卷,或它没有试题。").arg(paper));
    QString course;
    for (const PaperContentRow& row : content.rows)
        if (course.isEmpty())
            course = row.rowCourse.toString().isEmpty() ? row.course : row.rowCourse.toString();
    QStringList levels = cognitiveLevels(db, course);
    TwoWayTable table;
    table.details << QStringList{QStringLiteral("题号"),       QStringLiteral("题型"),
                                 QStringLiteral("知识点编码"), QStringLiteral("知识点"),
                                 QStringLiteral("认知层次"),   QStringLiteral("分值"),
                                 QStringLiteral("预估难度")};
    QVector<PointKey> points;                   // in the order met
    QHash<QString, QHash<QString, double>> sum; // by point key "code/name", then level
    for (int i = 0; i < content.rows.size(); ++i) {
        const PaperContentRow& row = content.rows[i];
        const double score = row.score.toDouble();
        QString level;
        QString text;
        QVector<KnowledgeEntry> entries;
        if (row.questionExists) {
            const qint64 id = row.questionId.toLongLong();
            const Recordset rs = db.OpenRecordset(
                QStringLiteral("SELECT \"认知层次\", \"知识点\" FROM %1 WHERE \"ID\" = ?")
                    .arg(quotedName(row.type)),
                {id});
            if (rs.RecordCount() > 0) {
                level = rs.value(0, 0).toString();
                text = rs.value(0, 1).toString();
            }
            entries = pointsOfQuestion(db, row.type, id);
        }
        if (!level.isEmpty() && !levels.contains(level))
            levels << level;
        QVector<PointKey> keys;
        for (const KnowledgeEntry& e : entries)
            keys.push_back({e.code, e.name});
        if (keys.isEmpty())
            keys.push_back({QString(), text});
        for (const PointKey& key : keys) {
            table.details << QStringList{
                QString::number(i + 1), row.type,      key.code, key.name, level,
                scoreText(score),       row.difficulty};
            const QString k = key.code + QLatin1Char('/') + key.name;
            if (!sum.contains(k))
                points << key;
            sum[k][level] += score / double(keys.size());
        }
    }
    std::stable_sort(points.begin(), points.end(), [](const PointKey& a, const PointKey& b) {
        if (a.code.isEmpty() != b.code.isEmpty())
            return b.code.isEmpty(); // texts of no entry last
        return codeBefore(a.code, b.code);
    });
    const bool unlevelled = [&] {
        for (const auto& byLevel : std::as_const(sum))
            if (byLevel.contains(QString()))
                return true;
        return false;
    }();
    QStringList columns = levels;
    if (unlevelled)
        columns << QString();
    QStringList header{QStringLiteral("知识点编码"), QStringLiteral("知识点")};
    for (const QString& level : columns)
        header << (level.isEmpty() ? QStringLiteral("(未定层次)") : level);
    header << QStringLiteral("合计");
    table.summary << header;
    QHash<QString, double> columnTotals;
    double total = 0;
    for (const PointKey& key : std::as_const(points)) {
        const QHash<QString, double>& byLevel = sum[key.code + QLatin1Char('/') + key.name];
        QStringList line{key.code, key.name};
        double rowTotal = 0;
        for (const QString& level : columns) {
            const double s = byLevel.value(level);
            line << (s > 0 ? scoreText(s) : QString());
            rowTotal += s;
            columnTotals[level] += s;
        }
        line << scoreText(rowTotal);
        total += rowTotal;
        table.summary << line;
    }
    QStringList last{QStringLiteral("合计"), QString()};
    for (const QString& level : columns)
        last << scoreText(columnTotals.value(level));
    last << scoreText(total);
    table.summary << last;
    return table;
}

Result<QByteArray> twoWayTableXlsx(const TwoWayTable& table) {
    return buildXlsx([&](lxw_workbook* book) {
        QString refusal = addLayoutSheet(book, QStringLiteral("细目表"), table.details);
        if (refusal.isEmpty())
            refusal = addLayoutSheet(book, QStringLiteral("汇总"), table.summary);
        return refusal;
    });
}

Result<QString> saveTwoWayTableBeside(const clsCurrentDb& db, const QString& paper,
                                      const QString& document) {
    Result<TwoWayTable> table = fail(QString());
    bool planned = false;
    if (const Status read = dbStatus([&] {
            planned = !storedPlan(db, paper).isEmpty();
            if (planned)
                table = twoWayTableOf(db, paper);
        });
        !read)
        return read.failure();
    if (!planned)
        return QString();
    if (!table)
        return table.failure();
    const Result<QByteArray> xlsx = twoWayTableXlsx(*table);
    if (!xlsx)
        return xlsx.failure();
    const QString file = QFileInfo(document).absoluteDir().filePath(
        QStringLiteral("%1（命题双向细目表）.xlsx").arg(paper));
    if (const Status saved = saveFileWhole(file, *xlsx); !saved)
        return saved.failure();
    return file;
}

} // namespace juanzi
