#pragma once
#include <QString>

namespace juanzi {

// True when another process holds the file: has it open, or holds a POSIX or flock lock
// on it. A missing file is created empty (and is then not held). A leftover office lock
// file beside it ("~lock.<name>#") does not count. Unexpected file errors are shown in a
// box captioned "Error" and give false.
bool IsFileLocked(const QString& path);

} // namespace juanzi
