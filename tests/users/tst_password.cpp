/*
 * Checks how passwords are hashed, how a hash is told from a plain value, and which costs a stored
 * hash may ask for. The costs are read from the stored text itself, so they are bounded before any
 * hash is computed. The last test ties the parts together with a genuine hash that is too costly.
 */
#include "support/testenv.h"
#include "users/password.h"

#include <QTest>
#include <sodium.h>

using namespace juanzi;

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void hashVerifiesOnlyTheSamePassword();
    void plainValuesAreToldApart_data();
    void plainValuesAreToldApart();
    void storedCostsAreBounded_data();
    void storedCostsAreBounded();
    void hashBeyondBoundsNeverVerifies();
};

void TestPassword::hashVerifiesOnlyTheSamePassword() {
    // Keeps the hashing quick; it has to come before the first hashPassword().
    useMinimalPasswordCostForTests();
    const QString hash = hashPassword("密码Secret1");
    QVERIFY(isHashedPassword(hash));
    QVERIFY(!hash.contains("密码Secret1"));
    QVERIFY(verifyPassword("密码Secret1", hash));
    QVERIFY(!verifyPassword("密码secret1", hash));
    QVERIFY(!verifyPassword("", hash));
    QVERIFY(hashPassword("密码Secret1") != hash); // salted
    QVERIFY(!verifyPassword("x", "x"));           // a plain value is never a hash
}

void TestPassword::plainValuesAreToldApart_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");
    QTest::newRow("plain") << "123456" << false;
    QTest::newRow("empty") << "" << false;
    // Also starts with a dollar sign, so that alone must not make a value a hash.
    QTest::newRow("other scheme") << "$2y$10$abcdefghijklmnopqrstuv" << false;
    QTest::newRow("argon2id") << "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA" << true;
}

void TestPassword::plainValuesAreToldApart() {
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QCOMPARE(isHashedPassword(stored), hashed);
}

void TestPassword::storedCostsAreBounded_data() {
    QTest::addColumn<QString>("costs"); // what stands between "$argon2id$" and the salt
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("ours: interactive") << "v=19$m=65536,t=2,p=1" << true;
    // Both values lie exactly on their bounds: 262144 KiB (256 MiB) and 4 passes.
    QTest::newRow("moderate memory, sensitive passes") << "v=19$m=262144,t=4,p=1" << true;
    QTest::newRow("four lanes") << "v=19$m=65536,t=3,p=4" << true;
    QTest::newRow("no version field") << "m=65536,t=2,p=1" << true;
    QTest::newRow("2 GiB, 8 passes") << "v=19$m=2097152,t=8,p=1" << false;
    QTest::newRow("1 KiB over the memory bound") << "v=19$m=262145,t=2,p=1" << false;
    QTest::newRow("5 passes") << "v=19$m=65536,t=5,p=1" << false;
    QTest::newRow("5 lanes") << "v=19$m=65536,t=2,p=5" << false;
    // Must be refused, not wrapped round to a small number that would pass.
    QTest::newRow("number beyond 64 bits") << "v=19$m=99999999999999999999999,t=2,p=1" << false;
    QTest::newRow("costs in another order") << "v=19$t=2,m=65536,p=1" << false;
    QTest::newRow("no costs") << "" << false;
}

void TestPassword::storedCostsAreBounded() {
    QFETCH(QString, costs);
    QFETCH(bool, acceptable);
    // Empty costs leave two dollar signs in a row: "$argon2id$$c2Fs...".
    const QString stored = "$argon2id$" + costs + "$c2FsdHNhbHRzYWx0c2FsdA$aGFzaA";
    QCOMPARE(hashCostsAcceptable(stored), acceptable);
}

// A genuine hash of the right password whose costs are beyond the bounds is refused.
void TestPassword::hashBeyondBoundsNeverVerifies() {
    // Returns 1 if the library was already initialised, so only negative values are failures.
    QVERIFY(sodium_init() >= 0);
    char out[crypto_pwhash_STRBYTES];
    // One pass above the bound of 4, with the least memory so that it stays quick.
    QVERIFY(crypto_pwhash_str(out, "pw", 2, crypto_pwhash_OPSLIMIT_SENSITIVE + 1,
                              crypto_pwhash_MEMLIMIT_MIN) == 0);
    // The library itself accepts the hash, so the refusal below can only come from the bounds.
    QVERIFY(crypto_pwhash_str_verify(out, "pw", 2) == 0);
    QVERIFY(!verifyPassword("pw", QString::fromLatin1(out)));
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
