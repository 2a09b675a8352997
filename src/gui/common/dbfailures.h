#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace juanzi {

// Runs `action`; the description of a database error it throws, else nullopt.
std::optional<QString> dbFailureOf(const std::function<void()>& action);

// Runs `action`; a database error it throws is shown in the plain error box. True when the
// action ran to its end.
bool showingDbErrors(const std::function<void()>& action);

} // namespace juanzi
