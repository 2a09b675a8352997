#include "core/globals.h"
#include "exam/markreview.h"
#include "examfixture.h"
#include "gui/exam/frmmarkreview.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestFrmMarkReview : public QObject {
    Q_OBJECT
private slots:
    void marksShownWithCutouts();
    void keysSettleAndSkip();
    void refusedValueStaysOpen();
    void wholePageOpens();
};

namespace {

// Student 001's page with marks on questions 1 (a 选择题, read "A?"), 3 (多选题) and 6
// (a score), and a page of an unknown student with its 考号 to check.
struct ReviewWindow : ExamBank {
    Exam sitting = exam();
    QVector<qint64> students = roster(sitting, 2);
    qint64 page = addPage(sitting, students.at(0));
    qint64 unknown = addPage(sitting, 0);
    std::unique_ptr<frmMarkReview> w;

    ReviewWindow() {
        addMark(sitting, students.at(0), page, 1, kMarkAnswer, "A?");
        addMark(sitting, students.at(0), page, 3, kMarkAnswer, "AC");
        addMark(sitting, students.at(0), page, 6, kMarkAnswer, "?", "20,150,60,12");
        addMark(sitting, 0, unknown, 0, kMarkExamNumber, "00?", "120,20,60,70");
        CurrentUserLevel = "2";
        CurrentUserName = "王老师";
        w = std::make_unique<frmMarkReview>();
        w->show();
    }
    template <typename T> T* child(const char* name) const { return childOf<T>(w.get(), name); }
    QTableWidget* grid() const { return child<QTableWidget>("grdMarks"); }
    void type(const QString& keys) const {
        for (const QChar c : keys) {
            int key = c.toUpper().unicode();
            if (c == '\n')
                key = Qt::Key_Return;
            else if (c == '\x1b')
                key = Qt::Key_Escape;
            else if (c == '\b')
                key = Qt::Key_Backspace;
            QTest::keyClick(grid(), Qt::Key(key), Qt::NoModifier);
        }
    }
    QString selected(int column) const {
        return grid()->item(grid()->currentRow(), column)->text();
    }
};

} // namespace

void TestFrmMarkReview::marksShownWithCutouts() {
    ReviewWindow f;
    QCOMPARE(f.grid()->rowCount(), 4);
    QCOMPARE(f.child<QLabel>("lblCount")->text(), QString("待复核 4 项"));
    QCOMPARE(f.selected(0), QString("(未知)")); // the unknown student's 考号 first
    QCOMPARE(f.child<QLabel>("lblMark")->text(), QString("考号未知 · 考号"));
    // The 考号 area of 60 × 70 mm with 8 mm around it, at 4 pixels per mm, fitted.
    QPixmap cut = f.child<QLabel>("lblCutout")->pixmap();
    QVERIFY(!cut.isNull());
    QCOMPARE(cut.size(), QSize(304 * 256 / 344, 256));
    f.grid()->selectRow(1);
    QCOMPARE(f.child<QLabel>("lblMark")->text(), QString("001 学生1 · 第1题(选择题)"));
    QVERIFY(f.child<QLabel>("lblProposal")->text().startsWith("建议:A?"));
    cut = f.child<QLabel>("lblCutout")->pixmap();
    // A 10 × 5 mm box with 8 mm around: 26 × 21 mm, at most three times 4 pixels per mm.
    QCOMPARE(cut.size(), QSize(312, 252));
    const QImage shown = cut.toImage();
    QCOMPARE(QColor(shown.pixel(156, 126)).lightness() < 60, true); // the black box, centred
    QCOMPARE(QColor(shown.pixel(20, 20)).lightness() > 200, true);  // the white page around
    saveShot(f.w.get(), "frmmarkreview.png");
}

void TestFrmMarkReview::keysSettleAndSkip() {
    ReviewWindow f;
    f.grid()->selectRow(1);
    f.type("cx"); // x means nothing for a 选择题 of four options
    QCOMPARE(f.child<QLineEdit>("txtValue")->text(), QString("C"));
    f.type("\n");
    QCOMPARE(f.grid()->rowCount(), 3);
    const QVector<QuestionResult> stored = resultsOf(f.db, f.sitting.id, f.students.at(0));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).response, QString("C"));
    QCOMPARE(stored.at(0).score.toDouble(), 0.0); // the key is A
    QCOMPARE(stored.at(0).changedBy, QString("王老师"));
    QCOMPARE(stored.at(0).source, kByHand);
    // The next one, question 3, is chosen; Esc leaves it open and goes on.
    QCOMPARE(f.selected(3), QString("3"));
    f.type("a\x1b");
    QCOMPARE(f.selected(3), QString("6"));
    QCOMPARE(f.child<QLineEdit>("txtValue")->text(), QString());
    f.type("7.5\n");
    QCOMPARE(f.grid()->rowCount(), 2);
    QCOMPARE(resultsOf(f.db, f.sitting.id, f.students.at(0)).at(1).score.toDouble(), 7.5);
    QCOMPARE(resultsOf(f.db, f.sitting.id, f.students.at(0)).at(1).number, 6);
    // Enter with nothing typed takes the proposal.
    f.grid()->selectRow(1);
    f.type("\n");
    QCOMPARE(resultsOf(f.db, f.sitting.id, f.students.at(0)).at(1).response, QString("AC"));
    QCOMPARE(resultsOf(f.db, f.sitting.id, f.students.at(0)).at(1).score.toDouble(), 4.0);
    QCOMPARE(openMarks(f.db, f.sitting.id).size(), 1);
    QVERIFY(f.env.messages().boxes.isEmpty());
}

void TestFrmMarkReview::refusedValueStaysOpen() {
    ReviewWindow f;
    f.type("009\n"); // the 考号 mark: not on the roster
    QCOMPARE(f.env.messages().prompts(), QStringList{"考号 009 不在这次考试的名单中"});
    QCOMPARE(f.grid()->rowCount(), 4);
    f.env.messages().clear();
    f.type("\b\b\b002\n");
    QVERIFY(f.env.messages().boxes.isEmpty());
    QCOMPARE(f.grid()->rowCount(), 3);
    QCOMPARE(
        f.db.LookupFirstValue("SELECT \"学生\" FROM \"答题卡页\" WHERE \"ID\" = ?", {f.unknown})
            .toLongLong(),
        f.students.at(1));
    // Level 3 may look but not settle.
    CurrentUserLevel = "3";
    f.type("a\n");
    QCOMPARE(f.env.messages().prompts(), QStringList{"权限不足,无法完成此动作!"});
    QCOMPARE(f.grid()->rowCount(), 3);
}

void TestFrmMarkReview::wholePageOpens() {
    ReviewWindow f;
    f.grid()->selectRow(1);
    f.child<QPushButton>("cmdWholePage")->click();
    QWidget* page = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmSheetImage" && top->isVisible())
            page = top;
    QVERIFY(page);
    const QPixmap shown = page->findChild<QLabel*>("lblPage")->pixmap();
    QCOMPARE(shown.size(), QSize(840, 1188));
    // The mark's place framed in red.
    const QColor frame = shown.toImage().pixel(200, 410);
    QVERIFY(frame.red() > 200 && frame.green() < 80);
    saveShot(page, "frmsheetimage.png");
    page->close();
}

QTEST_MAIN(TestFrmMarkReview)
#include "tst_frmmarkreview.moc"
