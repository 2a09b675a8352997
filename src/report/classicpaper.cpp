#include "classicpaper.h"

#include "paperreading.h"
#include "wordreport.h"

#include "core/questiontypes.h"
#include "ooxml/docxdocument.h"

#include <array>

namespace juanzi {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kStars = QString(70, QLatin1Char('*'));

// The heading of each section, around its count and scores, in the order of the types.
const std::array<std::pair<const char*, const char*>, kSectionCount> kHeadings = {{
    {"一、单选题( 共", "分 )"},
    {"二、填空题( 共", "分 )"},
    {"三.简答题(共", "分)"},
    {"四.设计题(共", "分)"},
    {"五.计算题(共", "分)"},
}};

class ClassicWriter {
public:
    ClassicWriter(DocxDocument& document, PaperReading& paper, bool answers,
                  const ReportHooks& hooks)
        : document_(document), paper_(paper), answers_(answers), hooks_(hooks), progress_(hooks) {}

    void write() {
        writeTitle();
        progress_.start(paper_.questionCount());
        paper_.readQuestions(hooks_);
        for (int s = 0; s < kSectionCount; ++s)
            writeSection(s);
        put(kLineEnd + kLineEnd + kLineEnd);
    }

private:
    void put(const QString& piece) { document_.body().append(piece); }

    void writeTitle() {
        const QDateTime now = hooks_.now ? hooks_.now() : QDateTime::currentDateTime();
        put(kStars + kLineEnd);
        put(paper_.paperName() + QStringLiteral("试卷 生成时间:") + reportTimeText(now) + kLineEnd);
        put(kStars + kLineEnd);
        put(QStringLiteral("学校___________ 班级________  姓名___________ 得分_____"));
        put(kLineEnd + kLineEnd + kLineEnd);
    }

    void writeSection(int s) {
        const SectionTotals& totals = paper_.section(s);
        if (s > 0)
            put(kLineEnd);
        // "每题" only when every question of the section is worth the same; a section whose
        // scores differ (one changed in the paper editor) gives its real subtotal instead.
        const QString perQuestion = totals.uniform ? QStringLiteral("小题每题") +
                                                         QString::number(totals.score) +
                                                         QStringLiteral("分, 小计")
                                                   : QStringLiteral("小题, 小计");
        put(QString::fromUtf8(kHeadings[size_t(s)].first) + QString::number(totals.count) +
            perQuestion + QString::number(totals.sum) +
            QString::fromUtf8(kHeadings[size_t(s)].second) + kLineEnd);
        int number = 1;
        for (const PaperRow& row : paper_.rows()) {
            if (row.section != s)
                continue;
            writeQuestion(s, paper_.question(row), number++);
            progress_.step();
        }
    }

    void writeQuestion(int s, const QuestionRecord& q, int number) {
        put(QString::number(number) + QStringLiteral(". ") + q.question);
        const QString& type = sectionTypes().at(s);
        if (answers_) {
            QString answer;
            if (type == kFillIn) {
                for (int k = 0; k < q.blanks.size(); ++k)
                    answer += QStringLiteral(" 空") + QString::number(k + 1) + q.blanks.at(k);
            } else {
                answer = q.answer;
            }
            put(kLineEnd + kStars + kLineEnd);
            put(QStringLiteral("     答案  ") + answer + QStringLiteral("\n\r"));
            put(kStars + kLineEnd);
        }
        if (type == kChoice) {
            put(kLineEnd);
            for (int o = 0; o < q.options.size(); ++o)
                put(QStringLiteral(" %1. ").arg(QChar(u'A' + o)) + q.options.at(o) + kLineEnd);
            put(kLineEnd);
        } else if (type == kFillIn) {
            put(kLineEnd + kLineEnd);
        } else {
            const QString path = paper_.documentPath(q.document);
            if (!path.isEmpty())
                document_.insertDocument(path, path);
            put(kLineEnd.repeated(6));
        }
    }

    DocxDocument& document_;
    PaperReading& paper_;
    const bool answers_;
    const ReportHooks& hooks_;
    ReportProgress progress_;
};

} // namespace

void writeClassicPaper(DocxDocument& document, PaperReading& paper, bool answers,
                       const ReportHooks& hooks) {
    ClassicWriter(document, paper, answers, hooks).write();
}

} // namespace juanzi
