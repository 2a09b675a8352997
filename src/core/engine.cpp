#include "engine.h"

namespace juanzi {

QString quotedName(const QString& identifier) {
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

std::unique_ptr<Engine> Engine::forLocation(const QString&) {
    return makeSqliteEngine(); // every bank is a file
}

} // namespace juanzi
