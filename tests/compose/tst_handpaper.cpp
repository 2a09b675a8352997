#include "bankfixture.h"
#include "compose/handpaper.h"
#include "core/questiontypes.h"
#include "support/testenv.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestHandPaper : public QObject {
    Q_OBJECT
private slots:
    void loadFilters_data();
    void loadFilters();
};

void TestHandPaper::loadFilters_data() {
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("difficulty");
    QTest::addColumn<int>("items");
    QTest::newRow("every course") << "全部"
                                  << "一般" << 5;
    QTest::newRow("one course") << "数学"
                                << "一般" << 3;
    QTest::newRow("course ignoring case") << "MATH"
                                          << "困难" << 1;
    QTest::newRow("partial course name") << "数"
                                         << "一般" << 0;
    QTest::newRow("difficulty always applies") << "全部"
                                               << "容易" << 0;
}

void TestHandPaper::loadFilters() {
    QFETCH(QString, course);
    QFETCH(QString, difficulty);
    QFETCH(int, items);
    TestEnvironment env;
    env.createDatabase();
    const clsCurrentDb& db = CurrentDb();
    addQuestions(db, kChoice, "数学", 3);
    addQuestions(db, kChoice, "语文", 2);
    addQuestions(db, kChoice, "math", 1, "困难");
    addQuestions(db, kFillIn, "数学", 4);
    QCOMPARE(LoadQuestionItems(db, kChoice, course, difficulty).size(), items);
}

QTEST_MAIN(TestHandPaper)
#include "tst_handpaper.moc"
