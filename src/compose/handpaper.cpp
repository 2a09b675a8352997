#include "handpaper.h"

#include "paperstore.h"

#include "core/currentdb.h"

namespace juanzi {

QString AllCoursesText() {
    return QStringLiteral("全部");
}

QVector<QuestionItem> LoadQuestionItems(const clsCurrentDb& db, const QString& type,
                                        const QString& course, const QString& difficulty) {
    return ReadQuestionItems(db, type, difficulty,
                             course == AllCoursesText() ? std::nullopt : std::optional(course));
}

void StoreHandPickedQuestions(const clsCurrentDb& db, const QString& name, const QString& type,
                              const QVector<qint64>& ids) {
    if (ids.isEmpty())
        return;
    db.InWriteTransaction([&] {
        for (const qint64 id : ids)
            AddPaperRow(db, name, type, id, kHandPickedScore);
    });
}

} // namespace juanzi
