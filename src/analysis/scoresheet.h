#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/result.h"

#include "exam/answerkey.h"
#include "exam/examstore.h"

namespace juanzi {

class clsCurrentDb;
struct Sheet;

// A typed cell as a question's result from `source`: points (0 to its full score, in
// halves), or for an objective question the letters marked, scored by the key in
// `version`. Fails with the reason, in words that follow the cell's place: “X”既不是分数也不是选项.
// A stored result as a cell shows it: the letters given, else the points, else empty.
QString shownResult(const QuestionResult& result);

Result<QuestionResult> cellResult(const AnswerKey& key, const KeyItem& item, const QString& version,
                                  const QString& cell, const QString& source);

// An exam's scores as a sheet: a header row of 考号 (or 姓名 and 班级, by the names a
// roster knows), then one column per question named by its number on the paper ("1" or
// "第1题"); a cell holds the points, or for a 选择题/多选题/判断题 the letters (对/错, T/F,
// √/×) marked, scored by the exam's key.

// What an import stored and what it left out.
struct ScoresImport {
    int students = 0;     // students with a result stored
    int cells = 0;        // results stored
    QStringList problems; // "第3行第5列（第4题）：……", one per cell or row left out
};

// Reads the sheet and stores its results as 导入 (by `user`): each good cell is stored, each
// bad cell and each row whose student the roster lacks is listed. Fails, saying what to do,
// for an unknown exam, a sheet without a 考号 (or 姓名 and 班级) header or without any
// question column, or a database error.
Result<ScoresImport> importScores(clsCurrentDb& db, const QString& exam, const Sheet& sheet,
                                  const QString& user);

// The exam's roster and stored results in the same layout: 考号, 姓名, 班级, then 1…n; an
// objective question shows the letters given (its points when none were stored), another
// its points; 缺考 students show 缺考 under 1. `csv`: UTF-8 CSV text, else a .xlsx package.
Result<QByteArray> exportScores(const clsCurrentDb& db, const QString& exam, bool csv);

} // namespace juanzi
