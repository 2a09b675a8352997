#pragma once
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace juanzi {

// Why an operation failed: `message` is the Chinese text a window shows the user (what
// went wrong and what to do), `detail` the technical cause for a log or a second line
// (a driver's error, an exit code); either may be empty.
struct Failure {
    QString message;
    QString detail;

    // The message with the detail on a line of its own, when there is one.
    QString fullText() const { return detail.isEmpty() ? message : message + "\n" + detail; }
};

// The outcome of an operation the user must hear about when it fails: a value, or a
// Failure. Construct it from the value, or from a Failure; test it like a pointer.
//
//     Result<Paper> readPaper(...);
//     auto paper = readPaper(...);
//     if (!paper) return paper.failure();     // passes the failure up
//     use(*paper);
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}             // NOLINT(google-explicit-constructor)
    Result(Failure failure) : failure_(std::move(failure)) {} // NOLINT(google-explicit-constructor)

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }

    // Empty when the operation succeeded.
    const Failure& failure() const { return failure_; }
    const QString& message() const { return failure_.message; }

private:
    std::optional<T> value_;
    Failure failure_;
};

// An operation that gives nothing back but may fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), failure_(std::move(failure)) {} // NOLINT

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return failure_; }
    const QString& message() const { return failure_.message; }

private:
    bool failed_ = false;
    Failure failure_;
};

using Status = Result<void>;

// Shorthand for a failure with the user's text and an optional technical detail.
inline Failure fail(QString message, QString detail = {}) {
    return Failure{std::move(message), std::move(detail)};
}

} // namespace juanzi
