#pragma once
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

namespace juanzi {

class clsCurrentDb;

// How many papers (distinct paper names, letter case ignored) hold the question of that
// type and ID.
int papersUsingQuestion(const clsCurrentDb& db, const QString& type, const QVariant& id);

// For each question of the type that papers hold: how many papers hold it, as
// papersUsingQuestion counts them, leaving out the paper named `exceptPaper` when given.
// Questions no paper holds are not listed. One query.
QHash<qint64, int> papersUsingQuestions(const clsCurrentDb& db, const QString& type,
                                        const std::optional<QString>& exceptPaper = std::nullopt);

} // namespace juanzi
