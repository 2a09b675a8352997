#pragma once
#include <QString>

class QWidget;

namespace juanzi {

// Builds and opens the record editor with that window name ("frm选择题", "frm多选题",
// "frm判断题", "frm填空题", "frm计算题", "frm简答题", "frm设计题", "frm课程"), as
// editordescription.h describes them: child-window set-up done, its table
// loaded, not shown yet. Null for an unknown name, or when the table cannot be read (the
// error box has been shown). The window deletes itself when closed.
QWidget* createRecordEditor(const QString& windowName, QWidget* parent = nullptr);

} // namespace juanzi
