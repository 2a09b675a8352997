#pragma once
#include "core/result.h"
#include "exchangequestion.h"
#include "sheetfile.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVector>

namespace juanzi {

// Chosen fields of a sheet's columns, by the column's header text or its letters ("C"):
// a name of importColumns(), or "解析", "选项", "分值", "题目序号", "是否正确项",
// "选项内容", or "忽略" for a column to leave out.
using ColumnMap = QHash<QString, QString>;

// The questions of a sheet: the header is the row among the first ten that names a 题目
// column (a title and notes may stand above it), matched by name in any order through a
// table of synonyms (题干, 题目内容, 问题, 试题 for 题目; 正确答案, 参考答案 for 答案; 选项A…选项F
// for A…F; 难度 for 难易度; 章节 for 知识点; 答案解析 for 解析; "选项" for all options in one
// cell …), or as `map` says; headers matched to no field are named in `notes` as ignored,
// and the columns matched by another name are named there, column by column.
// Blank rows are left out; each question's position is its row number in the sheet (the
// first row is row 1). In the layout of one row per option (题目序号, 是否正确项, 选项内容),
// a question's rows share its number and its answer is the letters of its right options.
// A type may be given by another name of kindTypes() or a number (1 选择题, 2 多选题,
// 3 判断题, 4 填空题, 5 简答题), or, when not given, told by the content; a difficulty by
// the words and the 1–5 scale other banks use; a 填空题's answers may stand in the 答案
// column apart by "|", "；", "、" or line breaks; the answers of 判断题 and 多选题 are put
// in their stored forms (settleAnswer): the checks against the rules and the bank are
// previewImport's.
// Fails, saying why, for a sheet without a header row naming a 题目 column.
Result<ExchangeRead> readQuestionSheet(const Sheet& sheet, const ColumnMap& map = {});

// A sheet's header as compared: without blanks, half-width, lower case.
QString headerKey(const QString& name);

// The fields a ColumnMap may name.
QStringList mappableFields();

// "题干=题目,C=答案": the map of --map, fields given by any of their names; fails, in
// Chinese, naming an item without "=" or a field that is none of mappableFields().
Result<ColumnMap> parseColumnMap(const QString& text);

// The rows of the import layout, header first, holding the questions: what an .xlsx or
// .csv export writes, and what readQuestionSheet reads back as the same questions.
QVector<QStringList> questionSheetRows(const QList<ExchangeQuestion>& questions);

// A .xlsx package of one sheet named `sheetName` holding the rows as text cells.
Result<QByteArray> xlsxOfRows(const QVector<QStringList>& rows, const QString& sheetName);

// The rows as CSV in UTF-8 with a byte order mark (so that Excel reads it as UTF-8), fields
// quoted where they need it, lines ending in CR LF.
QByteArray csvOfRows(const QVector<QStringList>& rows);

} // namespace juanzi
