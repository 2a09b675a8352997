#include "frmabout.h"

#include "core/appinfo.h"
#include "gui/common/messageservice.h"
#include "gui/common/windowhelpers.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace juanzi {

QStringList SysInfoPrograms() {
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("gnome-system-monitor")};
}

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
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于 ") + ShortTitle());

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    QLabel* lblVersion = label("lblVersion", QStringLiteral("版本 ") + AppVersion());
    QLabel* lblTitle = label("lblTitle", ShortTitle());
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    QLabel* lblDescription =
        label("lblDescription",
              AppTitle() + QStringLiteral(": 为教师编写的试卷生成系统。维护选择题、填空题、"
                                          "简答题、设计题和计算题的题库,随机或手动组卷,"
                                          "并生成试卷文档和答案文档。"));
    lblDescription->setWordWrap(true);
    QLabel* lblDisclaimer = label(
        "lblDisclaimer",
        QStringLiteral("警告: ...\n"
                       "\t系统出问题,请联系作者,请定期做好数据的备份工作,防止意外发生,由于误操作"
                       "导致的数据丢失等一切后果,作者概不负责!\n"
                       "系统将继续完善升级,根据用户需要达到最方便的使用功能!\n"
                       "系统的详细操作请查看 帮助演示"));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken); // etched: a white line under a grey one

    auto* cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* cmdSysInfo = new QPushButton(QStringLiteral("系统信息(&S)..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->addWidget(lblVersion, 0, 0, 1, 2);
    grid->addWidget(lblTitle, 1, 0, 1, 2);
    grid->addWidget(lblDescription, 2, 0, 1, 2);
    grid->addWidget(line, 3, 0, 1, 2);
    grid->addWidget(lblDisclaimer, 4, 0, 2, 1);
    grid->addWidget(cmdOK, 4, 1, Qt::AlignTop);
    grid->addWidget(cmdSysInfo, 5, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(0, 330);
    cmdSysInfo->setMinimumWidth(120);
    cmdOK->setMinimumWidth(120);
    setFixedSize(sizeHint().expandedTo(QSize(500, 0)));
}

void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    SetTopMost(this, -1);
    if (QScreen* s = screen() ? screen() : QApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace juanzi
