#pragma once
#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/engine.h"

#include <QVector>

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

} // namespace juanzi::test
