#pragma once
#include "multichoicescoring.h"

#include "bank/bankstore.h"
#include "core/result.h"

#include <QString>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// The course and difficulty filters' entry that stands for every course or difficulty.
QString allCoursesText(); // "全部"

// Score of a question picked by hand unless another is chosen for its type.
constexpr int kHandPickedScore = 5;

// The questions of a type with the given difficulty and of the given course, either of
// them any when it is exactly allCoursesText(); in the database's order.
QVector<QuestionItem> loadQuestionItems(const clsCurrentDb& db, const QString& type,
                                        const QString& course, const QString& difficulty);

// Adds one paper row per ID the paper does not hold yet (type, `score`, no course), in one
// write transaction: all or none, and a question another window stores meanwhile is not
// stored twice. The first rows of a new paper come with its record: created now by the
// logged-in user, no course, scoring its 多选题 by `scoring`, printing the head `headParts`. A
// database failure is given back, nothing written.
Status storeHandPickedQuestions(clsCurrentDb& db, const QString& name, const QString& type,
                                const QVector<qint64>& ids, const MultiChoiceScoring& scoring = {},
                                const QString& headParts = {}, int score = kHandPickedScore);

} // namespace juanzi
