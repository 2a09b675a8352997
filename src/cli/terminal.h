#pragma once
#include <QString>
#include <memory>

#include "core/result.h"

namespace juanzi {
class clsCurrentDb;
}

namespace juanzi::cli {

// One line read from standard input, while the terminal does not show what is typed, after
// the prompt on standard error.
QString readHidden(const QString& prompt);

// Opens the bank a --db option names. When the server asks for a password that neither
// ~/.pgpass nor PGPASSWORD gives and standard input is a terminal, asks for it there, again
// while it is wrong; an empty answer gives up. Says why on failure.
Result<std::unique_ptr<clsCurrentDb>> openBank(const QString& location);
// openBank for a command: the bank, or nothing after saying why on standard error.
std::unique_ptr<clsCurrentDb> openBankOrSay(const QString& location);

// For a server location, asks as openBank does for a password the server wants, so that the
// connections a command opens later find it remembered. Does nothing for a file.
void askServerPassword(const QString& location);

} // namespace juanzi::cli
