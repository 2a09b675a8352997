/*
 * Ends the process, or passes the exit code to an installed handler and returns.
 */
#include "programend.h"

#include <cstdio>
#include <cstdlib>

namespace juanzi {

namespace {
ProgramEndHandler& handler() {
    static ProgramEndHandler h;
    return h;
}
} // namespace

void endProgram(int exitCode) {
    if (handler()) {
        handler()(exitCode);
        return;
    }
    // _Exit() need not flush open streams.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void setProgramEndHandler(ProgramEndHandler h) {
    handler() = std::move(h);
}

} // namespace juanzi
