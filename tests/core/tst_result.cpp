#include "core/result.h"

#include <QtTest>

using namespace juanzi;

namespace {
enum class FirstReason { A, B };
enum class SecondReason { A, B };
} // namespace

class tst_result : public QObject {
    Q_OBJECT

private slots:
    // A reason tag answers only to its own value of its own enum type; an untagged failure
    // answers to none, and the tag leaves message and detail as given.
    void reasonTags() {
        const Failure tagged = fail(FirstReason::B, QStringLiteral("拒绝"), QStringLiteral("why"));
        QVERIFY(tagged.is(FirstReason::B));
        QVERIFY(!tagged.is(FirstReason::A));
        QVERIFY(!tagged.is(SecondReason::B)); // same number, other type
        QVERIFY(tagged.hasReason<FirstReason>());
        QVERIFY(!tagged.hasReason<SecondReason>());
        QCOMPARE(tagged.message, QStringLiteral("拒绝"));
        QCOMPARE(tagged.detail, QStringLiteral("why"));

        const Failure plain = fail(QStringLiteral("失败"));
        QVERIFY(!plain.is(FirstReason::A));
        QVERIFY(!plain.hasReason<FirstReason>());
        QVERIFY(!Failure().is(FirstReason::A));

        const Result<int> refused = tagged;
        QVERIFY(!refused);
        QVERIFY(refused.failure().is(FirstReason::B));
        const Status status = fail(SecondReason::A, QStringLiteral("拒绝"));
        QVERIFY(status.failure().is(SecondReason::A));
    }
};

QTEST_GUILESS_MAIN(tst_result)
#include "tst_result.moc"
