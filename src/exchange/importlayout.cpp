/*
 * Holds the one description of the import sheet's columns: name, whether required, the question
 * types that use it, and its meaning. declareColumns builds the table, importColumns keeps it, and
 * importHeader takes the names from it, so the header and the explanations cannot drift apart.
 */
#include "importlayout.h"

namespace juanzi {

namespace {

ImportColumn column(const char* name, bool required, const char* usedBy, const char* meaning) {
    return {QString::fromUtf8(name), required, QString::fromUtf8(usedBy),
            QString::fromUtf8(meaning)};
}

// The order here is the column order of the header: 12 columns, then K1 to K5, then 4 more, 21 in
// all. Only 题型 and 题目 are required.
QVector<ImportColumn> declareColumns() {
    const char* const allTypes = "全部题型";
    QVector<ImportColumn> columns{
        column("题型", true, allTypes,
               "选择题、多选题、判断题、填空题、简答题、设计题或计算题,决定该行存入哪一类题目。"),
        column("题目", true, allTypes,
               "题干文字。填空题在要填的位置写下划线或括号,每空对应 K1 至 K5 中的一列。"),
        column("A", false, "选择题、多选题", "选项 A 的文字,不写“A.”。"),
        column("B", false, "选择题、多选题", "选项 B 的文字。选择题和多选题至少有 A、B 两个选项。"),
        column("C", false, "选择题、多选题", "选项 C 的文字。"),
        column("D", false, "选择题、多选题", "选项 D 的文字。"),
        column("E", false, "选择题、多选题", "选项 E 的文字;不足五个选项时留空。"),
        column("F", false, "选择题、多选题", "选项 F 的文字;不足六个选项时留空。"),
        column("答案", false, "选择题、多选题、判断题、简答题、设计题、计算题",
               "选择题写一个选项字母;多选题写全部正确选项的字母,如 ABD;判断题写“对”或“错”"
               "(也可写 √、×、正确、错误);其他题型写参考答案。填空题的答案写在 K1 至 K5。"),
        column("难易度", false, allTypes, "容易、一般或困难;不写时按导入时选定的难易度。"),
        column("课程", false, allTypes,
               "课程名称;不写时按导入时选定的课程,题库中还没有的课程在导入时新建。"),
        column("知识点", false, allTypes,
               "该题考查的知识点,写知识点的名称或编码(如 2.3.1);几个知识点之间用“；”“;”或“,”"
               "隔开。可不写。"),
    };
    // The bound is inclusive. The texts of 题目 and 答案 also say K1 to K5, so they must change along
    // with it.
    for (int blank = 1; blank <= 5; ++blank)
        columns.push_back(
            {QStringLiteral("K%1").arg(blank), false, QStringLiteral("填空题"),
             QStringLiteral("第 %1 个空的答案;空数少于 5 时后面几列留空。").arg(blank)});
    columns += {
        column("题目文档名", false, "设计题、多选题、判断题",
               "放在 doc 文件夹中的题目 Word 文档的文件名,可不写。"),
        column("答案文档名", false, "设计题", "放在 doc 文件夹中的答案 Word 文档的文件名,可不写。"),
        column("公式文档名", false, "计算题",
               "放在 doc 文件夹中、含公式的题目 Word 文档的文件名,可不写。"),
        column("认知层次", false, allTypes,
               "该题考查的认知层次,如识记、理解、应用、分析、综合、评价(或课程自定的层次),"
               "可不写。"),
    };
    return columns;
}

} // namespace

const QVector<ImportColumn>& importColumns() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QVector<ImportColumn> columns = declareColumns();
    return columns;
}

QStringList importHeader() {
    QStringList header;
    for (const ImportColumn& column : importColumns())
        header << column.name;
    return header;
}

} // namespace juanzi
