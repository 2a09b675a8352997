#pragma once
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace juanzi {

// What to insert into a text at the cursor for one structure of the formula palette, and
// where the cursor goes in it.
struct FormulaInsertion {
    QString text;   // the LaTeX, with $ around it when the cursor stood outside a formula
    int cursor = 0; // in `text`: inside its first empty braces, else at its end
};

// Whether position `position` of `text` lies inside a formula ($…$; \$ is a dollar sign).
bool insideFormula(const QString& text, int position);

// Marks in a palette entry where the cursor goes, for one without empty braces.
constexpr QChar kCaret = QChar(0x2038);

// The insertion of `latex` at `position` of `text`.
FormulaInsertion formulaInsertion(const QString& text, int position, const QString& latex);

// The palette's structures as a menu: fraction, root, power, subscript, sum, integral,
// limit, vector, angle, matrix, cases, Greek letters and the relations and operators
// school papers use. Choosing one calls `insert` with its LaTeX.
QMenu* formulaMenu(QWidget* parent, const std::function<void(const QString& latex)>& insert);

} // namespace juanzi
