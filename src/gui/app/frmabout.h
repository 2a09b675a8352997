#pragma once
#include <QDialog>
#include <QStringList>

namespace juanzi {

// The programs StartSysInfo looks for on PATH, in this order.
QStringList sysInfoPrograms();
// Starts the first system-information program found on PATH; when none is found or it
// does not start, says "此时系统信息不可用".
void StartSysInfo(const QStringList& programs = sysInfoPrograms());

// The about box: short title, version, description and disclaimer.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

public slots:
    void cmdSysInfo_Click() { StartSysInfo(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool loaded_ = false;
};

} // namespace juanzi
