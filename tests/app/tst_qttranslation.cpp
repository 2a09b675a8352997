/*
 * Checks the installation of Qt's Chinese texts by reading the labels real widgets show
 * afterwards. A good installation has to turn message box buttons and a line edit's context menu
 * Chinese, while a folder with a missing or unusable file has to give false and bring English
 * back. The translation belongs to the whole application, so both tests begin by installing it
 * themselves and neither depends on the order they run in.
 */
#include "gui/common/qttranslation.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace juanzi;

class TestQtTranslation : public QObject {
    Q_OBJECT
private slots:
    void chineseButtonsAndMenus();
    void unusableFileKeepsEnglish_data();
    void unusableFileKeepsEnglish();
};

namespace {
// A button's text without its shortcut marker: "是(&Y)" reads "是(Y)".
QString buttonText(QMessageBox::StandardButton which) {
    // A new box for each call takes its labels from the translation installed at that moment.
    QMessageBox box(QMessageBox::Question, QStringLiteral("卷子"), QStringLiteral("继续?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return box.button(which)->text().remove(QLatin1Char('&'));
}
} // namespace

void TestQtTranslation::chineseButtonsAndMenus() {
    QVERIFY(installQtTranslation());
    const QString yes = buttonText(QMessageBox::Yes);
    QVERIFY2(yes == QStringLiteral("是") || yes == QStringLiteral("是(Y)"), qPrintable(yes));
    QVERIFY(buttonText(QMessageBox::No).startsWith(QStringLiteral("否")));
    QCOMPARE(buttonText(QMessageBox::Cancel), QStringLiteral("取消"));

    QLineEdit edit;
    // The caller owns this menu. Declared after edit, it is destroyed before it, so edit cannot
    // delete it a second time.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY(menu->actions().first()->text().startsWith(QStringLiteral("撤消")));
}

void TestQtTranslation::unusableFileKeepsEnglish_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a translation") << QByteArray("not a .qm file\n");
}

// The earlier translation is dropped and Qt's English texts come back, with no box.
void TestQtTranslation::unusableFileKeepsEnglish() {
    QFETCH(QByteArray, content);
    QVERIFY(installQtTranslation());
    QTemporaryDir dir;
    if (!content.isEmpty()) {
        QFile file(dir.filePath(QStringLiteral("qtbase_zh_CN.qm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Chinese was installed above, so the English label below proves a reset and not merely an
    // untouched start.
    QVERIFY(!installQtTranslation(dir.path()));
    QCOMPARE(buttonText(QMessageBox::Yes), QStringLiteral("Yes"));
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
