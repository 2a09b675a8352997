/*
 * Checks the details of a first administrator and creates a bank holding that user, with the demo
 * content if wanted.
 */
#include "newbank.h"

#include "demobank.h"

#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/engine.h"
#include "users/password.h"
#include "users/userstore.h"

namespace juanzi {

QString newAdminProblem(const NewAdmin& admin) {
    if (admin.name.trimmed().isEmpty())
        return QStringLiteral("管理员名称不能为空,请输入管理员名称!");
    // The name is checked as typed, not trimmed; the first problem found is the one reported.
    if (const QString problem = userNameProblem(admin.name); !problem.isEmpty())
        return problem;
    if (admin.password != admin.repeated)
        return QStringLiteral("输入的密码二次不一致,请确认!");
    if (admin.password.isEmpty())
        return QStringLiteral("密码不能为空,请输入密码!");
    if (admin.password.size() > kMaxPasswordLength)
        return QStringLiteral("密码太长: 最多 %1 个字符,请缩短密码!").arg(kMaxPasswordLength);
    return {};
}

Result<std::unique_ptr<clsCurrentDb>> createBankWithAdmin(const QString& location,
                                                          const QString& adminName,
                                                          const QString& password, bool demo) {
    auto db = createBank(location);
    if (!db)
        return db;
    try {
        addUser(**db, adminName, password, 1);
        if (demo)
            addDemoBank(**db);
    } catch (const DbError& e) {
        // The user and the demo are stored in separate steps, so a failure in either gives up the
        // whole new bank. Ownership moves to discardNewBank(), and `db` must not be used
        // afterwards.
        discardNewBank(std::move(*db));
        return fail(e.text());
    }
    return db;
}

} // namespace juanzi
