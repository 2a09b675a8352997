/*
 * Supplies the fixed names the program shows and joins three build-time macros into its version
 * text.
 */
#include "appinfo.h"

namespace juanzi {

QString AppTitle() {
    return QStringLiteral("卷子组卷");
}

QString shortTitle() {
    return QStringLiteral("juanzi");
}

QString appVersion() {
    return QStringLiteral("%1.%2.%3")
        .arg(JUANZI_VERSION_MAJOR)
        .arg(JUANZI_VERSION_MINOR)
        .arg(JUANZI_VERSION_PATCH);
}

} // namespace juanzi
