#pragma once
#include <QString>

namespace juanzi {

// True when another process holds the file: has it open, or holds a POSIX or flock lock
// on it. A missing file is created empty (and is then not held). A leftover office lock
// file beside it ("~lock.<name>#") does not count. Unexpected file errors are shown in a
// box captioned "Error" and give false.
bool IsFileLocked(const QString& path);

// Held by one of this program's own runs while it tests and writes a shared working file:
// other runs, in this process or another, wait for it (up to a minute), so that their lock
// tests do not take each other for another program. Locks the file's folder; where that
// cannot be locked, runs are not serialised.
class OwnRunLock {
public:
    explicit OwnRunLock(const QString& folder);
    ~OwnRunLock();
    OwnRunLock(const OwnRunLock&) = delete;
    OwnRunLock& operator=(const OwnRunLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace juanzi
