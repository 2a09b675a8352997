#pragma once

class QWidget;

namespace juanzi {

// Appends "-" and the application title to the caption of every open window whose
// caption does not hold the title yet.
void StampCaptions();

// flag -1 keeps the window above all windows that are not topmost; -2 ends that.
// Neither moves nor resizes it; other flags do nothing.
void SetTopMost(QWidget* window, int flag);

} // namespace juanzi
