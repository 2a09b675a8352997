#pragma once

class QRect;
class QScreen;
class QWidget;

namespace juanzi {

// Appends "-" and the application title to the caption of every open window whose
// caption does not hold the title yet.
void StampCaptions();

// flag -1 keeps the window above all windows that are not topmost; -2 ends that.
// Neither moves nor resizes it; other flags do nothing.
void SetTopMost(QWidget* window, int flag);

// Moves the window, keeping its size, so that its frame stands centred across the area with
// heightShare of the free height above it (a half centres it). Positions round to the nearest
// pixel, a half to the even one; a window larger than the area extends beyond it.
void centreWindow(QWidget* window, const QRect& area, double heightShare = 0.5);
// The screen the window is on, else the primary screen; null without any screen.
QScreen* screenOf(const QWidget* window);
// Centres the window on the free area of its screen.
void centreOnScreen(QWidget* window);

} // namespace juanzi
