#pragma once
#include <QString>

namespace juanzi {

// Makes the buttons and dialogs Qt draws itself (Yes/No/Cancel of a message box, the file
// and colour dialogs, a text box's context menu) speak Chinese: loads Qt's `qtbase_zh_CN`
// translation from `folder` (empty: Qt's own translations folder) into the application,
// replacing one loaded by an earlier call. A missing or unreadable file is no error: Qt's
// English texts stay. Returns whether the translation was loaded. Needs the application
// object.
bool installQtTranslation(const QString& folder = {});

} // namespace juanzi
