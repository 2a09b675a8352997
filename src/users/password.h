#pragma once
#include <QString>

namespace juanzi {

// The stored form of a password: an Argon2id hash with its own salt ("$argon2id$...").
QString HashPassword(const QString& password);
// Whether a typed password matches a stored hashed form.
bool VerifyPassword(const QString& password, const QString& storedHash);
// Whether a stored value is in the hashed form; any other value is a plain password.
bool IsHashedPassword(const QString& stored);

// Tests only: the cheapest cost limits, so that hashing takes microseconds.
void UseMinimalPasswordCostForTests();

} // namespace juanzi
