#include "opendatabase.h"

#include "messageservice.h"
#include "programend.h"

#include "core/currentdb.h"
#include "core/settings.h"

namespace juanzi {

std::optional<QString> askDatabaseLocation(const QString& offered) {
    return messageService().inputBox(QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"),
                                     msgCaption(), offered);
}

QString resolveDatabasePathAsking() {
    const DatabaseLocation location = ResolveDatabasePath(askDatabaseLocation);
    if (location.path.isEmpty()) {
        endProgram();
        return {};
    }
    if (!location.rememberError.isEmpty())
        showErrorBox(location.rememberError);
    return location.path;
}

clsCurrentDb& openedCurrentDb() {
    if (currentDbCreated())
        return CurrentDb();
    const QString path = resolveDatabasePathAsking();
    if (path.isEmpty()) // the program has been ended
        return clsCurrentDb::closed();
    const QString failure = openCurrentDb(path);
    if (failure.isEmpty())
        return CurrentDb();
    showErrorBox(failure);
    endProgram();
    return clsCurrentDb::closed();
}

} // namespace juanzi
