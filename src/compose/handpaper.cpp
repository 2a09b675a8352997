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
    return readQuestionItems(db, type, difficulty,
                             course == allCoursesText() ? std::nullopt : std::optional(course));
}

Status storeHandPickedQuestions(clsCurrentDb& db, const QString& name, const QString& type,
                                const QVector<qint64>& ids, const MultiChoiceScoring& scoring,
                                const QString& headParts) {
    if (ids.isEmpty())
        return {};
    return dbStatus([&] {
        db.inWriteTransaction([&] {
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
                addPaperRowOnce(db, name, type, id, kHandPickedScore);
        });
    });
}

} // namespace juanzi
