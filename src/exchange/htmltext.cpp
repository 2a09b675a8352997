#include "htmltext.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace juanzi {

namespace {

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
        if (ok && code > 0 && code <= 0x10FFFF)
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    }
    return named.value(entity, u'&' + entity + u';');
}

} // namespace

QString htmlToText(QString html) {
    static const QRegularExpression sourceBreak(QStringLiteral("\\s*\\n\\s*"));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>|</(p|div|li|h[1-6])>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(
        QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    html.replace(sourceBreak, QStringLiteral(" "));
    html.replace(lineBreak, QStringLiteral("\n"));
    html.remove(tag);
    QString text;
    int last = 0;
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += html.mid(last, match.capturedStart() - last) + decodeEntity(match.captured(1));
        last = match.capturedEnd();
    }
    text += html.mid(last);
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(u'\n').trimmed();
}

} // namespace juanzi
