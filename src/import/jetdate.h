#pragma once
#include <QString>

namespace juanzi {

// The text "yyyy-MM-dd HH:mm:ss" of a Jet date: whole days since 1899-12-30, the fraction
// the time of day. Before 1899-12-30 the fraction still counts forward from midnight (-1.25
// is 1899-12-29 06:00), as Jet reads it. A null text for a value outside the years 100-9999.
QString jetDateText(double days);

} // namespace juanzi
