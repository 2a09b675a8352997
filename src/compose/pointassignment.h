#pragma once
#include <QVector>
#include <optional>

namespace juanzi {

// How many questions of each knowledge point each cell of a plan takes so that every point
// gets its minimum while no cell takes more than its quota nor more of a point than it
// holds. available[cell][point] is what the cell holds of the point; the answer is indexed
// the same way. nullopt when no assignment exists (a maximum flow decides it exactly).
std::optional<QVector<QVector<int>>> assignPoints(const QVector<int>& quotas,
                                                  const QVector<QVector<int>>& available,
                                                  const QVector<int>& minimums);

} // namespace juanzi
