#pragma once
#include "core/cancel.h"

class QWidget;

namespace juanzi {

// Runs slow work that reaches no database on a worker thread while an application-modal
// dialog (dlgSlowWork: the label lblSlowWork saying what is done, a busy bar pbSlowWork
// and the button cmdCancel) stays up; the windows keep painting meanwhile, and their
// commands wait behind the dialog. Cancel, Esc and the dialog's close button cancel the
// work's token; the dialog closes when the work has ended. An exception of the work is
// thrown again here.
void runBehindDialog(QWidget* parent, const QString& what, const SlowWork& work);

// A runner for ReportHooks::runSlow and the like: runBehindDialog with `parent`.
SlowRunner windowSlowRunner(QWidget* parent);

// A runner that shows the dialog over the active window (its nearest enabled ancestor:
// a window busy with the work is disabled meanwhile): for work that any window may start,
// such as a write waiting for another copy of the program.
SlowRunner activeWindowSlowRunner();

} // namespace juanzi
