/*
 * Builds a paper's score table by knowledge point and cognitive level, and writes it out as an
 * Excel workbook or a Word form. twoWayTableOf does the database reading and leaves only rows of
 * text; both writers work from the TwoWayTable alone. The Word form takes its level columns from
 * the summary's header and its scores from the detail texts, so the column order and header
 * wording set in twoWayTableOf bind the code below it. saveTwoWayTableBeside runs the chain for a
 * planned paper: read, build the workbook, save it.
 */
#include "twowaytable.h"

#include "bank/knowledgetree.h"
#include "compose/papercontent.h"
#include "compose/twowayplan.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/savefile.h"
#include "ooxml/docxdocument.h"
#include "ooxml/ooxmlblocks.h"
#include "ooxml/reportfailure.h"
#include "xlsxbook.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace juanzi {

namespace {

// Two decimals are written first, so there is always a point and the pattern cannot eat the zeros
// of a whole number: 10.00 gives "10", 2.50 gives "2.5", 0.00 gives "0".
QString scoreText(double score) {
    return QString::number(score, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// A knowledge point's row of the summary: its code and name.
struct PointKey {
    // Empty for a question without entries; name then holds the question's own 知识点 text.
    QString code;
    QString name;
};

} // namespace

Result<TwoWayTable> twoWayTableOf(const clsCurrentDb& db, const QString& paper) {
    const PaperContent content = readPaperContent(db, paper);
    if (content.rows.isEmpty())
        return fail(QStringLiteral("没有名为“%1”的试卷,或它没有试题。").arg(paper));
    QString course;
    // The first row that yields a course decides for the whole paper; within a row, rowCourse goes
    // before course.
    for (const PaperContentRow& row : content.rows)
        if (course.isEmpty())
            course = row.rowCourse.toString().isEmpty() ? row.course : row.rowCourse.toString();
    QStringList levels = cognitiveLevels(db, course);
    TwoWayTable table;
    table.paper = paper;
    table.course = course;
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
        // A row whose question no longer exists keeps an empty level and text, but its score still
        // counts.
        if (row.questionExists) {
            const qint64 id = row.questionId.toLongLong();
            // A table name cannot be a bound parameter, so it goes in quoted; the ID is bound.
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
        // A level outside the course's list gets a column after the listed ones, so that its
        // scores are not lost from the totals.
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
            // Code and name together identify a row: one code under two names gives two rows, and
            // questions without entries share a row when their texts are equal.
            const QString k = key.code + QLatin1Char('/') + key.name;
            if (!sum.contains(k))
                points << key;
            // A question of 5 points with two knowledge points adds 2.5 to each, while its detail
            // rows each show the full 5. Adding up the detail rows would therefore count it twice.
            sum[k][level] += score / double(keys.size());
        }
    }
    // Stable, so that points the comparison does not separate stay in the order met.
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
    // The column's key stays the empty text under which such scores were summed; only the header
    // shows a wording for it.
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
            // Totals add the unrounded shares: 10 points over three knowledge points show as 3.33
            // three times, yet add up to 10.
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

// An empty refusal means the sheet was accepted; 汇总 is added only after 细目表 was, and the first
// refusal is what buildXlsx receives.
Result<QByteArray> twoWayTableXlsx(const TwoWayTable& table) {
    return buildXlsx([&](lxw_workbook* book) {
        QString refusal = addLayoutSheet(book, QStringLiteral("细目表"), table.details);
        if (refusal.isEmpty())
            refusal = addLayoutSheet(book, QStringLiteral("汇总"), table.summary);
        return refusal;
    });
}

namespace {

constexpr int kTextWidth = 9298; // A4 less 2.3 cm margins, in twips
const TextStyle kSmallText{18};  // 小五

// The blocks of the form: the summary's level columns give the √ table its columns.
std::string twoWayTableBlocks(const TwoWayTable& table) {
    const QStringList& head = table.summary.first();
    // Drops the code and name in front and 合计 at the end: a header of 5 cells leaves 2 levels. The
    // summary must have its header row.
    const QStringList levels = head.mid(2, head.size() - 3);
    // Must match the header wording in twoWayTableOf, or questions without a level would get no √
    // and drop out of the level totals.
    const QString unlevelled = QStringLiteral("(未定层次)");
    OoxmlBlocks b;
    ParagraphFormat centred;
    centred.align = Align::Center;
    b.paragraph(QStringLiteral("命题双向细目表"), TextStyle{kSizeTitle, true, true}, centred);
    b.paragraph(QStringLiteral("试卷：%1　　课程：%2").arg(table.paper, table.course), {}, centred);

    // One row per question: its knowledge points one line each.
    // Two characters of 小五 to a level's column where the width allows.
    const int fixed = 640 + 900 + 800 + 600 + 700;
    // The fixed columns take 3640, and 1200 is held back for the names, leaving 4458 for levels:
    // six get the full 680 each, seven get 636. The max keeps the divisor above zero.
    const int levelWidth =
        std::min(680, (kTextWidth - fixed - 1200) / int(std::max<qsizetype>(1, levels.size())));
    // The name column takes what is left, so the widths add up to kTextWidth.
    std::vector<int> widths{640, 900, 800, kTextWidth - fixed - levelWidth * int(levels.size())};
    widths.resize(widths.size() + size_t(levels.size()), levelWidth);
    widths.push_back(600);
    widths.push_back(700);
    std::vector<TableRow> rows;
    rows.push_back({QStringList{QStringLiteral("题号"), QStringLiteral("题型"),
                                QStringLiteral("知识点编码"), QStringLiteral("知识点")} +
                    levels + QStringList{QStringLiteral("分值"), QStringLiteral("预估难度")}});
    QHash<QString, double> levelScore;
    QHash<QString, int> levelCount;
    double total = 0;
    // Starts after the header. The inner loop moves i past all rows with the same 题号, which relies
    // on a question's rows standing together.
    for (int i = 1; i < table.details.size();) {
        const QStringList& first = table.details[i];
        QStringList codes;
        QStringList names;
        for (; i < table.details.size() && table.details[i].first() == first.first(); ++i) {
            codes << table.details[i][2];
            names << table.details[i][3];
        }
        const QString level = first[4].isEmpty() ? unlevelled : first[4];
        // Taken once per question from its first row, since each of its rows repeats the full
        // score.
        const double score = first[5].toDouble();
        levelScore[level] += score;
        ++levelCount[level];
        total += score;
        QStringList cells{first[0], first[1], codes.join(u'\n'), names.join(u'\n')};
        for (const QString& l : levels)
            cells << (l == level ? QStringLiteral("√") : QString());
        cells << first[5] << first[6];
        rows.push_back({cells});
    }
    QStringList scores{QStringLiteral("合计"), QStringLiteral("分值"), QString(), QString()};
    QStringList counts{QString(), QStringLiteral("题数"), QString(), QString()};
    for (const QString& l : levels) {
        scores << scoreText(levelScore.value(l));
        counts << QString::number(levelCount.value(l));
    }
    scores << scoreText(total) << QString();
    // Counted before the two total rows are added, so only the header has to be taken off.
    counts << QString::number(rows.size() - 1) << QString();
    rows.push_back({scores});
    rows.push_back({counts});
    b.table(widths, rows, true, kSmallText);

    ParagraphFormat caption;
    caption.spaceBefore = 240;
    // Keeps the caption on the same page as the start of its table.
    caption.keepNext = true;
    b.paragraph(QStringLiteral("各知识点在各认知层次的分值"), TextStyle{kSizeBody, true}, caption);
    // One more than the levels, for 合计. Five levels give 800 each, six give 5400 / 7 = 771; the
    // name column keeps at least 2998.
    const int sumWidth = std::min(800, 5400 / int(levels.size() + 1));
    std::vector<int> sumWidths{900, kTextWidth - 900 - sumWidth * int(levels.size() + 1)};
    sumWidths.resize(sumWidths.size() + size_t(levels.size()) + 1, sumWidth);
    std::vector<TableRow> summary;
    for (const QStringList& line : table.summary)
        summary.push_back({line});
    b.table(sumWidths, summary, true, kSmallText);

    ParagraphFormat signatures;
    signatures.spaceBefore = 480;
    b.paragraph(QStringLiteral("命题人：__________　　审核人：__________　　日期：__________"), {},
                signatures);
    return b.take();
}

} // namespace

// A ReportFailure thrown while the document is built becomes a failed result, so callers have one
// way to check.
Result<QByteArray> twoWayTableDocx(const TwoWayTable& table) {
    try {
        ReadBudget budget;
        DocxDocument document(blankA4Package(), QStringLiteral("命题双向细目表"), budget);
        document.insertBlocks(twoWayTableBlocks(table));
        return document.finish();
    } catch (const ReportFailure& e) {
        return fail(QStringLiteral("无法生成命题双向细目表：%1").arg(e.text()));
    }
}

Result<QString> saveTwoWayTableBeside(const clsCurrentDb& db, const QString& paper,
                                      const QString& document) {
    // A placeholder failure, replaced only when the paper has a plan; planned must be checked
    // before table.
    Result<TwoWayTable> table = fail(QString());
    bool planned = false;
    if (const Status read = dbStatus([&] {
            planned = !storedPlan(db, paper).isEmpty();
            if (planned)
                table = twoWayTableOf(db, paper);
        });
        !read)
        return read.failure();
    // Success with an empty path, which callers must tell apart from a written file.
    if (!planned)
        return QString();
    if (!table)
        return table.failure();
    const Result<QByteArray> xlsx = twoWayTableXlsx(*table);
    if (!xlsx)
        return xlsx.failure();
    // Only the folder comes from the document; the file is named after the paper.
    const QString file = QFileInfo(document).absoluteDir().filePath(
        QStringLiteral("%1（命题双向细目表）.xlsx").arg(paper));
    if (const Status saved = saveFileWhole(file, *xlsx); !saved)
        return saved.failure();
    return file;
}

} // namespace juanzi
