/*
 * Decides whether the user may act by comparing their level with the one needed. rightsRefusal
 * reads the stored level afresh and brings CurrentUserLevel into line with it, and rightsHeldNow
 * shows what it refuses. markForLevel looks only at the run-wide level, so its tooltips can lag
 * behind the bank.
 */
#include "rights.h"

#include "core/currentdb.h"
#include "core/globals.h"
#include "dbfailures.h"
#include "messageservice.h"
#include "users/userstore.h"

#include <QStringList>
#include <QWidget>

namespace juanzi {

namespace {

std::function<void()>& levelChangedListener() {
    static std::function<void()> listener;
    return listener;
}

} // namespace

void setLevelChangedListener(std::function<void()> listener) {
    levelChangedListener() = std::move(listener);
}

std::optional<RightsRefusal> rightsRefusal(int neededLevel) {
    if (CurrentUserId.isValid()) {
        int stored = 0;
        if (const std::optional<QString> failure =
                dbFailureOf([&] { stored = storedUserLevel(CurrentDb(), CurrentUserId); }))
            return RightsRefusal{*failure, true};
        // A stored 0 becomes the empty text. The first call to find it clears the run-wide level
        // and names the cause; later calls see no change and end in the general refusal below.
        const QString level = stored == 0 ? QString() : QString::number(stored);
        if (level != CurrentUserLevel) {
            // Set before the listener runs, so that it can read the new level.
            CurrentUserLevel = level;
            if (levelChangedListener())
                levelChangedListener()();
            if (stored == 0)
                return RightsRefusal{
                    QStringLiteral("您的用户已被删除或已没有有效的级别,无法完成此动作!"
                                   "请与管理员联系,或以其他用户重新登录。")};
            if (stored > neededLevel)
                return RightsRefusal{
                    QStringLiteral("您的用户级别已被改为%1,权限不足,无法完成此动作!")
                        .arg(levelName(stored))};
            return std::nullopt;
        }
    }
    // Empty or non-numeric text gives 0, which the lower bound refuses. For neededLevel 2, levels
    // 1 and 2 pass and 3 does not.
    const int current = CurrentUserLevel.trimmed().toInt();
    if (current >= 1 && current <= neededLevel)
        return std::nullopt;
    return RightsRefusal{noRightsText()};
}

QString levelsAllowedText(int neededLevel) {
    QStringList names;
    // Counts down towards the highest level: for 2, the name of level 2 comes before that of level
    // 1.
    for (int level = neededLevel; level >= kSuperAdminLevel; --level)
        names << levelName(level);
    return QStringLiteral("仅%1可用").arg(names.join(QStringLiteral("和")));
}

void markForLevel(const QList<QWidget*>& controls, int neededLevel) {
    const int current = CurrentUserLevel.trimmed().toInt();
    if (current >= 1 && current <= neededLevel)
        return;
    const QString allowed = levelsAllowedText(neededLevel);
    for (QWidget* control : controls)
        if (control)
            control->setToolTip(allowed);
}

void showRefusal(const RightsRefusal& refusal) {
    if (refusal.dbError)
        showErrorBox(refusal.message);
    else
        ShowMsg(refusal.message, MsgInformation);
}

bool rightsHeldNow(int neededLevel) {
    const std::optional<RightsRefusal> refusal = rightsRefusal(neededLevel);
    if (refusal)
        showRefusal(*refusal);
    return !refusal;
}

} // namespace juanzi
