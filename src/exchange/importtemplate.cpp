/*
 * Builds the workbook a user fills in to import questions and saves it to a path. The header, the
 * example rows and the explanations all follow importColumns and importHeader, so a column added
 * to the layout appears on both sheets, its example cells empty until examples() fills them. The
 * workbook is built in memory first and reaches saveFileWhole only when that succeeded, so a
 * failure in building leaves the target untouched.
 */
#include "importtemplate.h"

#include "core/questiontypes.h"
#include "core/savefile.h"
#include "importlayout.h"

#include "xlsxbook.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace juanzi {

namespace {

using Example = QHash<QString, QString>; // header → cell

// The keys must equal the header texts of the layout exactly: exampleRows looks cells up by those
// texts, so a misspelt key is dropped silently and its cell stays empty.
QVector<Example> examples() {
    const QString course = QStringLiteral("程序设计基础");
    auto row = [&](const QString& type, const char* difficulty, const char* point,
                   std::initializer_list<std::pair<const char*, const char*>> cells) {
        Example example{{QStringLiteral("题型"), type},
                        {QStringLiteral("难易度"), QString::fromUtf8(difficulty)},
                        {QStringLiteral("课程"), course},
                        {QStringLiteral("知识点"), QString::fromUtf8(point)}};
        // insert replaces a value already held, so a cell listed here wins over the four set
        // above.
        for (const auto& [header, value] : cells)
            example.insert(QString::fromUtf8(header), QString::fromUtf8(value));
        return example;
    };
    return {
        row(kChoice, "容易", "关键字",
            {{"题目", "下列选项中,哪一个是 C++ 的关键字?"},
             {"A", "class"},
             {"B", "define"},
             {"C", "include"},
             {"D", "main"},
             {"答案", "A"}}),
        row(kMultiChoice, "一般", "数据类型",
            {{"题目", "下列选项中,哪些是 C++ 的基本数据类型?"},
             {"A", "int"},
             {"B", "string"},
             {"C", "double"},
             {"D", "vector"},
             {"E", "char"},
             {"答案", "ACE"}}),
        row(kTrueFalse, "容易", "构造函数",
            {{"题目", "C++ 中一个类可以有多个构造函数。"}, {"答案", "对"}}),
        row(kFillIn, "一般", "输入输出",
            {{"题目", "C++ 中用于标准输出的流对象是____,用于标准输入的流对象是____。"},
             {"K1", "cout"},
             {"K2", "cin"}}),
        row(kShortAnswer, "一般", "类与对象",
            {{"题目", "简述类与对象的关系。"},
             {"答案", "类是对一组对象共同属性和行为的抽象描述,对象是类的具体实例。"}}),
        row(kDesign, "困难", "类的设计",
            {{"题目",
              "设计一个表示矩形的类 Rectangle,包含长和宽两个数据成员,以及求面积和周长的成员函数。"},
             {"答案", "类中定义 double 类型的 width 和 height,构造函数为其赋值,area() 返回 "
                      "width*height,perimeter() 返回 2*(width+height)。"}}),
        row(kCalculation, "容易", "循环",
            {{"题目", "用循环计算 1 + 2 + 3 + … + 100 的值,写出结果。"}, {"答案", "5050"}}),
    };
}

QVector<QStringList> exampleRows() {
    const QStringList header = importHeader();
    QVector<QStringList> rows{header};
    for (const Example& example : examples()) {
        QStringList cells;
        // A header the example lacks yields an empty string, which keeps every cell under its own
        // header: the 判断题 row gets an empty cell for A.
        for (const QString& name : header)
            cells << example.value(name);
        rows << cells;
    }
    return rows;
}

// The lines a text wraps to in a column `width` characters wide; a Chinese character takes
// the room of two.
int wrappedLines(const QString& text, double width) {
    // Twenty Chinese characters take 40 places; in a width of 30 that is 1.33, rounded up to 2
    // lines. An empty text still gets one line.
    int room = 0;
    for (const QChar c : text)
        room += c.unicode() >= 0x2E80 ? 2 : 1;
    return std::max(1, int(std::ceil(room / width)));
}

void writeExplanation(lxw_workbook* book, lxw_format* bold, lxw_format* wrap) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, "说明");
    const QStringList header{QStringLiteral("列名"), QStringLiteral("是否必填"),
                             QStringLiteral("适用题型"), QStringLiteral("填写说明")};
    // One width per header text, by index; the last two also feed the wrappedLines estimate, so
    // the row heights follow a change here.
    const double widths[] = {12, 10, 30, 70};
    for (int c = 0; c < header.size(); ++c) {
        writeTextCell(sheet, 0, c, header.at(c), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    }
    int r = 1;
    for (const ImportColumn& column : importColumns()) {
        writeTextCell(sheet, r, 0, column.name);
        writeTextCell(sheet, r, 1,
                      column.required ? QStringLiteral("必填") : QStringLiteral("可选"));
        writeTextCell(sheet, r, 2, column.usedBy, wrap);
        writeTextCell(sheet, r, 3, column.meaning, wrap);
        // Rows do not grow to their wrapped text by themselves.
        const int lines = std::max(wrappedLines(column.usedBy, widths[2]),
                                   wrappedLines(column.meaning, widths[3]));
        if (lines > 1)
            worksheet_set_row(sheet, lxw_row_t(r), LXW_DEF_ROW_HEIGHT * lines, nullptr);
        ++r;
    }
    const QStringList notes{
        QStringLiteral(
            "“试题”表的第一行是列名,请不要改动列名;列的顺序可以调整,用不到的可选列可以删除。"),
        QStringLiteral(
            "每行一道题;示例行可以删除或改写。导入前会先列出每道题及其问题,确认后才写入题库。"),
    };
    // Leaves one row empty between the columns and the notes.
    ++r;
    for (const QString& note : notes)
        writeTextCell(sheet, r++, 0, note);
}

} // namespace

Status writeImportTemplate(const QString& path) {
    const auto bytes = buildXlsx([](lxw_workbook* book) {
        // Added first, so that 试题 comes before 说明 in the workbook.
        const QString failed = addLayoutSheet(book, QStringLiteral("试题"), exampleRows());
        if (!failed.isEmpty())
            return failed;
        // The workbook owns its formats and frees them when it is closed.
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_format* wrap = workbook_add_format(book);
        format_set_text_wrap(wrap);
        writeExplanation(book, bold, wrap);
        return QString();
    });
    if (!bytes)
        return fail(QStringLiteral("无法生成导入模板 %1:%2").arg(path, bytes.message()));
    return saveFileWhole(path, *bytes);
}

} // namespace juanzi
