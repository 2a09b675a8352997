#include "engine.h"

namespace juanzi {

QString QuotedName(const QString& identifier) {
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

std::unique_ptr<Engine> Engine::forLocation(const QString&) {
    return MakeSqliteEngine(); // every bank is a file
}

} // namespace juanzi
