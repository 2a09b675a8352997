#include "standardpaper.h"

#include "choicelayout.h"
#include "inlinepictures.h"
#include "pagesetup.h"
#include "paperreading.h"
#include "wordreport.h"

#include "core/questiontypes.h"
#include "ooxml/docxdocument.h"
#include "ooxml/ooxmlblocks.h"

#include <QRegularExpression>
#include <algorithm>

namespace juanzi {

namespace {

const QString kNumerals[kSectionCount] = {
    QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
    QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七")};
const QString kNumberDot = QStringLiteral("．");
// The options of a 选择题 or 多选题 stand indented by two characters.
constexpr int kOptionIndent = 420;
// "A．" and a character of room after an option: what its picture leaves of its place.
constexpr int kOptionLabelTwips = 525;
// The answer space after a question answered in writing: lines per point within bounds.
constexpr int kAnswerLinesPerTwoPoints = 3;
constexpr int kLeastAnswerLines = 4;
constexpr int kMostAnswerLines = 20;
// The 得分栏 and the answer table of 选择题, 多选题 and 判断题.
constexpr int kLabelColumn = 1200;
constexpr int kScoreColumn = 900;
constexpr int kScoreRowHeight = 567;
constexpr int kAnswersPerRow = 10;
// Half a line before a section's heading and before 注意事项.
constexpr int kHeadingSpace = 156;
// Lines 1.5 times 五号 apart (15.75 pt), or further where a picture or formula needs it.
constexpr int kLinePitch = 315;

// The 考号 boxes and the 条形码粘贴处 frame (60 × 20 mm).
constexpr int kDigitBox = 454;
constexpr int kBarcodeWidth = 3402;
constexpr int kBarcodeHeight = 1134;
constexpr int kSizeGap = 10; // 5 pt: the paragraph between two tables
// Blanks of a 填空题: half a 五号 character is 105 twips; at least 20 mm wide.
constexpr int kUnitTwips = 105;
constexpr int kTwipsPerMillimetre = 57;
constexpr int kLeastBlankUnits = 20 * kTwipsPerMillimetre / kUnitTwips + 1;
const QChar kWideSpace(0x3000);

const TextStyle kBody;
const TextStyle kHeading{kSizeBody, true, true};
// An answer the 教师用卷 prints in place.
const TextStyle kAnswerInPlace{kSizeBody, false, false, false, true};

// The paper's name with its version mark, unless the name already ends in it.
QString paperTitle(const PaperHeading& heading) {
    // With the mark "A卷", "期中" becomes "期中（A卷）", while "期中A卷" stays as it is.
    if (heading.versionMark.isEmpty() || heading.title.endsWith(heading.versionMark))
        return heading.title;
    return heading.title + QStringLiteral("（") + heading.versionMark + QStringLiteral("）");
}

const QString kCountWords[] = {QStringLiteral("两"), QStringLiteral("三"), QStringLiteral("四"),
                               QStringLiteral("五"), QStringLiteral("六")};

// What a section's instruction asks of the questions of `type`, after its counts;
// `optionCount` is the number of options every question of a choice section has (0: they
// differ), `scoring` the paper's 多选题 rule in words.
QString instructionWords(const QString& type, int optionCount, const QString& scoring) {
    const QString given =
        optionCount >= kMinOptions && optionCount - kMinOptions < 5
            ? QStringLiteral("在每小题给出的%1个选项中").arg(kCountWords[optionCount - kMinOptions])
            : QStringLiteral("在每小题给出的选项中");
    if (type == kChoice)
        return given + QStringLiteral("，只有一项是符合题目要求的。");
    if (type == kMultiChoice) {
        QString rule = scoring;
        rule.remove(QStringLiteral("多项选择题："));
        return given + QStringLiteral("，有多项符合题目要求。") + rule;
    }
    if (type == kTrueFalse)
        return QStringLiteral("判断下列各题的正误，正确的在括号内打“√”，错误的打“×”。");
    if (type == kFillIn)
        return QStringLiteral("请把答案填在题中横线上。");
    if (type == kCalculation)
        return QStringLiteral("解答应写出文字说明、演算步骤或推证过程。");
    if (type == kDesign)
        return QStringLiteral("请按题目要求写出设计过程和结果。");
    return QStringLiteral("请在各题下方的空白处作答。");
}

// "选择题" and its counts "（本大题共10小题，每小题2分，共20分）"; "共N小题，共S分" when
// the scores differ. `instruction` (the paper's) follows the counts inside the brackets.
std::pair<QString, QString> sectionHeading(int ordinal, int section, const SectionTotals& totals,
                                           const QString& instruction = {}) {
    QString counts = QStringLiteral("本大题共%1小题，").arg(totals.count);
    if (totals.uniform)
        counts += QStringLiteral("每小题%1分，").arg(totals.score);
    counts += QStringLiteral("共%1分").arg(totals.sum);
    if (!instruction.isEmpty())
        counts += QStringLiteral("。") + instruction;
    if (counts.endsWith(QStringLiteral("。")))
        counts.chop(1);
    return {kNumerals[ordinal] + QStringLiteral("、") + sectionName(sectionTypes().at(section)),
            QStringLiteral("（") + counts + QStringLiteral("）")};
}

// Whether the answers of a type are given in the answer table rather than by question.
bool answeredInTable(const QString& type) {
    return hasOptions(type) || type == kTrueFalse;
}

// The division drops the fraction before the bounds apply: 5 points give 15 / 2 = 7 lines, 2
// points give 3, raised to 4, and 14 points give 21, cut to 20.
int answerLines(int score) {
    return std::clamp(score * kAnswerLinesPerTwoPoints / 2, kLeastAnswerLines, kMostAnswerLines);
}

// Keeps a paragraph on the same page as the one after it, so that a heading or a stem is not left
// alone at the foot of a page.
ParagraphFormat keptWithNext() {
    ParagraphFormat format;
    format.keepNext = true;
    return format;
}

class StandardWriter {
public:
    StandardWriter(DocxDocument& document, PaperReading& paper, const ReportHooks& hooks)
        : document_(document), paper_(paper), hooks_(hooks), progress_(hooks) {
        // The order of a Chinese paper: the three kinds answered by a mark first (选择题,
        // 多选题, 判断题), then 填空题 and the questions answered in writing.
        for (const QString& type : questionTypes()) {
            const int s = int(sectionTypes().indexOf(type));
            if (s >= 0 && paper_.section(s).count > 0)
                sections_.push_back(s);
        }
    }

    void writePaper(const PaperLayout& layout, const PaperHeading& heading, bool teacher) {
        parts_ = layout.head;
        teacher_ = teacher;
        if (!heading.fromTemplate)
            writeHeading(heading);
        writeCandidateParts();
        if (parts_.scoreTable)
            writeScoreTable();
        writeNotes(layout.notes);
        columnTwips_ = textColumnTwips(layout.page, layout.seal);
        blocks_.setPictures(bankPictures(document_, paper_), columnTwips_);
        forEachQuestion(
            true, [this](int s, const PaperRow& row, int number) { writeQuestion(s, row, number); },
            [](int) {});
        finish();
    }

    void writeAnswers(const PaperHeading& heading) {
        if (!heading.fromTemplate)
            writeTitle(paperTitle(heading) + QStringLiteral("参考答案及评分标准"));
        columnTwips_ = textColumnTwips(PageSize::A4, SealPages::None);
        blocks_.setPictures(bankPictures(document_, paper_), columnTwips_);
        forEachQuestion(
            false, [this](int s, const PaperRow& row, int number) { writeAnswer(s, row, number); },
            [this](int s) {
                if (sectionTypes().at(s) == kMultiChoice)
                    blocks_.paragraph(paper_.multiChoiceScoring());
            });
        writeChoiceAnswers();
        finish();
    }

private:
    // Reads the questions and calls `write` for each in the paper's order, section by
    // section under the sections' headings (each followed by `headed`), with the questions
    // numbered through the paper.
    // `instructed`: each heading carries the section's instruction.
    template <typename Write, typename Headed>
    void forEachQuestion(bool instructed, Write write, Headed headed) {
        progress_.start(paper_.questionCount());
        paper_.readQuestions(hooks_);
        int number = 0;
        for (size_t ordinal = 0; ordinal < sections_.size(); ++ordinal) {
            const int s = sections_[ordinal];
            writeChoiceAnswers(); // those of the section before, in the answer document
            if (instructed && parts_.sectionScoreBoxes)
                blocks_.table({kLabelColumn, kScoreColumn},
                              {{{QStringLiteral("得分"), {}}, kScoreRowHeight},
                               {{QStringLiteral("评卷人"), {}}, kScoreRowHeight}},
                              true, kBody, /*keepWithNext=*/true, Align::Left);
            ParagraphFormat format = keptWithNext();
            format.spaceBefore = kHeadingSpace;
            const auto [label, counts] = sectionHeading(int(ordinal), s, paper_.section(s),
                                                        instructed ? instruction(s) : QString());
            blocks_.beginParagraph(format);
            blocks_.text(label, kHeading);
            blocks_.text(counts, instructed ? kBody : kHeading);
            blocks_.endParagraph();
            headed(s);
            for (const PaperRow& row : paper_.rows()) {
                if (row.section != s)
                    continue;
                // Each question kept on one page or column, as pagination.h rules.
                flush();
                const pugi::xml_node mark = document_.lastBlock();
                write(s, row, ++number);
                flush();
                document_.keepTogetherSince(
                    mark, columnTwips_ > 0 ? columnTwips_
                                           : textColumnTwips(PageSize::A4, SealPages::None));
                progress_.step();
            }
        }
    }

    // The instruction of section `s`: what its type asks, with the options counted.
    QString instruction(int s) const {
        const QString& type = sectionTypes().at(s);
        int options = -1;
        if (hasOptions(type)) {
            for (const PaperRow& row : paper_.rows()) {
                if (row.section != s)
                    continue;
                const int count = int(paper_.question(row).options.size());
                options = options < 0 || options == count ? count : 0;
            }
        }
        return instructionWords(type, options,
                                type == kMultiChoice ? paper_.multiChoiceScoring() : QString());
    }

    void flush() {
        if (!blocks_.empty())
            document_.insertBlocks(blocks_.take());
    }

    // The last blocks written, then the whole body's line pitch and widow control.
    void finish() {
        flush();
        document_.finishPagination(kLinePitch);
    }

    // Merges the question document `name` names, when there is one to show.
    void merge(const QString& name) {
        const QString path = paper_.documentPath(name);
        if (path.isEmpty())
            return;
        // The text gathered so far, including this question's own, must be in the document first,
        // or the merged content would land ahead of it.
        flush();
        document_.insertDocument(path, path);
    }

    void writeTitle(const QString& title) {
        ParagraphFormat centred;
        centred.align = Align::Center;
        blocks_.paragraph(title, {kSizeTitle, true, false}, centred);
    }

    void writeHeading(const PaperHeading& heading) {
        ParagraphFormat centred;
        centred.align = Align::Center;
        if (parts_.secretMark)
            blocks_.paragraph(QStringLiteral("绝密★启用前"), kHeading);
        QStringList schoolAndTerm;
        for (const QString& part : {heading.school, heading.term})
            if (!part.isEmpty())
                schoolAndTerm << part;
        if (!schoolAndTerm.isEmpty())
            blocks_.paragraph(schoolAndTerm.join(QStringLiteral("　")),
                              {kSizeSubtitle, true, false}, centred);
        QString title = paperTitle(heading);
        if (parts_.course && !heading.course.isEmpty() && !title.contains(heading.course))
            title = QStringLiteral("《%1》").arg(heading.course) + title;
        if (teacher_)
            title += QStringLiteral("（教师用卷）");
        writeTitle(title);
        QStringList facts;
        if (!parts_.examForm.isEmpty())
            facts << QStringLiteral("考试形式：") + parts_.examForm;
        if (parts_.minutes)
            facts << QStringLiteral("考试时间：%1分钟").arg(heading.examMinutes);
        if (parts_.fullMarks)
            facts << QStringLiteral("满分：%1分").arg(heading.fullMarks);
        if (!facts.isEmpty())
            blocks_.paragraph(facts.join(QStringLiteral("　")), kBody, centred);
    }

    // The 考号 boxes, one per digit, and the 条形码粘贴处 frame.
    void writeCandidateParts() {
        if (parts_.candidateDigits > 0) {
            std::vector<int> widths(size_t(parts_.candidateDigits) + 1, kDigitBox);
            widths.front() = kLabelColumn;
            TableRow row{{QStringLiteral("考号")}, kDigitBox};
            for (int d = 0; d < parts_.candidateDigits; ++d)
                row.cells << QString();
            blocks_.table(widths, {row}, true);
            writeTableGap();
        }
        if (parts_.barcode) {
            blocks_.table({kBarcodeWidth}, {{{QStringLiteral("条形码粘贴处")}, kBarcodeHeight}},
                          true);
            writeTableGap();
        }
    }

    // A small paragraph between two tables: tables that meet are read as one.
    void writeTableGap() {
        ParagraphFormat gap;
        gap.markSize = kSizeGap;
        blocks_.paragraph({}, kBody, gap);
    }

    // 题号 | 一 | 二 | … | 总分, over the empty rows 得分 and 评卷人.
    void writeScoreTable() {
        TableRow numbers{{QStringLiteral("题号")}};
        for (size_t ordinal = 0; ordinal < sections_.size(); ++ordinal)
            numbers.cells << kNumerals[ordinal];
        numbers.cells << QStringLiteral("总分");
        // One width for each cell of the number row, so the columns follow the non-empty sections:
        // three sections give five columns, the label at 1200 and four at 900.
        std::vector<int> widths(size_t(numbers.cells.size()), kScoreColumn);
        widths.front() = kLabelColumn;
        blocks_.table(widths,
                      {numbers,
                       {{QStringLiteral("得分")}, kScoreRowHeight},
                       {{QStringLiteral("评卷人")}, kScoreRowHeight}},
                      true);
    }

    void writeNotes(const QString& notes) {
        const QStringList lines = notes.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty())
            return;
        ParagraphFormat format = keptWithNext();
        format.spaceBefore = kHeadingSpace;
        blocks_.paragraph(QStringLiteral("注意事项："), kHeading, format);
        for (const QString& line : lines)
            blocks_.paragraph(line.trimmed());
    }

    void writeQuestion(int s, const PaperRow& row, int number) {
        const QuestionRecord q = paper_.question(row);
        const QString& type = sectionTypes().at(s);
        QString numbered = QString::number(number) + kNumberDot;
        if (!paper_.section(s).uniform)
            numbered += QStringLiteral("（%1分）").arg(row.score);
        if (answeredInTable(type)) {
            // A 判断题 keeps with nothing: it has no options.
            const AnswerPlace place = answerPlace(q.question);
            blocks_.beginParagraph(hasOptions(type) ? keptWithNext() : ParagraphFormat());
            if (teacher_) {
                blocks_.markup(numbered + place.before + QStringLiteral("（"));
                blocks_.text(printedAnswer(type, q.answer), kAnswerInPlace);
                blocks_.markup(QStringLiteral("）") + place.after);
            } else {
                blocks_.markup(numbered + place.before);
                blocks_.text(place.brackets);
                blocks_.markup(place.after);
            }
            blocks_.endParagraph();
            if (type != kChoice)
                merge(q.document); // a figure of a 多选题 or 判断题
            if (hasOptions(type))
                writeOptions(q.options);
        } else if (type == kFillIn) {
            writeFillIn(numbered, q);
        } else {
            blocks_.markupParagraph(numbered + q.question);
            merge(q.document);
            writeAnswerSpace(row.score, q);
        }
    }

    // The empty lines below a question answered in writing: as many as the settings or
    // the score give, or lines of one exact pitch filling the settings' height, so that a
    // long answer space still splits only between its lines. The teacher's copy has the
    // answer at the top of the space.
    void writeAnswerSpace(int score, const QuestionRecord& q) {
        int lines = parts_.answerLines > 0 ? parts_.answerLines : answerLines(score);
        int height = parts_.answerMillimetres * kTwipsPerMillimetre;
        if (teacher_ && !q.answer.isEmpty()) {
            blocks_.markupParagraph(q.answer, kAnswerInPlace);
            merge(paper_.answerDocumentOf(q));
            const int written = int(q.answer.count(QLatin1Char('\n'))) + 1;
            lines -= written;
            height -= written * kLinePitch;
        }
        ParagraphFormat exact;
        if (parts_.answerMillimetres > 0) {
            lines = height > 0 ? (height + kLinePitch - 1) / kLinePitch : 0;
            exact.exactLine = lines > 0 ? height / lines : 0;
        }
        for (; lines > 0; --lines)
            blocks_.paragraph({}, {}, exact);
    }

    // A 填空题 with each blank ("____", "＿＿") an underlined space as wide as its answer
    // needs, or as the paper's settings fix; the teacher's copy has the answer in it.
    void writeFillIn(const QString& numbered, const QuestionRecord& q) {
        static const QRegularExpression blank(QStringLiteral("_{2,}|＿+"));
        TextStyle underlined = kBody;
        underlined.underline = true;
        TextStyle answer = kAnswerInPlace;
        answer.underline = true;
        blocks_.beginParagraph();
        blocks_.text(numbered);
        qsizetype from = 0;
        int index = 0;
        for (const QRegularExpressionMatch& m : blank.globalMatch(q.question)) {
            blocks_.markup(q.question.mid(from, m.capturedStart() - from));
            const QString text = q.blanks.value(index++);
            const int width = blankWidth(text);
            if (teacher_ && !text.isEmpty()) {
                const int room =
                    std::max(0, width - printedMarkupWidth(text, paper_, columnTwips_));
                blocks_.text(QString(room / 4, kWideSpace), underlined);
                blocks_.markup(text, answer);
                blocks_.text(QString((room - room / 4 * 2 + 1) / 2, kWideSpace), underlined);
            } else {
                blocks_.text(QString((width + 1) / 2, kWideSpace), underlined);
            }
            from = m.capturedEnd();
        }
        blocks_.markup(q.question.mid(from));
        blocks_.endParagraph();
    }

    // The width of a blank in half-width units: the fixed width of the settings, else the
    // answer's with a character of room either side, at least 20 mm and at most a line.
    int blankWidth(const QString& answer) const {
        const int line = std::max(kLeastBlankUnits, columnTwips_ / kUnitTwips - 4);
        if (parts_.blankMillimetres > 0)
            return std::clamp(parts_.blankMillimetres * kTwipsPerMillimetre / kUnitTwips, 2, line);
        return std::clamp(printedMarkupWidth(answer, paper_, columnTwips_) + 4, kLeastBlankUnits,
                          line);
    }

    // The options (two to six) four, two or one to a line, aligned on tab stops.
    void writeOptions(const QStringList& options) {
        const int perLine =
            optionsPerLine(options, columnTwips_, kOptionIndent, [this](const QString& option) {
                return printedMarkupWidth(option, paper_, columnTwips_ - kOptionIndent);
            });
        ParagraphFormat format;
        format.indent = kOptionIndent;
        const int slot = (columnTwips_ - kOptionIndent) / perLine;
        // A picture of an option fits the option's place on its line.
        const int room = blocks_.pictureRoom();
        blocks_.setPictureRoom(slot - kOptionLabelTwips);
        for (int k = 1; k < perLine; ++k)
            format.tabs.push_back(kOptionIndent + k * slot);
        for (int o = 0; o < options.size(); ++o) {
            if (o % perLine == 0) {
                if (o > 0)
                    blocks_.endParagraph();
                blocks_.beginParagraph(format);
            } else {
                blocks_.tab();
            }
            blocks_.text(optionLetter(o) + kNumberDot);
            blocks_.markup(options.at(o));
        }
        if (!options.isEmpty())
            blocks_.endParagraph();
        blocks_.setPictureRoom(room);
    }

    void writeAnswer(int s, const PaperRow& row, int number) {
        const QuestionRecord q = paper_.question(row);
        const QString& type = sectionTypes().at(s);
        const QString numbered = QString::number(number) + kNumberDot;
        if (answeredInTable(type)) {
            choiceAnswers_.emplace_back(QString::number(number), printedAnswer(type, q.answer));
            if (!q.analysis.trimmed().isEmpty())
                choiceAnalyses_.emplace_back(QString::number(number) + kNumberDot, q.analysis);
        } else if (type == kFillIn) {
            QStringList blanks = q.blanks;
            while (!blanks.isEmpty() && blanks.last().isEmpty())
                blanks.removeLast(); // the blanks the question does not have
            blocks_.markupParagraph(numbered + blanks.join(QStringLiteral("；")));
            writeAnalysis(q.analysis);
        } else {
            blocks_.markupParagraph(numbered + QStringLiteral("（%1分）").arg(row.score) +
                                    q.answer);
            // The answer's own document stands for the question's figure when it has one.
            const QString own = paper_.answerDocumentOf(q);
            merge(own.isEmpty() ? q.document : own);
            writeAnalysis(q.analysis);
        }
    }

    void writeAnalysis(const QString& analysis, const QString& number = {}) {
        if (analysis.trimmed().isEmpty())
            return;
        blocks_.beginParagraph();
        blocks_.text(number + QStringLiteral("【解析】"), kHeading);
        blocks_.markup(analysis.trimmed());
        blocks_.endParagraph();
    }

    // The answers of the table's section gathered so far as rows of 题号 over 答案, ten to a
    // row.
    void writeChoiceAnswers() {
        if (choiceAnswers_.empty())
            return;
        std::vector<int> widths(kAnswersPerRow + 1,
                                (textColumnTwips(PageSize::A4, SealPages::None) - kLabelColumn) /
                                    kAnswersPerRow);
        widths.front() = kLabelColumn;
        std::vector<TableRow> rows;
        for (size_t i = 0; i < choiceAnswers_.size(); ++i) {
            if (i % kAnswersPerRow == 0) {
                rows.push_back({{QStringLiteral("题号")}});
                rows.push_back({{QStringLiteral("答案")}});
            }
            rows[rows.size() - 2].cells << choiceAnswers_[i].first;
            rows.back().cells << choiceAnswers_[i].second;
        }
        blocks_.table(widths, rows, true);
        choiceAnswers_.clear();
        for (const auto& [number, analysis] : choiceAnalyses_)
            writeAnalysis(analysis, number);
        choiceAnalyses_.clear();
    }

    DocxDocument& document_;
    PaperReading& paper_;
    const ReportHooks& hooks_;
    ReportProgress progress_;
    OoxmlBlocks blocks_;
    std::vector<int> sections_;                               // the sections that hold questions
    int columnTwips_ = 0;                                     // of the paper's page
    std::vector<std::pair<QString, QString>> choiceAnswers_;  // question number, answer
    std::vector<std::pair<QString, QString>> choiceAnalyses_; // "N．", 解析
    PaperHeadParts parts_;
    bool teacher_ = false;
};

} // namespace

void writeStandardPaper(DocxDocument& document, PaperReading& paper, const PaperLayout& layout,
                        const PaperHeading& heading, const ReportHooks& hooks, bool teacher) {
    StandardWriter(document, paper, hooks).writePaper(layout, heading, teacher);
}

void writeStandardAnswers(DocxDocument& document, PaperReading& paper, const PaperHeading& heading,
                          const ReportHooks& hooks) {
    StandardWriter(document, paper, hooks).writeAnswers(heading);
}

} // namespace juanzi
