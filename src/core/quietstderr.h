#pragma once

namespace juanzi {

// While one lives, what libraries print on stderr goes nowhere: libpq and libmdb print
// their own English messages there, and the step that fails says in Chinese what went
// wrong. Scopes may nest and overlap across threads; stderr comes back when the last ends.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
};

} // namespace juanzi
