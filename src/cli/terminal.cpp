#include "terminal.h"
#include "commands.h"

#include "core/currentdb.h"
#include "core/engine.h"

#include <QTextStream>
#include <termios.h>
#include <unistd.h>

namespace juanzi::cli {

QString readHidden(const QString& prompt) {
    termios old{};
    // Fails when input is a pipe or a file; the line is then read with no settings to change or
    // restore.
    const bool terminal = tcgetattr(STDIN_FILENO, &old) == 0;
    if (terminal) {
        termios silent = old;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    QTextStream err(stderr);
    err << prompt << Qt::flush;
    const QString line = QTextStream(stdin).readLine();
    // The typed Enter is not echoed either, so the prompt's line is ended here.
    err << Qt::endl;
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
    return line;
}

Result<std::unique_ptr<clsCurrentDb>> openBank(const QString& location) {
    OpenFailure why = OpenFailure::Other;
    auto db = clsCurrentDb::open(location, &why);
    while (!db && why != OpenFailure::Other && isatty(STDIN_FILENO)) {
        const QString password = readHidden(
            serverPasswordPrompt(location, why == OpenFailure::PasswordWrong) + QLatin1Char(' '));
        if (password.isEmpty())
            break;
        rememberServerPassword(location, password);
        db = clsCurrentDb::open(location, &why);
    }
    return db;
}

std::unique_ptr<clsCurrentDb> openBankOrSay(const QString& location) {
    auto opened = openBank(location);
    if (!opened) {
        printError(opened.message());
        return nullptr;
    }
    return std::move(*opened);
}

void askServerPassword(const QString& location) {
    if (isServerLocation(location))
        (void)openBank(location); // the command's own opening reports any failure
}

} // namespace juanzi::cli
