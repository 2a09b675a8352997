#include "globals.h"

#include "messageservice.h"

namespace juanzi {

bool LoginOk = false;
QString CurrentUserLevel;
QString SelectedPaperName;

bool CanEditData() {
    return CurrentUserLevel == QLatin1String("1") || CurrentUserLevel == QLatin1String("2");
}

bool IsSuperAdmin() {
    return CurrentUserLevel.trimmed().toInt() == 1;
}

void ShowNoRights() {
    ShowMsg(QStringLiteral("权限不足,无法完成此动作!"), MsgInformation);
}

} // namespace juanzi
