#pragma once
#include "core/currentdb.h"

#include <QString>
#include <functional>

namespace juanzi::test {

// The text of the DbError the statement throws; empty when it throws none.
inline QString failureOf(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

} // namespace juanzi::test
