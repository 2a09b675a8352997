/*
 * Offers LaTeX snippets in a menu and works out how a chosen one enters a text. formulaMenu fills
 * the menu from three constant tables and passes the raw LaTeX of the chosen entry to a callback.
 * formulaInsertion then turns that LaTeX, a text and a position into the string to insert and the
 * cursor's place in it, asking insideFormula whether dollar signs are needed. Entries with a caret
 * mark have to go through it, as it takes the mark out.
 */
#include "formulapalette.h"

#include <QMenu>

namespace juanzi {

// Flips a flag at each unescaped dollar sign before the position: in "a $x$ b" position 3 is
// inside and position 5 outside. A position past the end counts as the end.
bool insideFormula(const QString& text, int position) {
    bool inside = false;
    for (int i = 0; i < position && i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i; // \$ and any other escaped character
        else if (text.at(i) == QLatin1Char('$'))
            inside = !inside;
    }
    return inside;
}

FormulaInsertion formulaInsertion(const QString& text, int position, const QString& latex) {
    const bool wrap = !insideFormula(text, position);
    FormulaInsertion insertion;
    insertion.text = wrap ? QLatin1Char('$') + latex + QLatin1Char('$') : latex;
    // A structure without arguments in braces (a matrix, growing brackets) marks its first
    // place with the caret character; it is not inserted.
    const QString marked = insertion.text;
    // Searched in the wrapped text, so the index already counts the opening dollar sign.
    const int caret = marked.indexOf(kCaret);
    if (caret >= 0) {
        insertion.text.remove(caret, 1);
        insertion.cursor = caret;
        return insertion;
    }
    const int braces = latex.indexOf(QStringLiteral("{}"));
    // Outside a formula \frac{}{} becomes $\frac{}{}$: its braces start at 5 in the bare LaTeX, so
    // the cursor is 1 + 5 + 1 = 7, between them.
    insertion.cursor = (wrap ? 1 : 0) + (braces >= 0 ? braces + 1 : int(latex.size()));
    return insertion;
}

namespace {

struct Entry {
    const char* caption;
    const char* latex;
};

// Each structure with an empty argument first, where the cursor goes.
const Entry kStructures[] = {
    {"分数 a/b", "\\frac{}{}"},
    {"平方根 √", "\\sqrt{}"},
    {"n 次方根", "\\sqrt[]{}"},
    {"上标(乘方) x²", "^{}"},
    {"下标 x₁", "_{}"},
    {"求和 ∑", "\\sum_{}^{}"},
    {"积分 ∫", "\\int_{}^{}"},
    {"极限 lim", "\\lim_{}"},
    {"向量 →", "\\overrightarrow{}"},
    {"角 ∠", "\\angle "},
    {"三角形 △", "\\triangle "},
    {"矩阵", "\\begin{pmatrix} \u2038 &  \\\\  &  \\end{pmatrix}"},
    {"分段(方程组)", "\\begin{cases} \u2038 & x>0 \\\\  & x\\le 0 \\end{cases}"},
    {"括号(随内容变大)", "\\left(\u2038\\right)"},
    {"化学式(正体)", "\\mathrm{}"},
};

// The closing space ends the command name, so a letter typed next does not run into it.
const Entry kSymbols[] = {
    {"≤", "\\le "},    {"≥", "\\ge "},         {"≠", "\\ne "},       {"≈", "\\approx "},
    {"×", "\\times "}, {"÷", "\\div "},        {"±", "\\pm "},       {"·", "\\cdot "},
    {"∞", "\\infty "}, {"∈", "\\in "},         {"⊆", "\\subseteq "}, {"∪", "\\cup "},
    {"∩", "\\cap "},   {"⊥", "\\perp "},       {"∥", "\\parallel "}, {"°", "^\\circ "},
    {"→", "\\to "},    {"⇒", "\\Rightarrow "},
};

const Entry kGreek[] = {
    {"α", "\\alpha "},      {"β", "\\beta "},  {"γ", "\\gamma "},  {"δ", "\\delta "},
    {"ε", "\\varepsilon "}, {"θ", "\\theta "}, {"λ", "\\lambda "}, {"μ", "\\mu "},
    {"π", "\\pi "},         {"ρ", "\\rho "},   {"σ", "\\sigma "},  {"φ", "\\varphi "},
    {"ω", "\\omega "},      {"Δ", "\\Delta "}, {"Ω", "\\Omega "},
};

template <std::size_t N>
void addEntries(QMenu* menu, const Entry (&entries)[N],
                const std::function<void(const QString&)>& insert) {
    for (const Entry& entry : entries) {
        const QString latex = QString::fromUtf8(entry.latex);
        QAction* action = menu->addAction(QString::fromUtf8(entry.caption));
        action->setData(latex);
        action->setToolTip(latex);
        // The lambda holds copies because the locals are gone when the entry is chosen; whatever
        // insert captures must live as long as the menu.
        QObject::connect(action, &QAction::triggered, menu, [insert, latex] { insert(latex); });
    }
}

} // namespace

QMenu* formulaMenu(QWidget* parent, const std::function<void(const QString&)>& insert) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mnuFormula"));
    menu->setToolTipsVisible(true);
    addEntries(menu, kStructures, insert);
    addEntries(menu->addMenu(QStringLiteral("关系与运算符")), kSymbols, insert);
    addEntries(menu->addMenu(QStringLiteral("希腊字母")), kGreek, insert);
    return menu;
}

} // namespace juanzi
