#include "password.h"

#include <sodium.h>
#include <stdexcept>

namespace juanzi {

namespace {

bool minimalCost = false;

void initSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString HashPassword(const QString& password) {
    initSodium();
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        minimalCost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem =
        minimalCost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, plain.constData(), size_t(plain.size()), ops, mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& password, const QString& storedHash) {
    if (!IsHashedPassword(storedHash))
        return false;
    initSodium();
    const QByteArray plain = password.toUtf8();
    const QByteArray stored = storedHash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(), size_t(plain.size())) ==
           0;
}

bool IsHashedPassword(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2id$"));
}

void UseMinimalPasswordCostForTests() {
    minimalCost = true;
}

} // namespace juanzi
