#pragma once
#include "exchangequestion.h"

namespace juanzi {

// Aiken, Moodle's one-line multiple-choice format: a question line, options "A. …",
// then "ANSWER: B". It holds 选择题 (two to six options) only and carries no difficulty, course or
// knowledge point.
ExchangeRead readAiken(const QString& text);
ExchangeWrite writeAiken(const QList<ExchangeQuestion>& questions);

} // namespace juanzi
