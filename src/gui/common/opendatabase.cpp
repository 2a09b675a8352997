/*
 * Finds the database, asking the user where needed, and opens the program's connection to it.
 * openedCurrentDb() resolves the path, lets an Access bank be converted and then tries to open it,
 * asking for a server password between attempts. Giving up at any stage ends the program.
 */
#include "opendatabase.h"

#include "accessconversion.h"
#include "firststart.h"
#include "messageservice.h"
#include "programend.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/settings.h"

namespace juanzi {

std::optional<QString> askDatabaseLocation(const QString& offered) {
    return messageService().inputBox(QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"),
                                     msgCaption(), offered);
}

QString resolveDatabasePathAsking(QWidget* window) {
    // An installed program without a bank first offers the ways in.
    if (isInstalledProgram() && ResolveDatabasePath().path.isEmpty() && !offerFirstStart(window)) {
        endProgram();
        return {};
    }
    // An installed program's folder is none of the user's business: its own box asks, with
    // 浏览….
    const DatabaseLocation location = isInstalledProgram()
                                          ? ResolveDatabasePath([window](const QString& offered) {
                                                return askBankLocation(window, offered);
                                            })
                                          : ResolveDatabasePath(askDatabaseLocation);
    // Still empty after asking means that the user gave no location.
    if (location.path.isEmpty()) {
        endProgram();
        return {};
    }
    // Failing to remember the path is reported but doesn't stop this run: the path itself is still
    // used.
    if (!location.rememberError.isEmpty())
        showErrorBox(location.rememberError);
    return location.path;
}

std::optional<QString> askServerPassword(const QString& location, bool refused) {
    return messageService().passwordBox(serverPasswordPrompt(location, refused), msgCaption());
}

clsCurrentDb& openedCurrentDb() {
    // Later calls stop here, so the questions below are asked only until a connection exists.
    if (currentDbCreated())
        return CurrentDb();
    const QString path = resolveDatabasePathAsking();
    if (path.isEmpty()) // the program has been ended
        return clsCurrentDb::closed();
    // Must come before the opening, which uses the same path.
    if (!convertAccessBankAtStart(path)) {
        endProgram();
        return clsCurrentDb::closed();
    }
    // Repeats only for password trouble; any other failure leaves the loop after its message.
    for (;;) {
        OpenFailure why = OpenFailure::Other;
        const Status opened = openCurrentDb(path, &why);
        if (opened)
            return CurrentDb();
        if (why == OpenFailure::Other) {
            showErrorBox(opened.message());
            break;
        }
        // Only a wrong password sets `refused`, so the first request doesn't claim that one was
        // rejected.
        const auto password = askServerPassword(path, why == OpenFailure::PasswordWrong);
        if (!password) // given up, as when no location is given
            break;
        // openCurrentDb takes no password argument, so it is stored for this location before the
        // next attempt.
        rememberServerPassword(path, *password);
    }
    // Both breaks lead here. With a test's handler endProgram returns, so a closed connection is
    // still needed as the result.
    endProgram();
    return clsCurrentDb::closed();
}

} // namespace juanzi
