/*
 * Turns loosely typed values into numbers and lowers ASCII letters; input that cannot be read as a
 * number becomes 0 or nullopt instead of an error.
 */
#include "conversions.h"

#include <QLocale>
#include <cmath>

namespace juanzi {

double SafeToDouble(const QVariant& value) {
    if (value.isNull())
        return 0;
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? d : 0;
    }
    const QString text = value.toString().trimmed();
    bool ok = false;
    double d = QLocale::system().toDouble(text, &ok);
    if (!ok)
        d = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(d) ? d : 0;
}

std::optional<int> toInt16(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // Rounding comes before the range check: 32767.4 becomes 32767 and is accepted, while 32767.5
    // goes to the even 32768 and is refused.
    const double rounded = std::nearbyint(value); // default rounding mode: halves to even
    if (rounded > kInt16Max || rounded < kInt16Min)
        return std::nullopt;
    return int(rounded);
}

QString asciiLowered(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

} // namespace juanzi
