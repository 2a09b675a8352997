#include "desktopreport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>

namespace juanzi {

bool OpenWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ReportHooks WindowReportHooks(QProgressBar* pB) {
    ReportHooks hooks;
    QPointer<QProgressBar> bar(pB);
    hooks.showProgress = [bar](bool visible) {
        if (!bar)
            return;
        bar->setVisible(visible);
        // Let the bar appear; clicks wait, so that no second run starts inside this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.setProgressMaximum = [bar](int maximum) {
        if (bar)
            bar->setRange(0, maximum);
    };
    hooks.setProgressValue = [bar](int value) {
        if (!bar)
            return;
        const int before = bar->value();
        bar->setValue(value);
        // Repaint at each visible step only: the run does not return to the event loop.
        if (bar->maximum() > 0 && before * 100 / bar->maximum() != value * 100 / bar->maximum())
            bar->repaint();
    };
    hooks.openDocument = OpenWithDesktop;
    return hooks;
}

} // namespace juanzi
