/*
 * Holds the login state shared program-wide and derives editing rights from the user level.
 */
#include "globals.h"

namespace juanzi {

bool LoginOk = false;
QString CurrentUserLevel;
QString CurrentUserName;
QVariant CurrentUserId;
QString SelectedPaperName;

bool canEditData() {
    return CurrentUserLevel == QLatin1String("1") || CurrentUserLevel == QLatin1String("2");
}

bool isSuperAdmin() {
    // Empty or non-numeric text converts to 0.
    return CurrentUserLevel.trimmed().toInt() == 1;
}

} // namespace juanzi
