#pragma once
#include "compose/twowayplan.h"
#include "core/result.h"
#include "sheetfile.h"

#include <QStringList>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// The cells of a 双向细目表 sheet, one a row under a header naming 知识点 (code or name),
// 认知层次, 题型, 题数, 每题分值 and optionally 难度, in any order; empty rows are skipped.
// Refused naming the missing column, or the row and what is wrong with it.
Result<QVector<PlanCell>> planOfSheet(const Sheet& sheet);

// The course's knowledge tree as a sheet: 编码, 名称, 上级编码, each entry after its parent.
QVector<QStringList> knowledgeTreeRows(const clsCurrentDb& db, const QString& course);

struct KnowledgeImported {
    int added = 0;
    int changed = 0; // entries of a code already in the tree, renamed or moved
    int placed = 0;  // questions linked afterwards, whose 知识点 text had no entry until now
};

// Adds the sheet's entries (编码, 名称, 上级编码) to the course's tree in one transaction: an
// entry of a code the tree has takes the sheet's name and parent (its questions follow), a
// new code is added; then questions whose 知识点 text no entry held are linked where they now
// match. Refused, nothing written, for a row without code or name, a code given twice, a
// parent code neither the sheet nor the tree has, or a parent below its own entry.
Result<KnowledgeImported> importKnowledgeTree(clsCurrentDb& db, const QString& course,
                                              const Sheet& sheet);

} // namespace juanzi
