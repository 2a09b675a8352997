#include "desktopreport.h"

#include "gui/common/messageservice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>

namespace juanzi {

bool openWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ReportHooks windowReportHooks(QProgressBar* pB) {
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
    hooks.openDocument = openWithDesktop;
    return hooks;
}

void showLockTestError(const QString& error) {
    messageService().messageBox(error, MsgOkOnly, QStringLiteral("Error"));
}

ReportOutcome runWordReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                            const ReportHooks& hooks) {
    const ReportResult result = MakeWordReport(db, PaperName, mode, hooks);
    if (!result.lockTestError.isEmpty())
        showLockTestError(result.lockTestError);
    if (result.outcome == ReportOutcome::Failed)
        showErrorBox(result.message);
    else if (!result.message.isEmpty())
        ShowMsg(result.message, MsgInformation);
    return result.outcome;
}

} // namespace juanzi
