#pragma once
#include "exchangequestion.h"

namespace juanzi {

// GIFT, Moodle's plain-text question format. Difficulty, course, knowledge point, an
// essay's kind and document names travel in "// label：value" comments before a question,
// which Moodle ignores; each course starts a "$CATEGORY:" of its name.
ExchangeRead readGift(const QString& text);
ExchangeWrite writeGift(const QList<ExchangeQuestion>& questions);

} // namespace juanzi
