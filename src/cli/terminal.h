#pragma once
#include <QString>
#include <memory>

namespace juanzi {
class clsCurrentDb;
}

namespace juanzi::cli {

// One line read from standard input, while the terminal does not show what is typed, after
// the prompt on standard error.
QString readHidden(const QString& prompt);

// Opens the bank a --db option names. When the server asks for a password that neither
// ~/.pgpass nor PGPASSWORD gives and standard input is a terminal, asks for it there, again
// while it is wrong; an empty answer gives up. Null with the reason in *error on failure.
std::unique_ptr<clsCurrentDb> openBank(const QString& location, QString* error);

} // namespace juanzi::cli
