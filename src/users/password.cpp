#include "password.h"

#include <QRegularExpression>
#include <sodium.h>
#include <stdexcept>

namespace juanzi {

namespace {

bool minimalCost = false;

// Bounds on the costs of a stored hash. Ours use libsodium's interactive limits (64 MiB,
// 2 passes, 1 lane). Allowed: up to libsodium's "moderate" memory (256 MiB) and its
// "sensitive" pass count (4), and a few lanes as other Argon2 tools write them (each lane
// costs at least 8 KiB of memory and is run in turn). The worst allowed hash takes about a
// second here; anything beyond is refused unread.
constexpr quint64 kMaxMemoryKiB = crypto_pwhash_MEMLIMIT_MODERATE / 1024;
constexpr quint64 kMaxPasses = crypto_pwhash_OPSLIMIT_SENSITIVE;
constexpr quint64 kMaxLanes = 4;

void initSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hashPassword(const QString& password) {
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

bool verifyPassword(const QString& password, const QString& storedHash) {
    if (!isHashedPassword(storedHash) || !hashCostsAcceptable(storedHash))
        return false;
    initSodium();
    const QByteArray plain = password.toUtf8();
    const QByteArray stored = storedHash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(), size_t(plain.size())) ==
           0;
}

bool isHashedPassword(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool hashCostsAcceptable(const QString& storedHash) {
    // "$argon2id$v=19$m=65536,t=2,p=1$salt$hash"; the version field may be missing.
    static const QRegularExpression costs(
        QStringLiteral("^\\$argon2id\\$(?:v=\\d+\\$)?m=(\\d+),t=(\\d+),p=(\\d+)\\$"));
    const QRegularExpressionMatch match = costs.match(storedHash);
    if (!match.hasMatch())
        return false;
    const auto withinBound = [&](int field, quint64 bound) {
        bool ok = false;
        const quint64 number = match.capturedView(field).toULongLong(&ok);
        return ok && number <= bound;
    };
    return withinBound(1, kMaxMemoryKiB) && withinBound(2, kMaxPasses) && withinBound(3, kMaxLanes);
}

void useMinimalPasswordCostForTests() {
    minimalCost = true;
}

} // namespace juanzi
