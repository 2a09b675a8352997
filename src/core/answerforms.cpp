/*
 * Brings answers typed in various ways to one form, so that "ｔ", "√" and "对" all give kTrue. Both
 * answer readers pass the text through plainUpper first and return a null text for one they cannot
 * read.
 */
#include "answerforms.h"

#include "questiontypes.h"

#include <QSet>

namespace juanzi {

namespace {

// Full-width letters and digits become ASCII, upper-case; spaces around go.
QString plainUpper(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).trimmed().toUpper();
}

} // namespace

QString trueFalseAnswer(const QString& text) {
    static const QSet<QString> right{
        QStringLiteral("对"), QStringLiteral("√"),    QStringLiteral("✓"),   QStringLiteral("✔"),
        QStringLiteral("T"),  QStringLiteral("TRUE"), QStringLiteral("正确")};
    static const QSet<QString> wrong{
        QStringLiteral("错"), QStringLiteral("×"),     QStringLiteral("✗"),   QStringLiteral("✘"),
        QStringLiteral("F"),  QStringLiteral("FALSE"), QStringLiteral("错误")};
    const QString form = plainUpper(text);
    if (right.contains(form))
        return kTrue;
    if (wrong.contains(form))
        return kFalse;
    return {};
}

QString multiChoiceAnswer(const QString& text, int optionCount) {
    // One flag per letter drops repeats and puts the letters in order: "c, a，C" gives "AC".
    bool chosen[kMaxOptions] = {};
    bool any = false;
    for (const QChar c : plainUpper(text)) {
        if (c.isSpace() || c == u',' || c == u'、' || c == u'，')
            continue;
        const int index = c.unicode() - u'A';
        // One letter beyond the options refuses the whole answer, so "ABE" with four options gives
        // nothing. The test against kMaxOptions keeps the index inside the array when optionCount
        // is larger.
        if (index < 0 || index >= optionCount || index >= kMaxOptions)
            return {};
        chosen[index] = any = true;
    }
    QString letters;
    for (int i = 0; any && i < kMaxOptions; ++i)
        if (chosen[i])
            letters += optionLetter(i);
    return letters;
}

// Only blank options at the end are dropped; one in the middle keeps its letter, so "x", "", "y",
// "" counts 3.
int optionCount(const QStringList& options) {
    int count = int(options.size());
    while (count > 0 && options.at(count - 1).trimmed().isEmpty())
        --count;
    return count;
}

} // namespace juanzi
