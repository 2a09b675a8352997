/*
 * Converts HTML, Markdown and MathJax notation into the bank's markup, where "$…$" is a formula
 * and "\$" a literal dollar sign, and that markup back into MathJax notation. The HTML and
 * Markdown converters run a chain of replacements whose order matters, because one step removes or
 * creates characters that another would misread. The regular expressions are function statics,
 * built at the first call and reused.
 */
#include "htmltext.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace juanzi {

namespace {

const QString kDollar = QStringLiteral("$");
const QString kLiteralDollar = QStringLiteral("\\$");

// Takes the reference without its "&" and ";". A name not in the table, and a number that is 0,
// too large or overflowing, come back as they stood: "&#0;" stays "&#0;".
QString decodeEntity(const QString& entity) {
    static const QHash<QString, QString> named{{QStringLiteral("lt"), QStringLiteral("<")},
                                               {QStringLiteral("gt"), QStringLiteral(">")},
                                               {QStringLiteral("amp"), QStringLiteral("&")},
                                               {QStringLiteral("quot"), QStringLiteral("\"")},
                                               {QStringLiteral("apos"), QStringLiteral("'")},
                                               {QStringLiteral("nbsp"), QStringLiteral(" ")}};
    if (entity.startsWith(u'#')) {
        bool ok = false;
        const uint code = entity.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                              ? entity.mid(2).toUInt(&ok, 16)
                              : entity.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            const QString character =
                QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            // Formulas are already marked when references are decoded, so a bare dollar sign from
            // "&#36;" would look like a formula's delimiter.
            return character == kDollar ? kLiteralDollar : character;
        }
    }
    return named.value(entity, u'&' + entity + u';');
}

// Decoded text is not looked at again: "&amp;lt;" becomes "&lt;", not "<".
QString decodeEntities(const QString& html) {
    static const QRegularExpression entity(
        QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    QString text;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += html.mid(last, match.capturedStart() - last) + decodeEntity(match.captured(1));
        last = match.capturedEnd();
    }
    return text + html.mid(last);
}

// <sub>…</sub> and <sup>…</sup> as the markup's scripts: "$_2$", "$^{2+}$".
QString scriptsToMarkup(const QString& html) {
    static const QRegularExpression script(QStringLiteral("<(sub|sup)\\b[^>]*>(.*?)</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text;
    qsizetype last = 0;
    for (auto it = script.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString inner = QString(match.captured(2)).remove(tag).trimmed();
        QString marked = inner;
        // A script that already holds a dollar sign stays plain text, because the formula put
        // around it would end at that inner sign.
        if (!inner.isEmpty() && !inner.contains(u'$')) {
            const QChar mark =
                match.captured(1).compare(QStringLiteral("sub"), Qt::CaseInsensitive) == 0 ? u'_'
                                                                                           : u'^';
            marked = inner.size() == 1 ? kDollar + mark + inner + kDollar
                                       : kDollar + mark + u'{' + inner + QStringLiteral("}$");
        }
        text += html.mid(last, match.capturedStart() - last) + marked;
        last = match.capturedEnd();
    }
    return text + html.mid(last);
}

QString trimmedLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(u'\n').trimmed();
}

} // namespace

QString mathToMarkup(const QString& text) {
    static const std::array<std::pair<QString, QString>, 3> delimiters{{
        {QStringLiteral("$$"), QStringLiteral("$$")},
        {QStringLiteral("\\("), QStringLiteral("\\)")},
        {QStringLiteral("\\["), QStringLiteral("\\]")},
    }};
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).mid(i);
        // A dollar sign already escaped is copied with its backslash; otherwise it would be
        // escaped again.
        if (rest.startsWith(kLiteralDollar)) {
            out += kLiteralDollar;
            i += 2;
            continue;
        }
        bool formula = false;
        for (const auto& [open, close] : delimiters) {
            if (!rest.startsWith(open))
                continue;
            const qsizetype end = text.indexOf(close, i + open.size());
            if (end < 0)
                continue;
            const QString inner = text.mid(i + open.size(), end - i - open.size()).simplified();
            // A formula in the bank's markup ends at a dollar sign, so one inside cannot be kept.
            // Such a text is copied character by character below, with its dollar signs escaped.
            if (inner.isEmpty() || inner.contains(u'$'))
                continue;
            out += kDollar + inner + kDollar;
            i = end + close.size();
            formula = true;
            break;
        }
        if (formula)
            continue;
        // "costs $5" becomes "costs \$5", and "$x$" becomes "\$x\$": single dollar signs are not
        // delimiters in the notations read here.
        out += text[i] == u'$' ? kLiteralDollar : QString(text[i]);
        ++i;
    }
    return out;
}

QString markupToMath(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QStringView(text).mid(i).startsWith(kLiteralDollar)) {
            out += kDollar;
            ++i;
            continue;
        }
        if (text[i] != u'$') {
            out += text[i];
            continue;
        }
        qsizetype end = i + 1;
        // Steps over a backslash and the character after it, so "\$" within a formula does not
        // close it. A final backslash can carry `end` one past the size, hence the >= below.
        while (end < text.size() && text[end] != u'$')
            end += text[end] == u'\\' ? 2 : 1;
        // An unclosed or empty formula gives its first dollar sign as text and the scan goes on
        // behind it: "$$x$" becomes "$\(x\)".
        if (end >= text.size() || end == i + 1) {
            out += text[i];
            continue;
        }
        out += QStringLiteral("\\(") + text.mid(i + 1, end - i - 1) + QStringLiteral("\\)");
        i = end;
    }
    return out;
}

QString htmlToText(QString html) {
    static const QRegularExpression sourceBreak(QStringLiteral("\\s*\\n\\s*"));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>|</(p|div|li|h[1-6])>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Line breaks of the source are mere space in HTML and must go before the next step adds the
    // real ones.
    html.replace(sourceBreak, QStringLiteral(" "));
    html.replace(lineBreak, QStringLiteral("\n"));
    // Formulas come first: mathToMarkup() would escape the dollar signs that scriptsToMarkup()
    // puts in.
    html = scriptsToMarkup(mathToMarkup(html));
    // Tags go before references are decoded, so that "&lt;b&gt;" survives as the text "<b>".
    html.remove(tag);
    return trimmedLines(decodeEntities(html));
}

QString markdownToText(const QString& markdown) {
    static const QRegularExpression heading(QStringLiteral("^[ \\t]*#{1,6}[ \\t]+"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\([^)]*\\)"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]*\\)"));
    // The marks must touch a character that is not a space, here and for emphasis, so "2 * 3 * 4"
    // keeps its stars.
    static const QRegularExpression strong(QStringLiteral("\\*\\*(\\S(?:.*?\\S)?)\\*\\*"));
    static const QRegularExpression emphasis(QStringLiteral("\\*(\\S(?:[^*]*?\\S)?)\\*"));
    static const QRegularExpression code(QStringLiteral("`([^`]*)`"));
    QString text = mathToMarkup(markdown);
    // Pictures go before links, whose pattern would match the rest of "![a](b)" and leave "!a".
    text.remove(heading).remove(picture);
    // Strong comes before emphasis, which would otherwise take single stars out of "**a**" and
    // leave "*a*".
    for (const QRegularExpression* mark : {&link, &strong, &emphasis, &code})
        text.replace(*mark, QStringLiteral("\\1"));
    return trimmedLines(text);
}

bool holdsPicture(const QString& text) {
    static const QRegularExpression picture(QStringLiteral("<img\\b|!\\[[^\\]]*\\]\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    return text.contains(picture);
}

} // namespace juanzi
