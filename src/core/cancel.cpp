/*
 * Passes a cancel request from one thread to work on another. One mutex guards both the flag and
 * the callback list, so a subscriber is either in the list when cancel() walks it or finds the
 * flag set in subscribe(): no request is missed in between. A token must outlive its
 * subscriptions, whose destructors reach back into it.
 */
#include "cancel.h"

namespace juanzi {

void CancelToken::cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_)
        return;
    cancelled_ = true;
    for (const auto& subscriber : subscribers_)
        subscriber();
}

bool CancelToken::cancelled() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

CancelToken::Subscription CancelToken::subscribe(std::function<void()> onCancel) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    Subscription subscription;
    subscription.token_ = this;
    subscription.entry_ = subscribers_.insert(subscribers_.end(), std::move(onCancel));
    if (cancelled_)
        subscription.entry_->operator()();
    return subscription;
}

CancelToken::Subscription::Subscription(Subscription&& other) noexcept
    : token_(other.token_), entry_(other.entry_) {
    // Only one object may own the entry; the emptied one's destructor then erases nothing.
    other.token_ = nullptr;
}

CancelToken::Subscription& CancelToken::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Takes over the present entry and unsubscribes it at the end of this block.
        Subscription old(std::move(*this));
        token_ = other.token_;
        entry_ = other.entry_;
        other.token_ = nullptr;
    }
    return *this;
}

CancelToken::Subscription::~Subscription() {
    if (!token_)
        return;
    // Waits while cancel() is calling the subscribers, so the callback cannot still be running
    // once this returns.
    const std::lock_guard<std::mutex> lock(token_->mutex_);
    token_->subscribers_.erase(entry_);
}

void runSlow(const SlowRunner& runner, const QString& what, const SlowWork& work) {
    if (runner) {
        runner(what, work);
        return;
    }
    const CancelToken never;
    work(never);
}

} // namespace juanzi
