#pragma once
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/engine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QVector>
#include <memory>

namespace juanzi::test {

// How composing ended, as a test compares it: written, one of the refusals, or failed.
enum class ComposeEnd { Composed, NameInUse, ShortSupply, Invalid, NeedsSharing, Failed };

inline ComposeEnd endOf(const Result<ComposedPapers>& result) {
    if (result)
        return ComposeEnd::Composed;
    const Failure& failure = result.failure();
    if (failure.is(ComposeRefusal::NameInUse))
        return ComposeEnd::NameInUse;
    if (failure.is(ComposeRefusal::ShortSupply))
        return ComposeEnd::ShortSupply;
    if (failure.is(ComposeRefusal::Invalid))
        return ComposeEnd::Invalid;
    if (failure.is(ComposeRefusal::NeedsSharing))
        return ComposeEnd::NeedsSharing;
    return ComposeEnd::Failed;
}

// What composing tells the user: the papers written, or why none was.
inline QString toldBy(const Result<ComposedPapers>& result) {
    return result ? result->message : result.message();
}

// Adds `n` questions of one type, course and difficulty; returns their IDs.
inline QVector<qint64> addQuestions(clsCurrentDb& db, const QString& type, const QString& course,
                                    int n, const QString& difficulty = QStringLiteral("一般")) {
    QVector<qint64> ids;
    db.inWriteTransaction([&] {
        for (int i = 0; i < n; ++i)
            ids << addQuestion(
                db, type,
                {{QStringLiteral("题目"), QStringLiteral("%1 %2 %3").arg(type, course).arg(i + 1)},
                 {QStringLiteral("难易度"), difficulty},
                 {QStringLiteral("课程"), course}});
    });
    return ids;
}

// Rows of the paper of that name, letter case ignored as the program compares names.
inline int paperRows(const clsCurrentDb& db, const QString& name) {
    return db
        .LookupFirstValue(QStringLiteral("SELECT count(*) FROM \"试卷\" WHERE ") +
                              db.engine().sameName(QStringLiteral("试卷名称")),
                          {name})
        .toInt();
}

// The window's control of that objectName; the test stops when there is none.
template <typename T> T* namedChild(const QObject* window, const QString& name) {
    T* c = window->findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// Another copy of the program composing the paper 别人的 on the bank (one 选择题 and one
// 计算题 of 数学), stopped inside its write until killed; the test stops when it does not
// get there.
inline std::unique_ptr<QProcess> startStoppedComposer(const QString& bank) {
    auto other = std::make_unique<QProcess>();
    other->start(QCoreApplication::applicationDirPath() + "/compose_helper",
                 {bank, "别人的", "数学", "1", "--hang-after", "1"});
    QString seen;
    while (!seen.contains("hanging") && other->waitForReadyRead(20000))
        seen += QString::fromUtf8(other->readAll());
    if (!seen.contains("hanging"))
        qFatal("compose_helper did not start its write: %s", qPrintable(seen));
    return other;
}

} // namespace juanzi::test
