/*
 * Maps a sheet's column names to the fields of an exchange question, for reading and for writing.
 * Both directions try a name as an option letter, then as a numbered blank, and last as a text
 * column, so the same name reaches the same field either way.
 */
#include "questionfields.h"

#include <QHash>

namespace juanzi {

namespace {

// The columns that hold one text field of a question.
const QHash<QString, QuestionField>& textColumns() {
    // Built once, on first use. The labelled fields are added last and would replace a fixed
    // column of the same name.
    static const QHash<QString, QuestionField> columns = [] {
        QHash<QString, QuestionField> named{
            {QStringLiteral("题目"), &ExchangeQuestion::stem},
            {QStringLiteral("答案"), &ExchangeQuestion::answer},
            {QStringLiteral("解析"), &ExchangeQuestion::analysis},
            {QStringLiteral("认知层次"), &ExchangeQuestion::cognitiveLevel}};
        for (const auto& [label, field] : labelledFields())
            named.insert(label, field);
        return named;
    }();
    return columns;
}

// The index of a numbered column: "A"…"F" → 0…5 for options, "K1"…"K5" → 0…4 for blanks;
// -1 for another name.
int numberedColumn(const QString& name, const QString& prefix, QChar first, int count) {
    // Exactly one character may follow the prefix, so "K10" is no column. For "K3", '3' minus '1'
    // gives index 2; "K0" gives -1 and is refused by the range check.
    if (name.size() != prefix.size() + 1 || !name.startsWith(prefix))
        return -1;
    const int index = name.back().unicode() - first.unicode();
    return index >= 0 && index < count ? index : -1;
}
int optionColumn(const QString& name) {
    return numberedColumn(name, QString(), u'A', kMaxOptions);
}
int blankColumn(const QString& name) {
    return numberedColumn(name, QStringLiteral("K"), u'1', kMaxBlanks);
}

} // namespace

QString fieldOfColumn(const ExchangeQuestion& question, const QString& column) {
    if (const int option = optionColumn(column); option >= 0)
        return question.options[option];
    if (const int blank = blankColumn(column); blank >= 0)
        return question.blanks.value(blank);
    // An unknown name yields a null member pointer, which must be tested before use; the result is
    // then an empty string.
    const QuestionField field = textColumns().value(column);
    return field ? question.*field : QString();
}

bool setFieldOfColumn(ExchangeQuestion& question, const QString& column, const QString& text) {
    if (const int option = optionColumn(column); option >= 0) {
        question.options[option] = text;
    } else if (const int blank = blankColumn(column); blank >= 0) {
        // Fills the gap with empty blanks, so columns may arrive in any order: setting K3 on an
        // empty list leaves K1 and K2 empty and makes the size 3.
        while (question.blanks.size() <= blank)
            question.blanks << QString();
        question.blanks[blank] = text;
    } else if (const QuestionField field = textColumns().value(column)) {
        question.*field = text;
    } else {
        // The question is unchanged, and the caller learns that the column is not a question
        // field.
        return false;
    }
    return true;
}

} // namespace juanzi
