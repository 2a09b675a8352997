#include "classicpaper.h"

#include "choicelayout.h"
#include "inlinepictures.h"
#include "paperreading.h"
#include "wordreport.h"

#include "core/questiontypes.h"
#include "markup/markuptext.h"
#include "ooxml/docxdocument.h"
#include "ooxml/ooxmlblocks.h"

#include <array>

namespace juanzi {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kStars = QString(70, QLatin1Char('*'));

// The heading of each of the five first sections after its numeral, around its count and
// scores; the sections after them (多选题, 判断题) take their type's name. Only sections
// holding questions are printed, numbered in order as "一、", "二、" ….
constexpr int kFixedSections = 5;
const std::array<std::pair<const char*, const char*>, kFixedSections> kHeadings = {{
    {"单选题( 共", "分 )"},
    {"填空题( 共", "分 )"},
    {"简答题(共", "分)"},
    {"设计题(共", "分)"},
    {"计算题(共", "分)"},
}};
const QString kNumerals = QStringLiteral("一二三四五六七");
// The text width of the template's A4 page, to reckon how many lines a question takes.
constexpr int kColumnTwips = 9298;

class ClassicWriter {
public:
    ClassicWriter(DocxDocument& document, PaperReading& paper, bool answers,
                  const ReportHooks& hooks)
        : document_(document), paper_(paper), answers_(answers), hooks_(hooks), progress_(hooks),
          pictures_(bankPictures(document, paper)) {}

    void write() {
        writeTitle();
        progress_.start(paper_.questionCount());
        paper_.readQuestions(hooks_);
        int printed = 0;
        for (int s = 0; s < kSectionCount; ++s) {
            if (paper_.section(s).count == 0)
                continue;
            if (printed > 0)
                put(kLineEnd);
            const QString numeral = kNumerals.at(printed++) + QStringLiteral("、");
            if (s < kFixedSections)
                writeSection(s, numeral + QString::fromUtf8(kHeadings[size_t(s)].first),
                             QString::fromUtf8(kHeadings[size_t(s)].second));
            else
                writeSection(s, numeral + sectionName(sectionTypes().at(s)) + QStringLiteral("(共"),
                             QStringLiteral("分)"));
        }
        put(kLineEnd + kLineEnd + kLineEnd);
        document_.finishPagination(0);
    }

private:
    void put(const QString& piece) { document_.body().append(piece); }

    // A text of the bank that starts a paragraph: as plain text when it holds no formula
    // and no picture, else as a paragraph of its own where the text appended next goes on.
    void putMarkup(const QString& text) {
        if (!parseMarkup(text).hasFormulaOrPicture()) {
            put(text);
            return;
        }
        OoxmlBlocks blocks;
        blocks.setPictures(pictures_, kColumnTwips);
        blocks.beginParagraph();
        blocks.markup(text);
        document_.insertBlocks(blocks.take());
    }

    // The text goes on in the current paragraph: what is written next starts after the
    // block before it.
    pugi::xml_node textMark() {
        const pugi::xml_node current = document_.lastBlock();
        return current ? current.previous_sibling() : current;
    }

    void writeTitle() {
        // A caller can supply the time through the hook, which makes the title reproducible;
        // otherwise the clock is used.
        const QDateTime now = hooks_.now ? hooks_.now() : QDateTime::currentDateTime();
        put(kStars + kLineEnd);
        put(paper_.paperName() + QStringLiteral("试卷 生成时间:") + reportTimeText(now) + kLineEnd);
        put(kStars + kLineEnd);
        put(QStringLiteral("学校___________ 班级________  姓名___________ 得分_____"));
        put(kLineEnd + kLineEnd + kLineEnd);
    }

    void writeSection(int s, const QString& before, const QString& after) {
        const SectionTotals& totals = paper_.section(s);
        // "每题" only when every question of the section is worth the same; a section whose
        // scores differ (one changed in the paper editor) gives its real subtotal instead.
        const QString perQuestion = totals.uniform ? QStringLiteral("小题每题") +
                                                         QString::number(totals.score) +
                                                         QStringLiteral("分, 小计")
                                                   : QStringLiteral("小题, 小计");
        pugi::xml_node mark = textMark(); // the heading goes with the first question
        put(before + QString::number(totals.count) + perQuestion + QString::number(totals.sum) +
            after + kLineEnd);
        if (answers_ && sectionTypes().at(s) == kMultiChoice)
            put(paper_.multiChoiceScoring() + kLineEnd);
        int number = 1;
        for (const PaperRow& row : paper_.rows()) {
            if (row.section != s)
                continue;
            if (number > 1)
                mark = textMark();
            writeQuestion(s, paper_.question(row), number++);
            document_.keepTogetherSince(mark, kColumnTwips, true);
            progress_.step();
        }
    }

    void writeQuestion(int s, const QuestionRecord& q, int number) {
        const QString& type = sectionTypes().at(s);
        putMarkup(QString::number(number) + QStringLiteral(". ") +
                  (type == kTrueFalse ? withAnswerBrackets(q.question) : q.question));
        // An answer with a document of its own shows it after the answer, and the question's
        // document stays with the question as on the paper; else the question's document
        // follows the answer, once.
        const bool written = !hasOptions(type) && type != kFillIn && type != kTrueFalse;
        const QString own = answers_ && written ? paper_.answerDocumentOf(q) : QString();
        if (!own.isEmpty())
            insertDocument(q.document);
        if (answers_) {
            QString answer;
            if (type == kFillIn) {
                for (int k = 0; k < q.blanks.size(); ++k)
                    answer += QStringLiteral(" 空") + QString::number(k + 1) + q.blanks.at(k);
            } else {
                answer = printedAnswer(type, q.answer);
            }
            put(kLineEnd + kStars + kLineEnd);
            putMarkup(QStringLiteral("     答案  ") + answer);
            put(QStringLiteral("\n\r"));
            put(kStars + kLineEnd);
            insertDocument(own);
        }
        // A 多选题 or 判断题 may show a question document (a figure) before its options.
        if (type == kMultiChoice || type == kTrueFalse)
            insertDocument(q.document);
        if (hasOptions(type)) {
            put(kLineEnd);
            writeOptions(q.options);
            put(kLineEnd);
        } else if (type == kFillIn || type == kTrueFalse) {
            put(kLineEnd + kLineEnd);
        } else {
            if (own.isEmpty())
                insertDocument(q.document);
            put(kLineEnd.repeated(6));
        }
    }

    // The options four, two or one to a line by their width, as on the standard paper; on
    // a line of several, each after a tab stop at its share of the line.
    void writeOptions(const QStringList& options) {
        const int perLine = optionsPerLine(options, kColumnTwips, 0, [this](const QString& option) {
            return printedMarkupWidth(option, paper_, kColumnTwips) + 4; // " A. "
        });
        if (perLine == 1) {
            for (int o = 0; o < options.size(); ++o) {
                putMarkup(QStringLiteral(" %1. ").arg(optionLetter(o)) + options.at(o));
                put(kLineEnd);
            }
            return;
        }
        const int slot = kColumnTwips / perLine;
        ParagraphFormat format;
        for (int k = 1; k < perLine; ++k)
            format.tabs.push_back(k * slot);
        for (int first = 0; first < options.size(); first += perLine) {
            OoxmlBlocks blocks;
            blocks.setPictures(pictures_, slot);
            blocks.beginParagraph(format);
            for (int o = first; o < std::min<int>(first + perLine, int(options.size())); ++o) {
                if (o > first)
                    blocks.tab();
                blocks.text(QStringLiteral(" %1. ").arg(optionLetter(o)));
                blocks.markup(options.at(o));
            }
            document_.insertBlocks(blocks.take());
            put(kLineEnd);
        }
    }

    void insertDocument(const QString& name) {
        const QString path = paper_.documentPath(name);
        if (!path.isEmpty())
            document_.insertDocument(path, path);
    }

    DocxDocument& document_;
    PaperReading& paper_;
    const bool answers_;
    const ReportHooks& hooks_;
    ReportProgress progress_;
    const PictureSource pictures_;
};

} // namespace

void writeClassicPaper(DocxDocument& document, PaperReading& paper, bool answers,
                       const ReportHooks& hooks) {
    ClassicWriter(document, paper, answers, hooks).write();
}

} // namespace juanzi
