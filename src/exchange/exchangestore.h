#pragma once
#include "exchangequestion.h"

#include <QList>
#include <QString>
#include <QVector>
#include <utility>

namespace juanzi {

class clsCurrentDb;

// The questions of a type as exchange questions with their IDs, by ID: of the course unless
// `course` is empty, and among those a paper holds unless `paper` is empty. A 填空题 has as
// many blanks as its 实际应填空数 says (when that is no number from 0 to 5: up to its last
// K column written).
QList<std::pair<qint64, ExchangeQuestion>> storedQuestions(const clsCurrentDb& db,
                                                           const QString& type,
                                                           const QString& course,
                                                           const QString& paper);

// A paper's questions as its rows name them: type and ID, in the paper's order.
QVector<std::pair<QString, qint64>> paperQuestionRefs(const clsCurrentDb& db, const QString& paper);

} // namespace juanzi
