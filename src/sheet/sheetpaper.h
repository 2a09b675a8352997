#pragma once
#include "sheetlayout.h"

#include "core/result.h"

namespace juanzi {

class clsCurrentDb;

// The answer sheet's view of the bank's paper `paper`: its questions numbered 1…n in the
// standard paper's order, the option counts of its 选择题 and 多选题, and its versions (the
// papers `paper`+"A卷", +"B卷", … whose 试卷信息 names that version; `paper` may itself be
// one of them). One sheet serves every version, so the versions must hold the same kinds
// and counts of questions; a choice question gets the most options any version gives it.
// `title` and `idDigits` are left at their defaults for the caller to set.
Result<SheetPaper> readSheetPaper(const clsCurrentDb& db, const QString& paper);

} // namespace juanzi
