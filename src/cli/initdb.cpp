/*
 * Creates a new question bank with its first administrator. runInitDb checks the administrator's
 * name and the target, obtains a password from stdin, from the terminal or by generating one, and
 * passes everything to createBankWithAdmin. The checks come first, so nothing is created for input
 * that is refused. A generated password is shown once, at the very end.
 */
#include "commands.h"
#include "terminal.h"

#include "compose/newbank.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "users/password.h"
#include "users/userstore.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>
#include <sodium.h>
#include <unistd.h>

namespace juanzi::cli {

namespace {

// Takes one line without its line ending. At the end of input the result is a null string, which
// the caller refuses as an empty password.
QString readLine(FILE* in) {
    QTextStream stream(in);
    return stream.readLine();
}

// Asks for the password twice on the terminal without echo; empty when they differ.
QString askOnTerminal() {
    const QString first = readHidden(QStringLiteral("管理员密码: "));
    const QString second = readHidden(QStringLiteral("再输入一次: "));
    // Two empty entries match and give an empty result as well, which is why the caller's message
    // names both causes.
    return first == second ? first : QString();
}

// Draws 12 characters from an alphabet without the easily confused l, o, I, O, 0 and 1. sizeof
// counts the closing zero byte, 57 in all, so the bound is 56 and the index runs from 0 to 55.
// randombytes_uniform picks each without bias.
QString randomPassword() {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return password;
}

} // namespace

int runInitDb(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("LOCATION"), QString());
    parser.addOption(
        {QStringLiteral("admin"), QString(), QStringLiteral("NAME"), QStringLiteral("admin")});
    parser.addOption({QStringLiteral("demo"), QString()});
    parser.addOption({QStringLiteral("password-stdin"), QString()});
    if (!parser.parse(args) || parser.positionalArguments().size() != 1) {
        printError(optionError(parser).isEmpty()
                       ? QStringLiteral("用法: juanzi-cli init-db LOCATION "
                                        "[--admin NAME] [--demo] [--password-stdin]")
                       : optionError(parser));
        return 2;
    }
    const QString path = parser.positionalArguments().first();
    const QString admin = parser.value(QStringLiteral("admin")).trimmed();
    if (admin.isEmpty()) {
        printError(QStringLiteral("管理员名称不能为空"));
        return 2;
    }
    if (const QString problem = userNameProblem(admin); !problem.isEmpty()) {
        printError(problem);
        return 2;
    }
    const bool onServer = isServerLocation(path);
    // Only a file can be looked for this way; for a server location the test is left out.
    if (!onServer && QFile::exists(path)) {
        printError(QStringLiteral("文件已存在,不会覆盖: %1").arg(path));
        return 1;
    }

    QString password;
    bool generated = false;
    // The option wins even on a terminal. With neither the option nor a terminal, as in a script,
    // nobody can be asked and a password is generated.
    if (parser.isSet(QStringLiteral("password-stdin"))) {
        password = readLine(stdin);
    } else if (isatty(STDIN_FILENO)) {
        password = askOnTerminal();
        if (password.isEmpty()) {
            printError(QStringLiteral("两次输入的密码不一致或为空"));
            return 1;
        }
    } else {
        password = randomPassword();
        generated = true;
    }
    // Catches an empty line from stdin; the terminal branch has already returned for its own empty
    // result.
    if (password.isEmpty()) {
        printError(QStringLiteral("密码不能为空"));
        return 1;
    }
    if (password.size() > kMaxPasswordLength) {
        // The login box would never take it.
        printError(QStringLiteral("密码太长: 最多 %1 个字符,输入的有 %2 个。")
                       .arg(kMaxPasswordLength)
                       .arg(password.size()));
        return 2;
    }

    askServerPassword(path);
    auto made = createBankWithAdmin(path, admin, password, parser.isSet(QStringLiteral("demo")));
    if (!made) {
        printError(made.message());
        return 1;
    }
    const auto db = std::move(*made);
    // A server's address may hold a password, which is not shown.
    const QString created = onServer ? db->engine().describedLocation(path) : path;
    printOut(QStringLiteral("已创建数据库 %1\n超级管理员: %2\n").arg(created, admin));
    printFullRightsNote();
    if (generated) // last, where it is easy to find
        printOut(QStringLiteral("初始密码 (只显示这一次,请记下): %1\n").arg(password));
    return 0;
}

} // namespace juanzi::cli
