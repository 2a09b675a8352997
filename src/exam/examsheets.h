#pragma once
#include "core/result.h"
#include "sheet/sheetdrawing.h"
#include "sheet/sheetpaper.h"

#include <QVector>

namespace juanzi {

class clsCurrentDb;
struct Exam;

// The answer sheets of an exam as they are printed and read back.

// The exam's paper (every version) as its sheet shows it: titled with the exam's name, with
// the exam's 考号 digits.
Result<SheetPaper> examSheetPaper(const clsCurrentDb& db, const Exam& exam);

// One pre-printed face per student of the roster, by 班级 and 考号, each with the version
// it sits when the roster says.
QVector<SheetFace> rosterFaces(const clsCurrentDb& db, const Exam& exam);

// Refused, naming the student, when a face's 考号 has more digits than the sheet's grid.
Status checkIdDigits(const QVector<SheetFace>& faces, int idDigits);

} // namespace juanzi
