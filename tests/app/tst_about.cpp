/*
 * Shows the about window to check its texts and default button, and closes it with Escape.
 * StartSysInfo is then given two tool names, with the second either present as a script or
 * missing, and must show its message just in the latter case. That test changes PATH, which the
 * whole process shares.
 */
#include "gui/app/frmabout.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace juanzi;

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void captionsAndButtons();
    void escapeCloses();
    void sysInfo_data();
    void sysInfo();
};

void TestAbout::captionsAndButtons() {
    frmAbout about;
    about.show();
    QCOMPARE(about.windowTitle(), QStringLiteral("关于 juanzi"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("版本 1.0.0"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("juanzi"));
    QVERIFY(about.findChild<QLabel*>(QStringLiteral("lblDisclaimer"))
                ->text()
                .contains(QStringLiteral("系统的详细操作请查看 帮助演示")));
    QVERIFY(about.findChild<QPushButton*>(QStringLiteral("cmdOK"))->isDefault());
    QVERIFY(about.windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestAbout::escapeCloses() {
    auto* about = new frmAbout;
    about->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmAbout> alive = about;
    about->show();
    QTest::keyClick(about, Qt::Key_Escape);
    // Closing with WA_DeleteOnClose merely queues the deletion. No event loop runs here, so the
    // queued event is delivered by hand; without this the QPointer would still hold the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void TestAbout::sysInfo_data() {
    QTest::addColumn<QString>("script"); // a tool on PATH; empty: none there
    QTest::addColumn<bool>("message");
    QTest::newRow("tool found") << "#!/bin/sh\nexit 0\n" << false;
    QTest::newRow("no tool") << "" << true;
}

void TestAbout::sysInfo() {
    QFETCH(QString, script);
    QFETCH(bool, message);
    test::TestEnvironment env;
    QTemporaryDir bin;
    if (!script.isEmpty()) {
        QFile tool(bin.filePath(QStringLiteral("hardinfo")));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write(script.toUtf8());
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // With PATH reduced to the temporary folder, a tool installed on the machine cannot change the
    // outcome.
    qputenv("PATH", QFile::encodeName(bin.path()));
    StartSysInfo({QStringLiteral("no-such-tool-here"), QStringLiteral("hardinfo")});
    // Put back before the comparison, because a failing QCOMPARE returns from the method.
    qputenv("PATH", path);
    QCOMPARE(env.messages().prompts(),
             message ? QStringList{QStringLiteral("此时系统信息不可用")} : QStringList{});
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
