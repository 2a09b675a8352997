#pragma once

class QWidget;

namespace juanzi {

// Writes a copy of the open bank to a new file the user chooses, showing the progress in a
// dialog that can cancel it, then says what was copied where, or why nothing was.
void backUpOpenBank(QWidget* parent);

} // namespace juanzi
