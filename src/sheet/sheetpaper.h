#pragma once
#include "sheetlayout.h"

#include "core/result.h"

namespace juanzi {

class clsCurrentDb;

// The answer sheet's view of the bank's papers of one exam, one per version in version
// order (`versions` their letters, empty for a paper without versions): the questions
// numbered 1…n in the standard paper's order, with the option counts of the 选择题 and
// 多选题. One sheet serves every version, so the versions must hold the same kinds, counts
// and scores of questions; a choice question gets the most options any version gives it.
// `title` and `idDigits` are left at their defaults for the caller to set.
Result<SheetPaper> readSheetPaper(const clsCurrentDb& db, const QStringList& papers,
                                  const QStringList& versions = {});

} // namespace juanzi
