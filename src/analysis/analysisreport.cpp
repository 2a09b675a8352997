/*
 * Turns one exam's data and statistics into output: a workbook, a Word report and a per-student
 * book of questions that lost points. analyseExam comes first, because the three exporters take
 * the AnalysisReport it returns and compute no statistics of their own beyond simple ratios. The
 * row lists of items, students and statistics are parallel, so one index reaches an item and its
 * figures alike. An undefined figure travels as NaN and becomes a dash in the document or an
 * unwritten cell in the workbook. Failures come back as a Result with a message for the user.
 */
#include "analysisreport.h"

#include <cmath>

#include "core/currentdb.h"
#include "core/engine.h"
#include "exchange/xlsxbook.h"
#include "ooxml/docxdocument.h"
#include "ooxml/docxpackage.h"
#include "ooxml/ooxmlblocks.h"
#include "ooxml/reportfailure.h"

namespace juanzi {

namespace {

// Printed by figure() in place of a value that is not finite; the last line of definitions()
// explains the sign to the reader, so the two have to stay the same.
const QString kDash = QStringLiteral("—");

// What a number cell of the workbook holds: a value, or nothing when it is not defined.
struct Cell {
    // The constructors are implicit so that a row can be written as one braced list mixing names,
    // counts and figures, as classRow() does. A count is widened to double, and isText alone
    // decides later how the cell is written.
    Cell(double v) : value(v) {}                          // NOLINT(google-explicit-constructor)
    Cell(int v) : value(double(v)) {}                     // NOLINT(google-explicit-constructor)
    Cell(QString t) : text(std::move(t)), isText(true) {} // NOLINT(google-explicit-constructor)
    double value = 0;
    QString text;
    bool isText = false;
};
using SheetRows = std::vector<std::vector<Cell>>;

// The header rows and data rows the workbook and the document share.
QStringList totalNames() {
    // The order is a contract with totalValues() and kTotalShown, which are matched to it by index
    // alone. Inserting or moving a name means changing all three, and also the index 12 that
    // quantities() uses for α.
    return {QStringLiteral("实考人数"), QStringLiteral("缺考人数"), QStringLiteral("满分"),
            QStringLiteral("平均分"),   QStringLiteral("标准差"),   QStringLiteral("中位数"),
            QStringLiteral("最高分"),   QStringLiteral("最低分"),   QStringLiteral("满分人数"),
            QStringLiteral("零分人数"), QStringLiteral("及格率"),   QStringLiteral("优秀率"),
            QStringLiteral("α"),        QStringLiteral("折半信度"), QStringLiteral("测量标准误")};
}

// Counts are widened to double so that one list can carry all the totals. Undefined figures pass
// through as NaN and are dealt with where they are written.
std::vector<double> totalValues(const TotalStats& t) {
    return {double(t.present),
            double(t.absent),
            t.full,
            t.mean,
            t.sd,
            t.median,
            t.max,
            t.min,
            double(t.fullCount),
            double(t.zeroCount),
            t.passRate,
            t.excellentRate,
            t.alpha,
            t.splitHalf,
            t.sem};
}

// How the document prints each total: places, and whether it is a share.
struct Shown {
    int decimals;
    bool percent;
};
// One entry per name of totalNames(), in the same order. For instance entry 10, {1, true}, prints
// a pass rate of 0.856 as "85.6%", and entry 12, {3, false}, prints α with three places.
const Shown kTotalShown[] = {{0, false}, {0, false}, {1, false}, {2, false}, {2, false},
                             {1, false}, {1, false}, {1, false}, {0, false}, {0, false},
                             {1, true},  {1, true},  {3, false}, {3, false}, {2, false}};

// Gives NaN for an empty group instead of dividing by zero, so that with nobody present the
// document shows a dash and the workbook leaves the cell empty. 12 of 40 gives 0.3.
double share(int count, int of) {
    return of > 0 ? double(count) / double(of) : std::nan("");
}

// Whole scores lose their decimals: 100 prints as "100" and 87.5 as "87.5". NaN is unequal to its
// own floor, takes the one-place branch and still ends as the dash in figure().
QString scoreText(double v) {
    return figure(v, v == std::floor(v) ? 0 : 1);
}

// Only objective items show their key; for the others the cell stays blank, whatever the key field
// holds.
QString keyOf(const StatItem& item) {
    return item.objective() ? item.key : QString();
}

// These 18 columns must match the row built in analysisXlsx(): nine descriptive cells, the option
// columns, then unanswered, multiple and flags. The header has the letters A to F written out, so
// it depends on kOptionColumns being 6.
const QStringList kItemHeader{
    QStringLiteral("题号"),   QStringLiteral("大题"),       QStringLiteral("题型"),
    QStringLiteral("满分"),   QStringLiteral("平均分"),     QStringLiteral("难度"),
    QStringLiteral("区分度"), QStringLiteral("点双列相关"), QStringLiteral("正确答案"),
    QStringLiteral("A"),      QStringLiteral("B"),          QStringLiteral("C"),
    QStringLiteral("D"),      QStringLiteral("E"),          QStringLiteral("F"),
    QStringLiteral("未答"),   QStringLiteral("多涂"),       QStringLiteral("标记")};

// Used by both the workbook, through classRow(), and the table in classComparison(); each fills
// its cells in this order.
const QStringList kClassHeader{QStringLiteral("班级"),   QStringLiteral("实考人数"),
                               QStringLiteral("平均分"), QStringLiteral("标准差"),
                               QStringLiteral("及格率"), QStringLiteral("优秀率"),
                               QStringLiteral("最高分"), QStringLiteral("最低分")};

// Writes the header in bold on row 0 and the data from row 1 on, and returns an empty string on
// success or a message that ends the export. Rows may be shorter than the header; the cells they
// lack are simply not written.
QString addSheet(lxw_workbook* book, const QString& name, const QStringList& header,
                 const SheetRows& rows) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.toUtf8().constData());
    if (!sheet)
        return QStringLiteral("无法在工作簿中加入工作表“%1”。").arg(name);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int c = 0; c < header.size(); ++c)
        if (const lxw_error e = writeTextCell(sheet, 0, c, header.at(c), bold))
            return xlsxErrorText(e);
    // Keeps the header row in view while the data scrolls.
    worksheet_freeze_panes(sheet, 1, 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            lxw_error e = LXW_NO_ERROR;
            // A number that is NaN or infinite matches neither branch, so e stays LXW_NO_ERROR and
            // the cell is left empty without an error.
            if (cell.isText)
                e = writeTextCell(sheet, int(r) + 1, int(c), cell.text);
            else if (std::isfinite(cell.value))
                e = worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.value,
                                           nullptr);
            // The message counts as a spreadsheet user does, from 1 and with the header included:
            // data row r = 0, column c = 0 is reported as row 2, column 1.
            if (e)
                return QStringLiteral("工作表“%1”第 %2 行第 %3 列：%4")
                    .arg(name)
                    .arg(r + 2)
                    .arg(c + 1)
                    .arg(xlsxErrorText(e));
        }
    return {};
}

// The cells follow kClassHeader. Rates stay fractions here, so 0.85 is stored and not 85.
std::vector<Cell> classRow(const GroupStats& g) {
    const TotalStats& t = g.totals;
    return {g.className, t.present, t.mean, t.sd, t.passRate, t.excellentRate, t.max, t.min};
}

// --- the document -------------------------------------------------------------------

constexpr int kTextWidth = 9298; // A4 less 2.3 cm margins, in twips
constexpr int kSmall = 18;       // 小五, 9 pt
const TextStyle kHeading{kSizeSubtitle, true, true};
const TextStyle kSmallText{kSmall};

// Builds the Word report section by section into b_ and hands the finished blocks to the document
// once. It keeps references to the report and the document, so both must outlive it;
// analysisDocx() uses it as a temporary within one statement.
class ReportWriter {
public:
    ReportWriter(const AnalysisReport& report, DocxDocument& document)
        : r_(report), doc_(document), whole_(report.stats.whole) {}

    // The call order is the order on paper and matches the numerals written in the headings.
    // Charts put their images into the document at once while their blocks wait in b_, so nothing
    // shows in the body until insertBlocks() runs, and the caller must not finish the document
    // before that.
    void write() {
        header();
        distribution();
        quantities();
        knowledgePoints();
        classComparison();
        evaluation();
        definitions();
        doc_.insertBlocks(b_.take());
    }

private:
    void heading(const QString& text) {
        ParagraphFormat f;
        f.spaceBefore = 240;
        // Keeps the heading on the same page as what follows, so that it is not left alone at the
        // foot of a page.
        f.keepNext = true;
        b_.paragraph(text, kHeading, f);
    }
    void caption(const QString& text) {
        ParagraphFormat f;
        f.spaceBefore = 120;
        f.keepNext = true;
        b_.paragraph(text, TextStyle{kSizeBody, true}, f);
    }
    // Draws the chart to a PNG, stores it in the document and places it by the relationship id
    // that this gives. The image has to be added first, since the picture block refers to it only
    // through that id.
    void chart(const BarChartData& data) {
        const QByteArray png = chartPng(data, {800, 380});
        InlinePicture picture;
        picture.relationshipId = doc_.addImage(png, QStringLiteral("png"));
        picture.drawingId = doc_.newDrawingId();
        picture.widthEmu = 5760000; // 16 cm
        // The height keeps the 800 by 380 shape of the drawn image: 5760000 × 380 / 800 = 2736000
        // EMU, or 7.6 cm. A change of the pixel size above must be made here too, or the chart is
        // stretched.
        picture.heightEmu = 5760000LL * 380 / 800;
        ParagraphFormat f;
        f.align = Align::Center;
        b_.beginParagraph(f);
        b_.picture(picture);
        b_.endParagraph();
    }

    void header() {
        const ExamHeader& e = r_.data.exam;
        ParagraphFormat centred;
        centred.align = Align::Center;
        b_.paragraph(QStringLiteral("%1%2试卷分析").arg(r_.school, e.course),
                     TextStyle{kSizeTitle, true, true}, centred);
        const TotalStats& t = whole_.totals;
        // Integer division drops a remainder, so the last column takes what is left: 9298 / 4
        // gives 2324 three times and 2326 for the fourth, and the table fills the text width
        // exactly.
        const int w = kTextWidth / 4;
        b_.table(
            {w, w, w, kTextWidth - 3 * w},
            {{{QStringLiteral("学校"), r_.school, QStringLiteral("课程"), e.course}},
             {{QStringLiteral("考试名称"), e.name, QStringLiteral("日期"), e.date}},
             {{QStringLiteral("试卷满分"), scoreText(t.full), QStringLiteral("考试形式"), e.form}},
             {{QStringLiteral("任课教师"), e.teacher, QStringLiteral("班级"), r_.classLabel()}},
             {{QStringLiteral("实考人数"), QString::number(t.present), QStringLiteral("缺考人数"),
               QString::number(t.absent)}}},
            true);
    }

    // Both tables lie on their side: the bands or grades run across and the counts and shares are
    // rows, which is why three rows grow together inside one loop. Shares are of the students
    // present, not of the whole roster.
    void distribution() {
        const TotalStats& t = whole_.totals;
        heading(QStringLiteral("一、成绩分布"));
        caption(QStringLiteral("分数段（按百分制）"));
        TableRow bands{{QStringLiteral("分数段")}};
        TableRow counts{{QStringLiteral("人数")}};
        TableRow shares{{QStringLiteral("比例")}};
        for (int b = 0; b < kBandCount; ++b) {
            bands.cells << bandLabel(b);
            counts.cells << QString::number(t.bands[size_t(b)]);
            shares.cells << figure(share(t.bands[size_t(b)], t.present), 1, true);
        }
        const int first = 1048;
        std::vector<int> widths{first};
        // resize() keeps the label column already in the vector and fills only the new places, so
        // the bands share the remaining 8250 twips equally. The division may leave the table a few
        // twips short of the text width.
        widths.resize(kBandCount + 1, (kTextWidth - first) / kBandCount);
        b_.table(widths, {bands, counts, shares}, true, kSmallText);
        caption(QStringLiteral("等级"));
        TableRow grades{{QStringLiteral("等级")}};
        TableRow gradeCounts{{QStringLiteral("人数")}};
        TableRow gradeShares{{QStringLiteral("比例")}};
        for (int g = 0; g < kGradeCount; ++g) {
            grades.cells << gradeNames().at(g);
            gradeCounts.cells << QString::number(t.grades[size_t(g)]);
            gradeShares.cells << figure(share(t.grades[size_t(g)], t.present), 1, true);
        }
        std::vector<int> gw(kGradeCount + 1, kTextWidth / (kGradeCount + 1));
        b_.table(gw, {grades, gradeCounts, gradeShares}, true);
        chart(bandChart(whole_));
    }

    // Lays out the totals, the sections, the items, the options of objective items and the list of
    // flagged items. whole_.items is read with the index of input.items, so the two must have the
    // same length and order.
    void quantities() {
        heading(QStringLiteral("二、定量统计"));
        caption(QStringLiteral("总体"));
        const QStringList names = totalNames();
        const std::vector<double> values = totalValues(whole_.totals);
        std::vector<TableRow> rows;
        // Three name and value pairs go on a line, so the 15 totals make five rows of six cells.
        // If the number of names stops being a multiple of three, the last row is filled up with
        // empty cells.
        for (int i = 0; i < names.size(); i += 3) {
            TableRow row;
            for (int j = i; j < i + 3; ++j) {
                const bool there = j < names.size();
                QString name = there ? names.at(j) : QString();
                // Index 12 is α in totalNames(). Only the label changes when the statistics mark
                // it as KR-20; the value comes from the same field.
                if (there && j == 12 && whole_.totals.kr20)
                    name = QStringLiteral("α（KR-20）");
                row.cells << name
                          << (there ? figure(values[size_t(j)], kTotalShown[j].decimals,
                                             kTotalShown[j].percent)
                                    : QString());
            }
            rows.push_back(row);
        }
        b_.table(std::vector<int>(6, kTextWidth / 6), rows, true);

        caption(QStringLiteral("大题"));
        std::vector<TableRow> sections{
            {{QStringLiteral("大题"), QStringLiteral("满分"), QStringLiteral("平均分"),
              QStringLiteral("难度"), QStringLiteral("区分度")}}};
        for (const SectionStats& s : whole_.sections)
            sections.push_back(
                {{s.name, scoreText(s.full), figure(s.mean), figure(s.p, 3), figure(s.d, 3)}});
        b_.table(std::vector<int>(5, kTextWidth / 5), sections, true);

        caption(QStringLiteral("小题"));
        // The nine widths add up to 9298, the text width; a wider column has to take its twips
        // from another, most easily from the last, which holds the flags.
        const std::vector<int> iw{700, 1100, 700, 900, 800, 800, 1000, 900, 2398};
        std::vector<TableRow> items{
            {{QStringLiteral("题号"), QStringLiteral("大题"), QStringLiteral("满分"),
              QStringLiteral("平均分"), QStringLiteral("难度"), QStringLiteral("区分度"),
              QStringLiteral("点双列相关"), QStringLiteral("正确答案"), QStringLiteral("标记")}}};
        const auto& input = r_.data.input;
        for (size_t i = 0; i < input.items.size(); ++i) {
            const StatItem& item = input.items[i];
            const ItemStats& s = whole_.items[i];
            items.push_back(
                {{QString::number(item.number), item.section, scoreText(item.full), figure(s.mean),
                  figure(s.p, 3), figure(s.d, 3), figure(s.r, 3), keyOf(item), flagText(s)}});
        }
        b_.table(iw, items, true, kSmallText);

        // The option table is left out altogether when no item is objective, so a paper of written
        // questions does not get a table with a header only.
        bool objective = false;
        for (const StatItem& item : input.items)
            objective = objective || item.objective();
        if (objective) {
            caption(QStringLiteral("客观题选项（人数与比例）"));
            std::vector<TableRow> options{
                {{QStringLiteral("题号"), QStringLiteral("正确答案"), QStringLiteral("A"),
                  QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                  QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("未答"),
                  QStringLiteral("多涂")}}};
            const int n = whole_.totals.present;
            // Puts the count above its share in one cell: 12 of 40 present gives "12" and below it
            // "30.0%". With nobody present the share is the dash.
            const auto both = [n](int count) {
                return QStringLiteral("%1\n%2").arg(count).arg(figure(share(count, n), 1, true));
            };
            for (size_t i = 0; i < input.items.size(); ++i) {
                const StatItem& item = input.items[i];
                if (!item.objective())
                    continue;
                const ItemStats& s = whole_.items[i];
                TableRow row{{QString::number(item.number), item.key}};
                // An item with four options gets figures under A to D and empty cells under the
                // rest. This keeps "no such option" apart from "offered but chosen by nobody",
                // which prints a zero.
                for (int o = 0; o < kOptionColumns; ++o)
                    row.cells << (o < item.optionCount ? both(s.options[size_t(o)]) : QString());
                row.cells << both(s.blank) << both(s.multi);
                options.push_back(row);
            }
            std::vector<int> ow{800, 1000};
            // Eight columns follow the two fixed ones: six options, unanswered and multiple. Each
            // gets (9298 − 1800) / 8 = 937 twips; more option columns would mean changing the 10
            // and the 8 as well as the header.
            ow.resize(10, (kTextWidth - 1800) / 8);
            b_.table(ow, options, true, kSmallText);
        }

        caption(QStringLiteral("需要注意的小题"));
        bool any = false;
        for (size_t i = 0; i < input.items.size(); ++i)
            if (whole_.items[i].flags) {
                any = true;
                b_.paragraph(QStringLiteral("第%1题：%2")
                                 .arg(input.items[i].number)
                                 .arg(flagText(whole_.items[i])));
            }
        if (!any)
            b_.paragraph(QStringLiteral("无。"));
    }

    void knowledgePoints() {
        heading(QStringLiteral("三、知识点得分率"));
        std::vector<TableRow> rows{{{QStringLiteral("知识点"), QStringLiteral("题数"),
                                     QStringLiteral("满分"), QStringLiteral("得分率")}}};
        for (const PointStats& p : whole_.points)
            rows.push_back(
                {{p.point, QString::number(p.count), scoreText(p.full), figure(p.rate, 1, true)}});
        // Without labelled points the section keeps its heading and says so, which avoids an empty
        // table and a chart with no bars and leaves the numbering of the sections unbroken.
        if (whole_.points.empty()) {
            b_.paragraph(QStringLiteral("试卷的题目没有标注知识点。"));
            return;
        }
        b_.table({3298, 2000, 2000, 2000}, rows, true);
        chart(pointChart(whole_));
    }

    void classComparison() {
        heading(QStringLiteral("四、班级对比"));
        // A comparison needs two classes at least; with fewer, the heading stays and one sentence
        // takes the place of the table and the chart.
        if (r_.stats.classes.size() < 2) {
            b_.paragraph(QStringLiteral("本次分析只含一个班级，无班级对比。"));
            return;
        }
        std::vector<TableRow> rows{{kClassHeader}};
        for (const GroupStats& g : r_.stats.classes) {
            const TotalStats& t = g.totals;
            rows.push_back({{g.className, QString::number(t.present), figure(t.mean), figure(t.sd),
                             figure(t.passRate, 1, true), figure(t.excellentRate, 1, true),
                             scoreText(t.max), scoreText(t.min)}});
        }
        b_.table(std::vector<int>(8, kTextWidth / 8), rows, true);
        chart(classChart(r_.stats));
    }

    // Prints the stored evaluation, or six empty paragraphs when it is blank or only white space,
    // then the signature line.
    void evaluation() {
        heading(QStringLiteral("五、试卷评价与改进措施"));
        const QString text = r_.data.exam.evaluation.trimmed();
        if (text.isEmpty())
            for (int i = 0; i < 6; ++i)
                b_.paragraph(QString());
        else
            b_.paragraph(text);
        ParagraphFormat f;
        f.spaceBefore = 480;
        b_.paragraph(QStringLiteral("任课教师（签名）：____________    教研室主任（签名）："
                                    "____________    日期：____________"),
                     {}, f);
    }

    // Spells out in words the rules behind the figures. Only the two percentages are filled in
    // from the input; limits such as 0.27, 0.3 and 0.9 are plain text, so a change to one of those
    // rules in the statistics has to be repeated here by hand.
    void definitions() {
        heading(QStringLiteral("附录：统计量的定义"));
        const QStringList lines{
            QStringLiteral("实考人数不含缺考学生；缺考学生不计入任何统计。"),
            QStringLiteral(
                "标准差按总体计算（除以 N）；中位数为总分排序后居中的一个或两个的平均。"),
            QStringLiteral("及格率、优秀率：总分不低于满分的 %1%、%2% 的人数占实考人数的比例。")
                .arg(r_.data.input.passPercent)
                .arg(r_.data.input.excellentPercent),
            QStringLiteral("等级按百分制：优秀 ≥ 优秀线，良好 ≥ max(及格线, 优秀线 − 10)，中等 ≥ "
                           "max(及格线, 优秀线 − 15)，及格 ≥ 及格线，其余为不及格。"),
            QStringLiteral("分数段按百分制，每段含下限不含上限，最后一段 90–100 含 100。"),
            QStringLiteral("难度 P = 平均分 / 满分（即得分率）。"),
            QStringLiteral("区分度 D = (高分组平均分 − 低分组平均分) / 满分；学生按总分从高到低、"
                           "总分相同按考号从小到大排成一列，前 g 人为高分组，后 g 人为低分组，"
                           "g = ⌊0.27N + 0.5⌋。"),
            QStringLiteral("点双列相关：小题得分与（总分 − 该题得分）的皮尔逊相关系数。"),
            QStringLiteral("信度 α = k/(k−1)·(1 − Σ题目方差/总分方差)（方差按总体；每题只得 0 或 "
                           "1 分时即 KR-20）；折半信度：奇数题与偶数题得分的相关 r，经 "
                           "Spearman–Brown 校正为 2r/(1+r)；测量标准误 = 标准差 × √(1 − α)。"),
            QStringLiteral("知识点得分率 = 该知识点各题平均分之和 / 各题满分之和。"),
            QStringLiteral("标记：难度 < 0.3 偏难，> 0.9 偏易；区分度 < 0.2 区分度低；区分度 < 0 "
                           "或点双列相关 < 0 为反向（请核对答案）；客观题的干扰项无人选择也标出。"
                           "判断题“对”记在 A 栏，“错”记在 B 栏。"),
            QStringLiteral("无法计算的数值（如人数不足）以“—”表示。")};
        for (const QString& line : lines)
            b_.paragraph(line, kSmallText);
    }

    const AnalysisReport& r_;
    DocxDocument& doc_;
    // Refers into the report held by r_; it is the group of all students covered, which most
    // sections print.
    const GroupStats& whole_;
    OoxmlBlocks b_;
};

// The stem of each item as the bank holds it; empty where it has none.
std::vector<QString> stemsOf(const clsCurrentDb& db, const ExamData& data) {
    std::vector<QString> stems(data.input.items.size());
    for (size_t i = 0; i < stems.size(); ++i)
        if (!data.questionIds[i].isNull())
            stems[i] =
                db.LookupFirstValue(QStringLiteral("SELECT \"题目\" FROM %1 WHERE \"ID\" = ?")
                                        .arg(quotedName(data.input.items[i].type)),
                                    {data.questionIds[i]});
    return stems;
}

} // namespace

// An empty list means no restriction, so it prints as "all" and not as a blank field.
QString AnalysisReport::classLabel() const {
    return classes.isEmpty() ? QStringLiteral("全部") : classes.join(QStringLiteral("、"));
}

// Loads the data, then computes the statistics from it. The school is not set here, so the caller
// fills it in before making the document, where it appears in the title and the header table.
Result<AnalysisReport> analyseExam(const clsCurrentDb& db, const QString& exam,
                                   const QStringList& classes) {
    Result<ExamData> data = loadExamData(db, exam, classes);
    if (!data)
        return data.failure();
    AnalysisReport report;
    report.data = std::move(*data);
    // The data has just been moved out of the Result, so the statistics must be computed from the
    // report's copy.
    report.stats = examStats(report.data.input);
    report.classes = classes;
    return report;
}

// The finite test comes first, so NaN and infinity give the dash with no percent sign after it.
// With percent set the value is taken as a fraction: 0.856 with one place becomes "85.6%".
QString figure(double value, int decimals, bool percent) {
    if (!std::isfinite(value))
        return kDash;
    if (percent)
        return QString::number(value * 100, 'f', decimals) + QLatin1Char('%');
    return QString::number(value, 'f', decimals);
}

BarChartData bandChart(const GroupStats& group) {
    BarChartData data;
    data.title = QStringLiteral("分数段分布");
    data.valueTitle = QStringLiteral("人数");
    BarSet set{QStringLiteral("人数"), {}};
    for (int b = 0; b < kBandCount; ++b) {
        data.categories << bandLabel(b);
        set.values << group.totals.bands[size_t(b)];
    }
    data.sets = {set};
    // In Qt Charts "@value" stands for the bar's own value, so the bars are labelled with the bare
    // count.
    data.labelFormat = QStringLiteral("@value");
    return data;
}

BarChartData pointChart(const GroupStats& group) {
    BarChartData data;
    data.title = QStringLiteral("知识点得分率");
    data.valueTitle = QStringLiteral("得分率（%）");
    data.maximum = 100;
    BarSet set{QStringLiteral("得分率"), {}};
    for (const PointStats& p : group.points) {
        data.categories << p.point;
        // Turns the fraction into a percentage with one decimal: 0.7346 × 1000 = 734.6 rounds to
        // 735, and divided by 10 gives 73.5. The axis maximum of 100 relies on this scale.
        set.values << std::round(p.rate * 1000) / 10;
    }
    data.sets = {set};
    return data;
}

// Draws three bars per class, all as percentages on one axis that ends at 100. The mean is
// therefore shown as a share of the full mark, not as a score.
BarChartData classChart(const ExamStats& stats) {
    BarChartData data;
    data.title = QStringLiteral("班级对比");
    data.valueTitle = QStringLiteral("%");
    data.maximum = 100;
    BarSet rate{QStringLiteral("得分率"), {}};
    BarSet pass{QStringLiteral("及格率"), {}};
    BarSet excellent{QStringLiteral("优秀率"), {}};
    const auto percent = [](double v) { return std::round(v * 1000) / 10; };
    for (const GroupStats& g : stats.classes) {
        data.categories << g.className;
        // A mean of 72 out of 120 gives 60. A full mark of zero gives a bar of 0 instead of a
        // division by zero.
        rate.values << percent(g.totals.full > 0 ? g.totals.mean / g.totals.full : 0);
        pass.values << percent(g.totals.passRate);
        excellent.values << percent(g.totals.excellentRate);
    }
    data.sets = {rate, pass, excellent};
    return data;
}

// Collects the rows of all sheets first and writes them afterwards in the order of the table at
// the end. The callback reports through its string: empty means success, and any other text is the
// reason the export stopped.
Result<QByteArray> analysisXlsx(const AnalysisReport& report) {
    const GroupStats& w = report.stats.whole;
    const StatInput& in = report.data.input;
    return buildXlsx([&](lxw_workbook* book) -> QString {
        SheetRows totals;
        const QStringList names = totalNames();
        const std::vector<double> values = totalValues(w.totals);
        for (int i = 0; i < names.size(); ++i)
            totals.push_back({names.at(i), values[size_t(i)]});
        SheetRows bands;
        for (int b = 0; b < kBandCount; ++b)
            bands.push_back({bandLabel(b), w.totals.bands[size_t(b)],
                             share(w.totals.bands[size_t(b)], w.totals.present)});
        // The grades go on the same sheet, directly below the score bands, since both have a name,
        // a count and a share.
        for (int g = 0; g < kGradeCount; ++g)
            bands.push_back({gradeNames().at(g), w.totals.grades[size_t(g)],
                             share(w.totals.grades[size_t(g)], w.totals.present)});
        SheetRows items;
        for (size_t i = 0; i < in.items.size(); ++i) {
            const StatItem& item = in.items[i];
            const ItemStats& s = w.items[i];
            std::vector<Cell> row{item.number, item.section, item.type, item.full,  s.mean,
                                  s.p,         s.d,          s.r,       keyOf(item)};
            // Each item adds a cell for every option column even when it has no such option;
            // otherwise the unanswered, multiple and flag cells would slide to the left under the
            // wrong headings.
            for (int o = 0; o < kOptionColumns; ++o)
                row.push_back(item.objective() && o < item.optionCount ? Cell(s.options[size_t(o)])
                                                                       : Cell(QString()));
            row.push_back(item.objective() ? Cell(s.blank) : Cell(QString()));
            row.push_back(item.objective() ? Cell(s.multi) : Cell(QString()));
            row.emplace_back(flagText(s));
            items.push_back(row);
        }
        SheetRows sections;
        for (const SectionStats& s : w.sections)
            sections.push_back({s.name, s.full, s.mean, s.p, s.d});
        SheetRows points;
        for (const PointStats& p : w.points)
            points.push_back({p.point, p.count, p.full, p.rate});
        SheetRows classes;
        for (const GroupStats& g : report.stats.classes)
            classes.push_back(classRow(g));
        SheetRows students;
        QStringList studentHeader{QStringLiteral("考号"), QStringLiteral("姓名"),
                                  QStringLiteral("班级"), QStringLiteral("总分"),
                                  QStringLiteral("名次")};
        // One column per item follows the five fixed ones, so the item at index i is in column 5 +
        // i, which the score loop below relies on.
        for (const StatItem& item : in.items)
            studentHeader << QString::number(item.number);
        for (size_t s = 0; s < in.students.size(); ++s) {
            const StatStudent& st = in.students[s];
            std::vector<Cell> row{st.id, st.name, st.className};
            // An absent student has the word for absence in the total column and the row ends
            // there, so no zeros appear that could be read as real scores.
            if (st.absent) {
                row.emplace_back(QStringLiteral("缺考"));
            } else {
                row.emplace_back(report.stats.students[s].total);
                row.emplace_back(report.stats.students[s].rank);
                for (size_t i = 0; i < in.items.size(); ++i)
                    row.emplace_back(in.score(s, i));
            }
            students.push_back(row);
        }
        // Holds pointers to the row lists above, which must therefore stay alive and unchanged
        // until the loop has written the last sheet.
        const std::pair<QString, std::pair<QStringList, const SheetRows*>> sheets[] = {
            {QStringLiteral("总体"), {{QStringLiteral("指标"), QStringLiteral("值")}, &totals}},
            {QStringLiteral("分数段"),
             {{QStringLiteral("分数段"), QStringLiteral("人数"), QStringLiteral("比例")}, &bands}},
            {QStringLiteral("小题"), {kItemHeader, &items}},
            {QStringLiteral("大题"),
             {{QStringLiteral("大题"), QStringLiteral("满分"), QStringLiteral("平均分"),
               QStringLiteral("难度"), QStringLiteral("区分度")},
              &sections}},
            {QStringLiteral("知识点"),
             {{QStringLiteral("知识点"), QStringLiteral("题数"), QStringLiteral("满分"),
               QStringLiteral("得分率")},
              &points}},
            {QStringLiteral("班级"), {kClassHeader, &classes}},
            {QStringLiteral("学生"), {studentHeader, &students}}};
        for (const auto& [name, content] : sheets)
            if (QString stopped = addSheet(book, name, content.first, *content.second);
                !stopped.isEmpty())
                return stopped;
        return {};
    });
}

// Reads all stems once before any page is built, then walks the students and groups each one's
// lost items by knowledge point. Absent students are skipped; a student with full marks still gets
// a page, with a sentence saying so.
Result<QByteArray> wrongBookDocx(const clsCurrentDb& db, const AnalysisReport& report) {
    std::vector<QString> stems;
    if (const Status read = dbStatus([&] { stems = stemsOf(db, report.data); }); !read)
        return read.failure();
    const StatInput& in = report.data.input;
    const QString unmarked = QStringLiteral("未标注知识点");
    try {
        ReadBudget budget;
        DocxDocument document(blankA4Package(), QStringLiteral("错题本"), budget);
        OoxmlBlocks b;
        std::string xml;
        // Stays true until the first student present is reached. It holds back the page break
        // before the first page and, after the loop, tells whether anybody sat the exam.
        bool first = true;
        for (size_t s = 0; s < in.students.size(); ++s) {
            const StatStudent& st = in.students[s];
            if (st.absent)
                continue;
            if (!first) // each student on a page of their own
                xml += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
            first = false;
            ParagraphFormat centred;
            centred.align = Align::Center;
            b.paragraph(QStringLiteral("%1 错题本").arg(report.data.exam.name),
                        TextStyle{kSizeTitle, true, true}, centred);
            b.paragraph(QStringLiteral("考号：%1　姓名：%2　班级：%3　总分：%4／%5")
                            .arg(st.id, st.name, st.className,
                                 scoreText(report.stats.students[s].total),
                                 scoreText(report.stats.whole.totals.full)),
                        {}, centred);
            // The points lost, 知识点 by 知识点 in the order they first come.
            QStringList points;
            // Runs parallel to points: lost[n] has the item indexes filed under points[n]. Both
            // grow together when a new point turns up, and an item with two points is entered
            // under both.
            std::vector<std::vector<size_t>> lost;
            for (size_t i = 0; i < in.items.size(); ++i) {
                // Any score below the full mark counts as lost, so an item with 3 of 5 points is
                // listed as well as one with 0.
                if (in.score(s, i) >= in.items[i].full)
                    continue;
                QStringList named = in.items[i].points;
                if (named.isEmpty())
                    named << unmarked;
                for (const QString& p : named) {
                    qsizetype at = points.indexOf(p);
                    if (at < 0) {
                        at = points.size();
                        points << p;
                        lost.emplace_back();
                    }
                    lost[size_t(at)].push_back(i);
                }
            }
            if (points.isEmpty())
                b.paragraph(QStringLiteral("全部答对，没有错题。"));
            for (qsizetype p = 0; p < points.size(); ++p) {
                ParagraphFormat f;
                f.spaceBefore = 200;
                f.keepNext = true;
                b.paragraph(points.at(p), kHeading, f);
                for (const size_t i : lost[size_t(p)]) {
                    const StatItem& item = in.items[i];
                    QString line =
                        QStringLiteral("第%1题（%2，得 %3／%4 分）")
                            .arg(item.number)
                            .arg(item.type, scoreText(in.score(s, i)), scoreText(item.full));
                    if (item.objective())
                        line += QStringLiteral("　你的答案：%1　正确答案：%2")
                                    .arg(in.responses.empty() ||
                                                 in.responses[s * in.items.size() + i].isEmpty()
                                             ? QStringLiteral("未答")
                                             : in.responses[s * in.items.size() + i],
                                         item.key);
                    b.paragraph(line, TextStyle{kSizeBody, true});
                    if (!stems[i].isEmpty())
                        b.markupParagraph(stems[i]);
                }
            }
            // The blocks are moved out after each student, so that the page break added to xml at
            // the start of the next one falls between the two.
            xml += b.take();
        }
        if (first)
            b.paragraph(QStringLiteral("没有参加考试的学生。"));
        xml += b.take();
        document.insertBlocks(xml);
        return document.finish();
    } catch (const ReportFailure& e) {
        return fail(QStringLiteral("无法生成错题本：%1").arg(e.text()));
    }
}

// write() must have returned before finish() is called, since the blocks reach the document only
// at its end. A ReportFailure thrown on the way becomes a failed Result with its text.
Result<QByteArray> analysisDocx(const AnalysisReport& report) {
    try {
        ReadBudget budget;
        DocxDocument document(blankA4Package(), QStringLiteral("试卷分析"), budget);
        ReportWriter(report, document).write();
        return document.finish();
    } catch (const ReportFailure& e) {
        return fail(QStringLiteral("无法生成试卷分析文档：%1").arg(e.text()));
    }
}

} // namespace juanzi
