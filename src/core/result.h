#pragma once
#include <QString>

#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace juanzi {

// Why an operation failed: `message` is the Chinese text a window shows the user (what
// went wrong and what to do), `detail` the technical cause for a log or a second line
// (a driver's error, an exit code); either may be empty.
//
// Where a caller must tell one kind of failure from another (a refusal told as
// information, a question to ask), the operation tags the failure with a reason from its
// own enum class, and the caller asks for it by that type and value:
//
//     enum class ComposeRefusal { NameInUse, ... };
//     return fail(ComposeRefusal::NameInUse, QStringLiteral("试卷名已存在..."));
//     if (composed.failure().is(ComposeRefusal::NameInUse)) ...
//
// An untagged failure is none of them.
struct Failure {
    Failure() = default;
    explicit Failure(QString message, QString detail = {})
        : message(std::move(message)), detail(std::move(detail)) {}
    template <class Reason, std::enable_if_t<std::is_enum_v<Reason>, int> = 0>
    explicit Failure(Reason reason, QString message, QString detail = {})
        : message(std::move(message)), detail(std::move(detail)), reasonType_(&typeid(Reason)),
          reason_(static_cast<long long>(reason)) {}

    QString message;
    QString detail;

    // The message with the detail on a line of its own, when there is one.
    QString fullText() const { return detail.isEmpty() ? message : message + "\n" + detail; }

    // Whether the failure was tagged with `reason` (of that very enum type).
    template <class Reason> bool is(Reason reason) const {
        static_assert(std::is_enum_v<Reason>, "a reason is a value of an enum class");
        return reasonType_ && *reasonType_ == typeid(Reason) &&
               reason_ == static_cast<long long>(reason);
    }
    // Whether the failure was tagged with any reason of the enum type `Reason`.
    template <class Reason> bool hasReason() const {
        static_assert(std::is_enum_v<Reason>, "a reason is a value of an enum class");
        return reasonType_ && *reasonType_ == typeid(Reason);
    }

private:
    const std::type_info* reasonType_ = nullptr;
    long long reason_ = 0;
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

    // The value; only after a test that there is one (asserted in debug builds).
    T& operator*() & { return held(); }
    const T& operator*() const& { return held(); }
    T&& operator*() && { return std::move(held()); }
    T* operator->() { return &held(); }
    const T* operator->() const { return &held(); }
    T& value() & { return held(); }
    const T& value() const& { return held(); }
    T&& value() && { return std::move(held()); }

    // Empty when the operation succeeded.
    const Failure& failure() const { return failure_; }
    const QString& message() const { return failure_.message; }

private:
    T& held() {
        Q_ASSERT_X(ok(), "Result", "the value of a failed operation");
        return *value_;
    }
    const T& held() const {
        Q_ASSERT_X(ok(), "Result", "the value of a failed operation");
        return *value_;
    }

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
// The same, tagged with the operation's own reason (see Failure).
template <class Reason, std::enable_if_t<std::is_enum_v<Reason>, int> = 0>
Failure fail(Reason reason, QString message, QString detail = {}) {
    return Failure{reason, std::move(message), std::move(detail)};
}

} // namespace juanzi
