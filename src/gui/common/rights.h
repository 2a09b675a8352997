#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace juanzi {

// The levels an action needs: 1 for user management, backups and deleting papers, 2 for
// changing questions and papers; a smaller number is the higher level.
constexpr int kSuperAdminLevel = 1;
constexpr int kEditorLevel = 2;

// Why the logged-in user may not take an action of `neededLevel`, or nullopt when they may.
// The level is read again from the bank, as another administrator may have demoted or
// deleted the user since the login, and the run-wide level follows what was read. Without
// a login (no user ID) the run-wide level decides alone. Shows nothing itself.
struct RightsRefusal {
    QString message;
    bool dbError = false; // the level could not be read; `message` is the database's
};
std::optional<RightsRefusal> rightsRefusal(int neededLevel);
// Shows the refusal in its box.
void showRefusal(const RightsRefusal& refusal);
// rightsRefusal, the refusal shown; true when the action may go on.
bool rightsHeldNow(int neededLevel);

// Which levels may use an action of `neededLevel`: "仅管理员和超级管理员可用".
QString levelsAllowedText(int neededLevel);
// Gives each control the run-wide level may not use a tooltip naming the levels that may;
// the control itself stays as it is (the action tests the rights again when it is taken).
void markForLevel(const QList<QWidget*>& controls, int neededLevel);

// Called after the run-wide level was found changed, to show the new one.
void setLevelChangedListener(std::function<void()> listener);

} // namespace juanzi
