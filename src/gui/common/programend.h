#pragma once
#include <functional>

namespace juanzi {

// Ends the program at once: no window gets its close notification and no further code
// of ours runs. Tests install a handler that records the call and returns instead;
// callers therefore return right after calling it.
void endProgram(int exitCode = 0);

using ProgramEndHandler = std::function<void(int exitCode)>;
// Installs a replacement (tests); an empty handler restores the real one.
void setProgramEndHandler(ProgramEndHandler handler);

} // namespace juanzi
