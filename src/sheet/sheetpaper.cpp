/*
 * Reads a paper from the bank and reduces it to what one answer sheet for its versions needs.
 * readSheetPaper works out the base name, looks for versions A to F, reads their questions through
 * questionsOf and merges them if kinds and scores agree. questionsOf asks optionCounts once for
 * each choice type it meets and keeps the answer. A bad score, differing versions or an empty
 * paper come back as failures, and so does a DbError thrown on the way.
 */
#include "sheetpaper.h"

#include "compose/papercontent.h"
#include "compose/paperinfo.h"
#include "core/answerforms.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "core/schema.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace juanzi {

namespace {

// The most versions a paper is composed with, A to F.
constexpr int kMaxVersions = 6;

// The option count of each 选择题 or 多选题 of `type` on the paper, by question ID: up to its
// last option holding text, at least two.
QHash<qint64, int> optionCounts(const clsCurrentDb& db, const QString& paper, const QString& type) {
    QStringList columns;
    for (const QString& c : schemaTableNamed(type).columnsOf(QuestionPart::Option))
        columns << quotedName(c);
    // Table and column names cannot be bound as values, so they are quoted into the text, while
    // the paper and the type are bound in the order of their conditions. The ID is column 0, so
    // option c is read at c + 1.
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"ID\", %1 FROM %2 WHERE \"ID\" IN (SELECT \"题目编号\" FROM "
                       "\"试卷\" WHERE %3 AND \"题目类型\" = ?)")
            .arg(columns.join(QStringLiteral(", ")), quotedName(type),
                 db.engine().sameName(QStringLiteral("试卷名称"))),
        {paper, type});
    QHash<qint64, int> counts;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList options;
        for (int c = 0; c < columns.size(); ++c)
            options << rs.value(r, c + 1).toString();
        counts.insert(rs.value(r, 0).toLongLong(), std::max(optionCount(options), kMinOptions));
    }
    return counts;
}

// The paper's questions in the standard paper's order (the documents' order of
// readPaperContent), numbered through. A score that is no number fails.
Result<QVector<SheetQuestion>> questionsOf(const clsCurrentDb& db, const QString& paper) {
    QVector<SheetQuestion> questions;
    QHash<QString, QHash<qint64, int>> options; // type → question ID → option count
    for (const PaperContentRow& row : readPaperContent(db, paper).rows) {
        bool ok = false;
        // Text is read in the C locale, so "2.5" parses alike whatever the system's settings. A
        // null score is refused below rather than counted as 0.
        const double score = row.score.typeId() == QMetaType::QString
                                 ? QLocale::c().toDouble(row.score.toString().trimmed(), &ok)
                                 : row.score.toDouble(&ok);
        if (!ok || row.score.isNull() || score < 0 || score > kInt16Max)
            return fail(QStringLiteral("试卷 %1 中%2的题目分值 \"%3\" 不是有效的分数:"
                                       "请在组卷中改正")
                            .arg(paper, row.type, row.score.toString()));
        // The number is the place in the list, from 1. Scores become whole points: 2.5 is rounded
        // to 3.
        SheetQuestion q{int(questions.size()) + 1, row.type, 0, qRound(score)};
        if (hasOptions(row.type)) {
            if (!options.contains(row.type))
                options.insert(row.type, optionCounts(db, paper, row.type));
            q.options = options[row.type].value(row.questionId.toLongLong(), kMinOptions);
        } else if (row.type == kTrueFalse) {
            q.options = 2;
        }
        questions << q;
    }
    return questions;
}

// Compares place by place, and is false when the lengths differ. Option counts are left out
// because the caller merges them.
bool sameKinds(const QVector<SheetQuestion>& a, const QVector<SheetQuestion>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SheetQuestion& x, const SheetQuestion& y) {
                          return x.type == y.type && x.score == y.score;
                      });
}

} // namespace

Result<SheetPaper> readSheetPaper(const clsCurrentDb& db, const QString& paper) {
    try {
        QString base = paper;
        const std::optional<PaperInfo> info = readPaperInfo(db, paper);
        // For a paper 期中A卷 whose info names version A, the last two characters go and the base is
        // 期中. A name that merely ends in A卷 stays whole.
        if (info && !info->version.isEmpty() &&
            paper.endsWith(info->version + QStringLiteral("卷")))
            base = paper.chopped(info->version.size() + 1);
        SheetPaper sheet;
        QStringList names;
        for (int v = 0; v < kMaxVersions; ++v) {
            const QString letter(QChar(u'A' + v));
            const QString name = base + letter + QStringLiteral("卷");
            const std::optional<PaperInfo> versionInfo = readPaperInfo(db, name);
            // The name alone is not enough: the paper's info must name the same letter. Letters
            // may have gaps, such as A and C.
            if (versionInfo && versionInfo->version == letter) {
                sheet.versions << letter;
                names << name;
            }
        }
        // With no version found, the paper itself is read and `versions` stays empty.
        if (names.isEmpty())
            names << paper;
        for (const QString& name : names) {
            Result<QVector<SheetQuestion>> read = questionsOf(db, name);
            if (!read)
                return read.failure();
            const QVector<SheetQuestion>& questions = *read;
            // The first version that holds questions becomes the pattern for those after it.
            if (questions.isEmpty())
                continue;
            if (sheet.questions.isEmpty()) {
                sheet.questions = questions;
                continue;
            }
            if (!sameKinds(sheet.questions, questions))
                return fail(QStringLiteral("试卷 %1 的各卷型题型、题数或分值不同,"
                                           "无法共用一张答题卡:请为各卷型分别组织考试")
                                .arg(base),
                            name);
            // If question 3 has 4 options in A and 5 in B, the sheet prints 5.
            for (int i = 0; i < questions.size(); ++i)
                sheet.questions[i].options =
                    std::max(sheet.questions[i].options, questions[i].options);
        }
        if (sheet.questions.isEmpty())
            return fail(QStringLiteral("试卷 %1 中没有题目,无法生成答题卡:请先组卷").arg(paper));
        return sheet;
    } catch (const DbError& e) {
        return fail(e.text());
    }
}

} // namespace juanzi
