#pragma once
#include "exchangequestion.h"

namespace juanzi {

// The fields of a question by the names of the import layout's columns, which are also the
// question tables' column names: "题型", "题目", "A"…"D", "答案", "K1"…"K5", "难易度", …

// The text of that field; empty for a blank the question does not have or another name.
QString fieldOfColumn(const ExchangeQuestion& question, const QString& column);

// Puts the text in that field; "K3" makes the question have at least three blanks, those
// before it empty unless set. False for a name that is no column of the layout.
bool setFieldOfColumn(ExchangeQuestion& question, const QString& column, const QString& text);

} // namespace juanzi
