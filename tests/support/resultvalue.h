#pragma once
#include <QtGlobal>

#include "core/result.h"

namespace juanzi::test {

// The value of an operation a test expects to succeed. A failure is logged with its whole
// text and gives the type's empty value (a null pointer), which the test's next check refuses.
template <class T> T valueOf(Result<T> result) {
    if (!result) {
        qWarning("%s", qPrintable(result.failure().fullText()));
        return T{};
    }
    return std::move(*result);
}

} // namespace juanzi::test
