#pragma once
#include "core/result.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// A paper's 命题双向细目表 as two sheets of text rows, each with its header.
struct TwoWayTable {
    QString paper;
    QString course;
    // 题号, 题型, 知识点编码, 知识点, 认知层次, 分值, 预估难度: one row per question and
    // knowledge point, in the paper's order; a question of no entry has one row with its
    // 知识点 text and no code.
    QVector<QStringList> details;
    // 知识点编码, 知识点, one column per 认知层次 (the course's levels, then any other a question
    // names), 合计; a row per knowledge point in the tree's order, a last row 合计. A question
    // of several knowledge points shares its score among them equally, so that the totals add
    // up to the paper's.
    QVector<QStringList> summary;
};

// The table of the paper; refused when the paper has no rows. Throws DbError.
Result<TwoWayTable> twoWayTableOf(const clsCurrentDb& db, const QString& paper);

// The table as a .xlsx of the sheets 细目表 and 汇总.
Result<QByteArray> twoWayTableXlsx(const TwoWayTable& table);

// The table as the school's 命题双向细目表 .docx: a title, a table of a row per question
// (题号, 题型, 知识点 code and name, a √ in its 认知层次's column, 分值, 预估难度) ending in
// the score and the number of questions at each level, the summary by knowledge point, and
// a line for 命题人, 审核人 and 日期 to sign.
Result<QByteArray> twoWayTableDocx(const TwoWayTable& table);

// For a paper composed to a plan: its table saved beside the paper's document, as
// "NAME（命题双向细目表）.xlsx" in the document's folder; the file written. Empty text for a
// paper without a plan, which gets none.
Result<QString> saveTwoWayTableBeside(const clsCurrentDb& db, const QString& paper,
                                      const QString& document);

} // namespace juanzi
