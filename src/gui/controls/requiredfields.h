#pragma once

class QWidget;

namespace juanzi {

// Goes through the window's controls in creation order; at the first text box or UsrText
// tagged "1" whose text is empty, shows "必填项,不允许为空!", focuses it and returns
// false. Combo boxes are never tested. A text of blanks counts as filled.
bool CheckRequiredFields(QWidget* window);

} // namespace juanzi
