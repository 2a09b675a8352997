#include "support/testenv.h"
#include "users/password.h"

#include <QTest>

using namespace juanzi;

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void hashVerifiesOnlyTheSamePassword();
    void plainValuesAreToldApart_data();
    void plainValuesAreToldApart();
};

void TestPassword::hashVerifiesOnlyTheSamePassword() {
    UseMinimalPasswordCostForTests();
    const QString hash = HashPassword("密码Secret1");
    QVERIFY(IsHashedPassword(hash));
    QVERIFY(!hash.contains("密码Secret1"));
    QVERIFY(VerifyPassword("密码Secret1", hash));
    QVERIFY(!VerifyPassword("密码secret1", hash));
    QVERIFY(!VerifyPassword("", hash));
    QVERIFY(HashPassword("密码Secret1") != hash); // salted
    QVERIFY(!VerifyPassword("x", "x"));           // a plain value is never a hash
}

void TestPassword::plainValuesAreToldApart_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");
    QTest::newRow("plain") << "123456" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other scheme") << "$2y$10$abcdefghijklmnopqrstuv" << false;
    QTest::newRow("argon2id") << "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA" << true;
}

void TestPassword::plainValuesAreToldApart() {
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QCOMPARE(IsHashedPassword(stored), hashed);
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
