#include "reportfixture.h"

#include "core/questiontypes.h"
#include "gui/report/desktopreport.h"

#include <QProgressBar>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestDesktopReport : public QObject {
    Q_OBJECT

private slots:
    // The window's hooks drive its progress bar: shown while the document is built,
    // running to the paper's total, hidden at the end.
    void progressBar() {
        ReportFixture f;
        const int id = f.addQuestion(kFillIn, {{"题目", "F"}});
        for (int i = 0; i < 3; ++i)
            f.addRow(QStringLiteral("卷"), kFillIn, id, 1);
        QProgressBar pB;
        pB.setObjectName("pB");
        pB.show();
        ReportHooks hooks = windowReportHooks(&pB);
        QVector<bool> visibleWhileBuilding;
        const auto setValue = hooks.setProgressValue;
        hooks.setProgressValue = [&](int v) {
            visibleWhileBuilding << pB.isVisible();
            setValue(v);
        };
        QStringList opened;
        hooks.openDocument = [&](const QString& path) {
            opened << path;
            return true;
        };
        QCOMPARE(ranAs(runWordReport(f.db(), QStringLiteral("卷"), ReportMode::Answers, hooks)),
                 Ran::Written);
        QCOMPARE(visibleWhileBuilding, (QVector<bool>{true, true, true, true}));
        QCOMPARE(pB.maximum(), 3);
        QCOMPARE(pB.value(), 3);
        QVERIFY(!pB.isVisible());
        QCOMPARE(opened, QStringList{f.tempPath()});
    }

    // A bar that is gone by the time a hook runs is left alone.
    void barGone() {
        auto* pB = new QProgressBar;
        const ReportHooks hooks = windowReportHooks(pB);
        delete pB;
        hooks.showProgress(true);
        hooks.setProgressMaximum(5);
        hooks.setProgressValue(1);
    }
};

QTEST_MAIN(TestDesktopReport)
#include "tst_desktopreport.moc"
