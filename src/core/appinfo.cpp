#include "appinfo.h"

namespace juanzi {

QString AppTitle() {
    return QStringLiteral("卷子组卷");
}

QString ShortTitle() {
    return QStringLiteral("juanzi");
}

QString AppVersion() {
    return QStringLiteral("%1.%2.%3")
        .arg(JUANZI_VERSION_MAJOR)
        .arg(JUANZI_VERSION_MINOR)
        .arg(JUANZI_VERSION_PATCH);
}

} // namespace juanzi
