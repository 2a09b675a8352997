#pragma once
#include <QString>
#include <memory>

#include "core/result.h"

namespace juanzi {

// A new bank's super administrator as typed: the name, the password and its repetition.
struct NewAdmin {
    QString name;
    QString password;
    QString repeated;
};

// Empty when the administrator may be stored; else the message saying what to correct: an
// empty or refused name, passwords typed differently, an empty or too long password.
QString newAdminProblem(const NewAdmin& admin);

class clsCurrentDb;

// Creates a bank at `location` (a new file, or a server's empty database) holding the super
// administrator and, when `demo`, the demo bank, and returns it open. Else says why, and
// nothing is left behind.
Result<std::unique_ptr<clsCurrentDb>> createBankWithAdmin(const QString& location,
                                                          const QString& adminName,
                                                          const QString& password, bool demo);

} // namespace juanzi
