#include "stemnormal.h"

namespace juanzi {

namespace {

constexpr char16_t kFullWidthFirst = 0xFF01; // "！", the full-width form of "!"
constexpr char16_t kFullWidthLast = 0xFF5E;  // "～", the full-width form of "~"
constexpr char16_t kFullWidthOffset = 0xFEE0;

// Chinese punctuation typed on the key of a half-width sign, with that sign.
constexpr struct {
    char16_t chinese;
    char16_t halfWidth;
} kPunctuationTwins[] = {
    {u'。', u'.'}, {u'、', u','}, {u'“', u'"'},  {u'”', u'"'},  {u'‘', u'\''},
    {u'’', u'\''}, {u'【', u'['}, {u'】', u']'}, {u'《', u'<'}, {u'》', u'>'},
};

// The form every run of two or more underscores (half- or full-width) takes.
const QString kAnswerLine = QStringLiteral("__");

bool isBlank(QChar c) {
    return c.isSpace() || c == QChar(0x200B) || c == QChar(0xFEFF);
}

bool isFullWidthForm(QChar c) {
    return c.unicode() >= kFullWidthFirst && c.unicode() <= kFullWidthLast;
}

// The character as normalizedStem keeps it.
QChar folded(QChar c) {
    if (isFullWidthForm(c))
        return QChar(c.unicode() - kFullWidthOffset);
    for (const auto& twin : kPunctuationTwins) {
        if (c.unicode() == twin.chinese)
            return QChar(twin.halfWidth);
    }
    return c;
}

} // namespace

QString normalizedStem(const QString& text) {
    QString stem;
    stem.reserve(text.size());
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        const QChar f = folded(c);
        // A line to write in is one blank whatever its length: "____" and "______" alike.
        if (f == u'_' && stem.endsWith(kAnswerLine))
            continue;
        if (f == u'_' && stem.endsWith(u'_')) {
            stem.chop(1);
            stem += kAnswerLine;
            continue;
        }
        stem += f;
    }
    return stem;
}

bool keptAsIsInStem(QChar c) {
    // Every fold gives an ASCII character; other characters are only ever themselves.
    return c.unicode() > 0x7F && !isBlank(c) && folded(c) == c && !c.isSurrogate();
}

} // namespace juanzi
