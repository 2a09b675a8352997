/*
 * Adjusts the caption, stacking and position of windows from outside, through the public calls of
 * QWidget.
 */
#include "windowhelpers.h"

#include "core/appinfo.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace juanzi {

void StampCaptions() {
    const QString title = AppTitle();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Menus and tool tips are top-level widgets too, but not windows with a caption.
        const Qt::WindowType type = w->windowType();
        // The title test lets this run repeatedly without appending twice; an empty title counts
        // as contained in every caption, so nothing is appended then.
        if ((type != Qt::Window && type != Qt::Dialog) ||
            w->windowTitle().contains(title, Qt::CaseSensitive))
            continue;
        w->setWindowTitle(w->windowTitle() + QLatin1Char('-') + title);
    }
}

void SetTopMost(QWidget* window, int flag) {
    if (!window || (flag != -1 && flag != -2))
        return;
    const bool wasVisible = window->isVisible();
    // Taken before the flag changes, which can recreate the native window and lose its place.
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, flag == -1);
    window->setGeometry(geometry);
    if (wasVisible)
        window->show(); // changing the flags hides a shown window
}

void centreWindow(QWidget* window, const QRect& area, double heightShare) {
    const QSize frame = window->frameGeometry().size();
    // A width of 1001 and a frame of 900 leave 50.5 on each side, rounded to 50; 103 left over
    // gives 51.5, thus 52.
    window->move(area.x() + int(std::nearbyint((area.width() - frame.width()) / 2.0)),
                 area.y() + int(std::nearbyint((area.height() - frame.height()) * heightShare)));
}

QScreen* screenOf(const QWidget* window) {
    return window->screen() ? window->screen() : QApplication::primaryScreen();
}

void centreOnScreen(QWidget* window) {
    if (QScreen* screen = screenOf(window))
        centreWindow(window, screen->availableGeometry());
}

} // namespace juanzi
