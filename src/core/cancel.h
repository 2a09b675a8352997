#pragma once
#include <QString>

#include <functional>
#include <list>
#include <mutex>

namespace juanzi {

// How a step that the user may cancel came to its end, when it did not fail.
enum class Ended { Done, Cancelled };

// Set once by whoever shows the work (a Cancel button), read by the work on another
// thread. A subscriber is told at once, so a waiting step need not poll.
class CancelToken {
public:
    CancelToken() = default;
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // Marks the work cancelled and calls every subscriber once; later calls do nothing.
    void cancel();
    bool cancelled() const;

    // Calls `onCancel` when cancel() comes (at once when it already came) for as long as
    // the subscription lives. `onCancel` runs on the cancelling thread with the token's
    // lock held: it only wakes its waiter (notifies, posts), and never touches the token.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

    private:
        friend class CancelToken;
        const CancelToken* token_ = nullptr;
        std::list<std::function<void()>>::iterator entry_;
    };
    [[nodiscard]] Subscription subscribe(std::function<void()> onCancel) const;

private:
    mutable std::mutex mutex_;
    mutable std::list<std::function<void()>> subscribers_;
    bool cancelled_ = false;
};

// Runs slow work that reaches no database: `what` says what is done ("正在导出 PDF…").
// A window runs it on a worker thread behind a progress dialog whose Cancel button cancels
// the token, and returns when the work has ended; an exception of the work comes out of
// the call. Empty: the work runs on the calling thread and cannot be cancelled.
using SlowWork = std::function<void(const CancelToken& cancel)>;
using SlowRunner = std::function<void(const QString& what, const SlowWork& work)>;

// Runs `work` through `runner`, or here when `runner` is empty.
void runSlow(const SlowRunner& runner, const QString& what, const SlowWork& work);

} // namespace juanzi
