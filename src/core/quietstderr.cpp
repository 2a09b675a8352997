/*
 * Points the process's stderr descriptor at /dev/null when the first scope opens and back when the
 * last one closes, with one count and one saved descriptor shared under a mutex.
 */
#include "quietstderr.h"

#include <QMutex>
#include <fcntl.h>
#include <unistd.h>

namespace juanzi {

namespace {

struct Quieting {
    QMutex mutex;
    int scopes = 0;
    int saved = -1; // the real stderr while quiet
};
Quieting& quieting() {
    static Quieting state;
    return state;
}

} // namespace

QuietStderr::QuietStderr() {
    Quieting& q = quieting();
    QMutexLocker lock(&q.mutex);
    if (q.scopes++ > 0)
        return;
    q.saved = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (q.saved >= 0 && nowhere >= 0)
        ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0)
        ::close(nowhere);
}

QuietStderr::~QuietStderr() {
    Quieting& q = quieting();
    QMutexLocker lock(&q.mutex);
    // When dup failed, saved is -1 and stderr was not redirected, so nothing is put back.
    if (--q.scopes > 0 || q.saved < 0)
        return;
    ::dup2(q.saved, STDERR_FILENO);
    ::close(q.saved);
    q.saved = -1;
}

} // namespace juanzi
