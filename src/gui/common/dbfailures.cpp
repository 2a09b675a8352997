/*
 * Turns a database error thrown by an action into its message, which showingDbErrors passes to the
 * error box before it returns false.
 */
#include "dbfailures.h"

#include "messageservice.h"

#include "core/currentdb.h"

namespace juanzi {

std::optional<QString> dbFailureOf(const std::function<void()>& action) {
    if (const Status done = dbStatus(action); !done)
        return done.message();
    return std::nullopt;
}

bool showingDbErrors(const std::function<void()>& action) {
    const std::optional<QString> failure = dbFailureOf(action);
    if (failure)
        showErrorBox(*failure);
    return !failure;
}

} // namespace juanzi
