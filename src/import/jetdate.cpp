/*
 * Splits a Jet day number into whole days and a time of day and adds the two separately.
 */
#include "jetdate.h"

#include <QDateTime>
#include <cmath>

namespace juanzi {

QString jetDateText(double days) {
    // 100-01-01 and the day after 9999-12-31, as Jet's days.
    constexpr double kFirstDay = -657434;
    constexpr double kPastLastDay = 2958466;
    // The range is tested in negated form so that NaN, which fails both comparisons, is refused
    // too.
    if (!(days >= kFirstDay && days < kPastLastDay))
        return {};
    const double wholeDays = std::trunc(days);
    // Rounding can give a full 86400, which addSecs carries into the next day.
    const qint64 seconds = std::llround(std::fabs(days - wholeDays) * 86400);
    const QDateTime midnight(QDate(1899, 12, 30).addDays(qint64(wholeDays)), QTime(0, 0), Qt::UTC);
    return midnight.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace juanzi
