#include "sheetpaper.h"

#include "compose/paperinfo.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "ooxml/reportfailure.h"
#include "report/paperreading.h"

#include <algorithm>

namespace juanzi {

namespace {

// The most versions a paper is composed with, A to F.
constexpr int kMaxVersions = 6;

// The paper's questions in the standard paper's order: the kinds in the order of
// questionTypes(), each kind's rows in the paper's order.
QVector<SheetQuestion> questionsOf(const clsCurrentDb& db, const QString& name) {
    PaperReading paper(db, name);
    paper.readRecords();
    QVector<SheetQuestion> questions;
    for (const QString& type : questionTypes())
        for (const PaperRow& row : paper.rows()) {
            if (sectionTypes().at(row.section) != type)
                continue;
            SheetQuestion q{int(questions.size()) + 1, type, 0, row.score};
            if (hasOptions(type))
                q.options = int(paper.question(row).options.size());
            else if (type == kTrueFalse)
                q.options = 2;
            questions << q;
        }
    return questions;
}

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
        if (info && !info->version.isEmpty() &&
            paper.endsWith(info->version + QStringLiteral("卷")))
            base = paper.chopped(info->version.size() + 1);
        SheetPaper sheet;
        QStringList names;
        for (int v = 0; v < kMaxVersions; ++v) {
            const QString letter(QChar(u'A' + v));
            const QString name = base + letter + QStringLiteral("卷");
            const std::optional<PaperInfo> versionInfo = readPaperInfo(db, name);
            if (versionInfo && versionInfo->version == letter) {
                sheet.versions << letter;
                names << name;
            }
        }
        if (names.isEmpty())
            names << paper;
        for (const QString& name : names) {
            QVector<SheetQuestion> questions = questionsOf(db, name);
            if (questions.isEmpty())
                continue;
            if (sheet.questions.isEmpty()) {
                sheet.questions = questions;
                continue;
            }
            if (!sameKinds(sheet.questions, questions))
                return fail(QStringLiteral("试卷 %1 的各卷型题型、题数或分值不同，"
                                           "无法共用一张答题卡：请为各卷型分别组织考试")
                                .arg(base),
                            name);
            for (int i = 0; i < questions.size(); ++i)
                sheet.questions[i].options =
                    std::max(sheet.questions[i].options, questions[i].options);
        }
        if (sheet.questions.isEmpty())
            return fail(QStringLiteral("试卷 %1 中没有题目，无法生成答题卡：请先组卷").arg(paper));
        return sheet;
    } catch (const ReportFailure& e) {
        return fail(e.text());
    } catch (const DbError& e) {
        return fail(e.text());
    }
}

} // namespace juanzi
