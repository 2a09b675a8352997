#pragma once
#include "exchangequestion.h"

namespace juanzi {

// GIFT, Moodle's plain-text question format. A true/false answer ({T}, {FALSE}) is a
// 判断题; options weighted without one marked "=" ({~%50%a ~%50%b ~%-100%c}) are a 多选题
// whose answer is the options of positive weight, and a 多选题 is written so. Difficulty, course,
// knowledge point, an essay's kind and document names travel in "// label：value" comments before a
// question, which Moodle ignores; each course starts a "$CATEGORY:" of its name.
ExchangeRead readGift(const QString& text);
ExchangeWrite writeGift(const QList<ExchangeQuestion>& questions);

} // namespace juanzi
