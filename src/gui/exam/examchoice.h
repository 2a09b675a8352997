#pragma once

class QComboBox;
class QWidget;

namespace juanzi {

// The exam box of the exam windows (objectName cboExam): every exam of the bank by name,
// newest first, its ID as the item's data. A database error is shown and leaves it empty.
// The box is filled before it is returned, so no change is signalled for the filling.
QComboBox* examChoice(QWidget* parent);

} // namespace juanzi
