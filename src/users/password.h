#pragma once
#include <QString>

namespace juanzi {

// The longest password, in characters, that any input of the program takes: the login box,
// the user window and `juanzi-cli init-db` all hold to it.
constexpr int kMaxPasswordLength = 256;
// The shortest password the user window gives a user.
constexpr int kMinPasswordLength = 6;

// The stored form of a password: an Argon2id hash with its own salt ("$argon2id$...").
QString hashPassword(const QString& password);
// Whether a typed password matches a stored hashed form. A hash whose costs are not
// acceptable (hashCostsAcceptable) never matches and is never run.
bool verifyPassword(const QString& password, const QString& storedHash);
// Whether a stored value is in the hashed form; any other value is a plain password.
bool isHashedPassword(const QString& stored);
// Whether the costs written in a stored hashed form (memory, passes, lanes) are ones this
// program will run. The costs come from the stored text: a damaged or planted hash could ask
// for gigabytes and minutes, so one beyond the bounds counts as damaged.
bool hashCostsAcceptable(const QString& storedHash);

// Tests only: the cheapest cost limits, so that hashing takes microseconds.
void useMinimalPasswordCostForTests();

} // namespace juanzi
