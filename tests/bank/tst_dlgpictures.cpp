// The 图片管理 dialog: the list, adding from a file, removing the unused pictures, and the
// rights both need.
#include "bank/bankstore.h"
#include "bank/picturestore.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/bank/dlgpictures.h"
#include "gui/common/filechooser.h"
#include "support/files.h"
#include "support/testenv.h"
#include "users/userstore.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace juanzi;

namespace {

QByteArray png(int width, int height, QColor colour) {
    return test::PngBytes(width, height, colour);
}

// The texts of a column of the list, top to bottom.
QStringList column(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

constexpr int kNameColumn = 0;
constexpr int kUsesColumn = 5;

} // namespace

class TestDlgPictures : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so each starts from a new bank with the same
    // three pictures: 电路图 used by two questions, 函数图像 by one, and 未用的图 by none. Exactly one
    // picture is therefore removable, which the counts in the tests rely on.
    void init() {
        env_ = std::make_unique<test::TestEnvironment>();
        env_->createDatabase(false);
        // Level "1" is the super administrator's. The user ID stays empty, so tests that need a
        // stored user add one and set the ID themselves.
        CurrentUserLevel = QStringLiteral("1");
        CurrentUserId = {};
        clsCurrentDb& db = CurrentDb();
        QVERIFY(addPicture(db, png(300, 200, Qt::darkGreen), "电路图", "物理").ok());
        QVERIFY(addPicture(db, png(80, 160, Qt::darkRed), "未用的图").ok());
        QVERIFY(addPicture(db, png(120, 120, Qt::blue), "函数图像").ok());
        addQuestion(db, kChoice, {{"题目", "如[图:电路图]所示"}, {"课程", "物理"}});
        // A reference may carry a width after the name. It still has to count as a use of 电路图, not
        // of a picture called "电路图,40mm".
        addQuestion(db, kFillIn, {{"题目", "[图:电路图,40mm]"}});
        addQuestion(db, kChoice, {{"题目", "[图:函数图像]"}});
    }
    // Also runs when a check has failed and left its test early. The chooser has to go because the
    // one set in addingAFileStoresIt refers to local variables of that test, and the user's level
    // and ID are globals that would reach the next test.
    void cleanup() {
        setNewFileChooser(nullptr);
        CurrentUserLevel.clear();
        CurrentUserId = {};
        env_.reset();
    }

    void listShowsThumbnailsSizesAndUses() {
        dlgPictures dialog;
        dialog.show();
        const auto* list = dialog.findChild<QTreeWidget*>("lvwPictures");
        QVERIFY(list);
        // Sorted by name: in the order of the characters' code points.
        QCOMPARE(column(list, kNameColumn), QStringList({"函数图像", "未用的图", "电路图"}));
        // Uses are counted by question type: 电路图 stands in one question of each of two types, so
        // both are named in its cell.
        QCOMPARE(column(list, kUsesColumn),
                 QStringList({"选择题 1", "未使用", "选择题 1、填空题 1"}));
        // Column 1 holds width × height in pixels. Column 4 below holds the optional last argument
        // of addPicture, empty for the two pictures added without it.
        QCOMPARE(column(list, 1), QStringList({"120×120", "80×160", "300×200"}));
        QCOMPARE(column(list, 4), QStringList({"", "", "物理"}));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QVERIFY(!list->topLevelItem(i)->icon(0).isNull());
        QCOMPARE(dialog.findChild<QLabel*>("lblCount")->text(),
                 QString("共 3 张图片,其中 1 张未被任何试题使用。"));
        // The picture of the dialog is written only when the variable names a folder; an ordinary
        // run leaves no file behind.
        const QString shots = qEnvironmentVariable("JUANZI_SCREENSHOTS");
        if (!shots.isEmpty())
            dialog.grab().save(shots + "/dlgpictures.png");
    }

    void removingUnusedAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // Yes takes away only 未用的图; the two pictures that questions refer to stay, still sorted by
        // name.
        QTest::newRow("yes") << int(AnswerYes) << QStringList({"函数图像", "电路图"});
        QTest::newRow("no") << int(AnswerNo) << QStringList({"函数图像", "未用的图", "电路图"});
    }
    void removingUnusedAsksFirst() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        dlgPictures dialog;
        auto* remove = dialog.findChild<QPushButton*>("cmdRemoveUnused");
        // The answer has to be waiting before the click, because click() returns only after the
        // whole exchange with the user is over.
        env_->messages().queueAnswer(answer);
        remove->click();
        QVERIFY(!env_->messages().boxes.isEmpty());
        QVERIFY2(env_->messages().boxes[0].prompt.contains("有 1 张图片未被任何试题使用"),
                 qPrintable(env_->messages().boxes[0].prompt));
        // The second button, No, is the default, so pressing Enter by habit deletes nothing.
        QCOMPARE(env_->messages().boxes[0].style, MsgYesNoAsk | MsgDefaultSecond);
        QCOMPARE(column(dialog.findChild<QTreeWidget*>("lvwPictures"), kNameColumn), left);
        // The table is counted as well as the list, so a row that vanished from the screen alone
        // would not pass: 2 are left after yes, 3 after no.
        QCOMPARE(CurrentDb().CountRecords("图片"), left.size());
        if (answer == AnswerYes) {
            QCOMPARE(env_->messages().prompts().last(), QString("已删除 1 张未使用的图片。"));
            QVERIFY(!remove->isEnabled()); // nothing left to remove
        }
    }

    // The level is read from the bank at the click: a user demoted since the login is refused.
    void removalFollowsTheStoredLevel_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("atLogin");
        QTest::addColumn<bool>("removes");
        // In the first three rows the stored level and the one from the login agree. Only the
        // last, 3 against "1", tells which of the two decides.
        QTest::newRow("administrator") << 2 << "2" << true;
        QTest::newRow("super administrator") << 1 << "1" << true;
        QTest::newRow("ordinary user") << 3 << "3" << false;
        QTest::newRow("demoted since the login") << 3 << "1" << false;
    }
    void removalFollowsTheStoredLevel() {
        QFETCH(int, stored);
        QFETCH(QString, atLogin);
        QFETCH(bool, removes);
        clsCurrentDb& db = CurrentDb();
        addUser(db, "老师", "pw", stored);
        // The ID links the session to the stored row, which is where the level is looked up at the
        // click.
        CurrentUserId = db.LookupField("ID", "tblUser", "\"UserName\" = ?", {"老师"});
        CurrentUserLevel = atLogin;
        dlgPictures dialog;
        // Yes is queued for the refused rows too: if the rights check let such a user through, the
        // removal would go ahead and the count would drop to 2.
        env_->messages().queueAnswer(AnswerYes);
        dialog.findChild<QPushButton*>("cmdRemoveUnused")->click();
        QCOMPARE(db.CountRecords("图片"), removes ? 2 : 3);
        if (!removes)
            QVERIFY2(env_->messages().prompts().first().contains("权限不足"),
                     qPrintable(env_->messages().prompts().join('\n')));
    }

    void addingAFileStoresIt() {
        const QString path = env_->folder() + "坐标系.png";
        QString chosen = path;
        // Stands in for the file dialog, which would wait for a user. chosen is captured by
        // reference, so assigning to it later changes what the next click picks.
        setNewFileChooser([&](QWidget*) { return chosen; });
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(50, 40, Qt::yellow));
        // Closed before the click, so that the dialog finds all the bytes on disk.
        file.close();

        dlgPictures dialog;
        auto* list = dialog.findChild<QTreeWidget*>("lvwPictures");
        dialog.findChild<QPushButton*>("cmdAdd")->click();
        QCOMPARE(list->topLevelItemCount(), 4);
        // The picture is named after the file without its suffix, and its row becomes the current
        // one.
        QCOMPARE(list->currentItem()->text(kNameColumn), QString("坐标系"));
        QCOMPARE(list->currentItem()->text(kUsesColumn), QString("未使用"));
        QVERIFY(env_->messages().boxes.isEmpty());

        // The same file again is found stored, and the list stays as it was.
        dialog.findChild<QPushButton*>("cmdAdd")->click();
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(env_->messages().prompts(),
                 QStringList("这张图片已在题库中,名为“坐标系”,没有再存一份。"));

        // A file past the limit is refused, saying so.
        env_->messages().clear();
        QVERIFY(file.open(QIODevice::Append));
        // The zeros follow the PNG already in the file, so it still begins as a picture and
        // exceeds kMaxPictureBytes by the length of that PNG.
        file.write(QByteArray(int(kMaxPictureBytes), '\0'));
        file.close();
        dialog.findChild<QPushButton*>("cmdAdd")->click();
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(env_->messages().boxes.size(), 1);
        QVERIFY2(env_->messages().boxes[0].prompt.contains("10 MB"),
                 qPrintable(env_->messages().boxes[0].prompt));

        // An ordinary user may not add one.
        env_->messages().clear();
        // The dialog is already open when the level changes, so the refusal shows that the right
        // is checked at each click and not just when the dialog is built.
        CurrentUserLevel = QStringLiteral("3");
        // No such file exists. A message about rights, and no other, shows that they are checked
        // before the file is read.
        chosen = env_->folder() + "不会被读取.png";
        dialog.findChild<QPushButton*>("cmdAdd")->click();
        QCOMPARE(env_->messages().prompts(), QStringList(noRightsText()));
        QCOMPARE(list->topLevelItemCount(), 4);
    }

private:
    std::unique_ptr<test::TestEnvironment> env_;
};

// The dialogs are widgets and need a full QApplication, unlike the tests of the bank alone.
QTEST_MAIN(TestDlgPictures)
#include "tst_dlgpictures.moc"
