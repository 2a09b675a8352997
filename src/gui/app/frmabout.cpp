/*
 * Shows the about box and starts an external system-information tool from it. The constructor
 * fills the %1 places in the form's texts, enlarges the title and then fixes the size. The first
 * show event places the window; the button slot hands over to StartSysInfo, which works without
 * the dialog too.
 */
#include "frmabout.h"

#include "core/appinfo.h"
#include "gui/common/messageservice.h"
#include "gui/common/windowhelpers.h"
#include "ui_frmabout.h"

#include <QProcess>
#include <QStandardPaths>

namespace juanzi {

QStringList sysInfoPrograms() {
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("gnome-system-monitor")};
}

// Missing programs are passed over, but the first one found decides the result. If it fails to
// start, later names are not tried and the message appears; an empty list gives the message as
// well.
void StartSysInfo(const QStringList& programs) {
    for (const QString& program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            continue;
        if (QProcess::startDetached(path, {}))
            return;
        break; // the tool that was found would not start
    }
    ShowMsg(QStringLiteral("此时系统信息不可用"), MsgOkOnly);
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    Ui::frmAbout ui;
    ui.setupUi(this);
    setWindowTitle(windowTitle().arg(shortTitle()));
    ui.lblVersion->setText(ui.lblVersion->text().arg(appVersion()));
    ui.lblTitle->setText(shortTitle());
    ui.lblDescription->setText(ui.lblDescription->text().arg(AppTitle()));
    // The title stands out: bold, 1.6 times the size of the window's font.
    QFont titleFont = ui.lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    ui.lblTitle->setFont(titleFont);
    connect(ui.cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(ui.cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    // Measured last, because texts and title font change the size hint. A hint of 420x300 becomes
    // 500x300; one of 620x300 stays.
    setFixedSize(sizeHint().expandedTo(QSize(500, 0)));
}

// Later shows keep the place the user gave the window. loaded_ is set before the placing calls, so
// a show event raised by them returns early.
void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    SetTopMost(this, -1);
    centreOnScreen(this);
}

} // namespace juanzi
