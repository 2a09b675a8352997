#pragma once
#include <QString>
#include <QVariant>

namespace juanzi {

// Run-wide state set by the login and the main window.
extern bool LoginOk;
extern QString CurrentUserLevel;  // "1", "2" or "3"; empty before the login
extern QString CurrentUserName;   // the name the user logged in with; empty before
extern QVariant CurrentUserId;    // the ID of the logged-in user; invalid before the login
extern QString SelectedPaperName; // non-empty only while a double-click opens a paper

// Level 1 or 2 may change data; level 3 may only view and write documents.
bool canEditData();
bool isSuperAdmin();

} // namespace juanzi
