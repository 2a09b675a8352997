/*
 * Holds the text output the commands share: writing to the two streams, making foreign text fit
 * for one terminal line, and turning the option parser's English refusals into Chinese ones.
 * optionError passes whatever the user typed through printable before quoting it. Both print
 * functions flush at once, so output and errors appear in the order they were written.
 */
#include "commands.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

namespace juanzi::cli {

void printOut(const QString& text) {
    QTextStream(stdout) << text << Qt::flush;
}

void printError(const QString& text) {
    QTextStream(stderr) << text << Qt::endl;
}

void printFullRightsNote() {
    printOut(QStringLiteral(
        "注意: juanzi-cli 不用登录,谁能打开这个题库(文件的读写权限,或服务器上角色的权限),"
        "谁就能用它做任何事;程序里的用户级别只管程序的窗口。要限制时,请把题库放在 PostgreSQL "
        "服务器上,为每位老师建一个角色,只授予其级别需要的权限(见 README "
        "的“用户级别保护什么”)。\n"));
}

QString printable(const QString& name) {
    // C0 and C1 controls, DEL, and the line and paragraph separators are written as escapes.
    const auto escaped = [](char16_t u) {
        return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == u'\\' || u == 0x2028 || u == 0x2029;
    };
    // Most names need no escape and are returned as they are.
    if (std::none_of(name.cbegin(), name.cend(), [&](QChar c) { return escaped(c.unicode()); }))
        return name;
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            text += QLatin1String("\\\\");
        else if (u == u'\n')
            text += QLatin1String("\\n");
        else if (u == u'\r')
            text += QLatin1String("\\r");
        else if (u == u'\t')
            text += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f)
            text += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if ((u >= 0x80 && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            text += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

QString optionError(const QCommandLineParser& parser) {
    const QString reason = parser.errorText();
    if (reason.isEmpty())
        return {};
    // The parser words its refusals in English, naming the argument in quotes.
    static const QRegularExpression missingValue(QStringLiteral("^Missing value after '(.*)'"));
    // Both patterns follow Qt's English wording; a text matching neither falls through to the
    // general answers below.
    static const QRegularExpression unexpectedValue(
        QStringLiteral("^Unexpected value after '(.*)'"));
    const QString help = QStringLiteral("(--help 列出这个命令的全部选项)");
    if (const auto m = missingValue.match(reason); m.hasMatch())
        return QStringLiteral("选项 %1 后面缺少它的值:请在它后面写上值 %2")
            .arg(printable(m.captured(1)), help);
    if (const auto m = unexpectedValue.match(reason); m.hasMatch())
        return QStringLiteral("选项 %1 不带值:请去掉 = 和它后面的文字 %2")
            .arg(printable(m.captured(1)), help);
    // The parser gives the names without dashes, so one letter gets "-" back and longer names
    // "--".
    QStringList unknown;
    for (const QString& name : parser.unknownOptionNames())
        unknown << printable((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                             name);
    if (!unknown.isEmpty())
        return QStringLiteral("未知的选项: %1 %2").arg(unknown.join(QStringLiteral("、")), help);
    return QStringLiteral("命令行有误 (%1) %2").arg(printable(reason), help);
}

} // namespace juanzi::cli
