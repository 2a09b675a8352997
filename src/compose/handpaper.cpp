/*
 * Reads the questions offered for picking by hand and stores the picked ones as paper rows,
 * creating the paper's record when the name is new.
 */
#include "handpaper.h"

#include "paperinfo.h"
#include "paperstore.h"

#include "core/currentdb.h"
#include "core/globals.h"

namespace juanzi {

QString allCoursesText() {
    return QStringLiteral("全部");
}

QVector<QuestionItem> loadQuestionItems(const clsCurrentDb& db, const QString& type,
                                        const QString& course, const QString& difficulty) {
    // Only the exact entry for everything lifts a filter; empty text is passed on as a value to
    // match.
    const auto unless = [](const QString& choice) {
        return choice == allCoursesText() ? std::nullopt : std::optional(choice);
    };
    return readQuestionItems(db, type, unless(difficulty), unless(course));
}

Status storeHandPickedQuestions(clsCurrentDb& db, const QString& name, const QString& type,
                                const QVector<qint64>& ids, const MultiChoiceScoring& scoring,
                                const QString& headParts, int score) {
    // With nothing picked this succeeds without creating a paper record.
    if (ids.isEmpty())
        return {};
    return dbStatus([&] {
        db.inWriteTransaction([&] {
            // Tested inside the transaction, together with the inserts that depend on it. For a
            // paper that already exists, `scoring` and `headParts` are not used.
            if (!paperExists(db, name))
                addPaperInfo(db, {name,
                                  QDateTime::currentDateTime(),
                                  CurrentUserName,
                                  {},
                                  0,
                                  {},
                                  scoring,
                                  headParts});
            for (const qint64 id : ids)
                addPaperRowOnce(db, name, type, id, score);
        });
    });
}

} // namespace juanzi
