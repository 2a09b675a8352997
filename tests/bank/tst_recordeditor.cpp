// The record editors, driven as a user would: buttons, inputs, grid and boxes. The cases
// that all of them share run over every window as a data-driven table.
#include "bank/bankstore.h"
#include "bank/docfolder.h"
#include "bank/editordescription.h"
#include "bank/editrecordset.h"
#include "compose/paperstore.h"
#include "core/answerforms.h"
#include "core/appinfo.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/bank/documentinput.h"
#include "gui/bank/frmrecordeditor.h"
#include "gui/bank/recordeditors.h"
#include "support/files.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace juanzi;

namespace {

// One open editor and what the tests look at in it.
struct Editor {
    // Owned here, except in closingWithPendingChangeAsks, which releases it because a window that
    // closes deletes itself. It is null when createRecordEditor refuses the name or the table, and
    // the helpers below don't check for that.
    std::unique_ptr<QWidget> window;
    // Not owned. The helpers walk its inputs in order to work out the numbered object names of the
    // controls.
    const EditorDescription* d = nullptr;

    explicit Editor(const QString& name) : window(createRecordEditor(name)) {
        d = findEditorDescription(name);
        if (window)
            window->show();
    }
    // Gives null when the window has no such control. Some tests use that to tell the course
    // editor from the question editors; the others dereference the result at once, so a renamed
    // control crashes them instead of failing a comparison.
    template <class T> T* child(const QString& name) const { return window->findChild<T*>(name); }
    EditRecordset* rs() const { return static_cast<frmRecordEditor*>(window.get())->recordset(); }
    // The button's handler has run to its end when this returns, so a test must queue the answer
    // to a question before the click that asks it. Clicking a disabled button does nothing.
    void click(const char* button) const { child<QAbstractButton>(button)->click(); }
    // 添加, and a new question put in a course and given a difficulty, so that saving it
    // asks nothing about composition.
    void add() const {
        click("cmdAdd");
        // The course table has no 课程 or 难易度 to set, and when the add was refused the current row
        // is a stored one that must not be changed.
        if (!isQuestionType(d->table) || !rs()->isNew(rs()->CurrentRow()))
            return;
        // In a bank without courses, as in emptyTable, the made-up name 数学 stands in, since an
        // empty course would bring up the question on saving.
        rs()->setValue(rs()->fieldIndex("课程"), courseNames(CurrentDb()).value(0, "数学"));
        rs()->setValue(rs()->fieldIndex("难易度"), difficulties().first());
    }
    // Looks at whether the control itself was hidden, not whether it can be seen, so it does not
    // depend on the window really being on screen.
    bool shown(const char* name) const { return !child<QWidget>(name)->isHidden(); }
    QString status() const { return child<QLabel>("lblStatus")->text(); }

    // The first box that takes text (not the ID box), and its field.
    QWidget* textInput() const {
        // Counts only inputs with a text box, because txtFields_ numbers skip the others while
        // lblLabels_ numbers follow every input. In frm选择题 option E is therefore labelled by
        // lblLabels_10 but typed in txtFields_7. The ID box takes a number too, so it is counted
        // before it is passed over.
        int box = 0;
        for (const EditorInput& input : d->inputs) {
            if (!input.hasTextBox())
                continue;
            if (input.kind != EditorInput::IdBox)
                return child<QWidget>(QString("txtFields_%1").arg(box));
            ++box;
        }
        return nullptr;
    }
    // Must name the field of the same input that textInput finds, because tests compare typed()
    // with stored(). It accepts only the two plain text kinds, and returns an empty name when
    // there are none.
    QString textField() const {
        for (const EditorInput& input : d->inputs) {
            if (input.kind == EditorInput::Line || input.kind == EditorInput::MultiLine)
                return input.field;
        }
        return {};
    }
    // Counts boxes in the same way as textInput, but stops at the ID box instead of passing it.
    // The result is empty both for a window without that box and for a record that has no ID yet.
    QString idText() const {
        int box = 0;
        for (const EditorInput& input : d->inputs) {
            if (!input.hasTextBox())
                continue;
            if (input.kind == EditorInput::IdBox)
                return child<QLineEdit>(QString("txtFields_%1").arg(box))->text();
            ++box;
        }
        return {};
    }
    // Knows two kinds of box only: whatever is not a QLineEdit is cast to QPlainTextEdit
    // unchecked.
    static QString textOf(QWidget* w) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text();
        return static_cast<QPlainTextEdit*>(w)->toPlainText();
    }
    QString typed() const { return textOf(textInput()); }
    // Chinese text as one key event, the way an input method delivers it.
    void type(const QString& text) const {
        // The text goes in at the cursor and replaces nothing, so on a filled box the result mixes
        // old and new. Tests that need the outcome read typed() afterwards instead of assuming it.
        // A read-only box ignores the event, which levelThreeChangesNothing relies on.
        QWidget* w = textInput();
        w->setFocus();
        // The event is sent to the viewport of a multi-line box. The viewport does not handle keys
        // itself, so the event passes on to the box around it.
        QWidget* target = w;
        if (auto* box = qobject_cast<QPlainTextEdit*>(w))
            target = box->viewport();
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
    }
    // Reads the database and not the window, so it shows what was really saved. The row is a
    // zero-based position in the recordset: status "Record: 1" belongs to stored(0). With a filter
    // on, it is not the row of the grid.
    QString stored(int row) const {
        return CurrentDb().LookupField(textField(), d->table, "\"ID\" = ?",
                                       {rs()->value(row, rs()->fieldIndex("ID"))});
    }
    // Rows in the table itself; an added record that is not saved yet is not among them, though
    // the recordset already holds it.
    int count() const { return CurrentDb().CountRecords(d->table); }
};

// A program folder with its database, the user's level set, and the editor open.
struct Session {
    // The order of these members matters. The environment must exist before prepare makes the
    // database in it, and the database before the editor opens on it. They are destroyed the other
    // way round, so the window is gone before its environment.
    test::TestEnvironment env;
    QString path;
    Editor e;
    Session(const QString& window, const char* level, bool demo = true)
        : path(prepare(env, level, demo)), e(window) {}
    // Static because it runs in the constructor's initializer list, before the editor exists. The
    // level is set first, so the window is opened under it. In these tests levels 1 and 2 may
    // change records, and level 3 may only look.
    static QString prepare(test::TestEnvironment& env, const char* level, bool demo) {
        CurrentUserLevel = QString::fromLatin1(level);
        const QString location = env.createDatabase(demo);
        // Without the demo data nothing is added either, so that emptyTable finds each table
        // empty.
        if (demo)
            addQuestionsOfLaterTypes(CurrentDb());
        return location;
    }
    // Questions of the types the demo bank may lack, so that every editor opens on rows.
    static void addQuestionsOfLaterTypes(clsCurrentDb& db) {
        // At least one course must exist, since the courses are dealt out by remainder below. The
        // demo bank has three.
        const QStringList courses = courseNames(db);
        // Fills each table up to six rows and leaves a fuller one alone: with four rows present, i
        // runs over 4 and 5 and adds "… 5" and "… 6". The shared tests need three rows or more,
        // because they go to "Record: 3".
        for (const QString& type : {kMultiChoice, kTrueFalse})
            for (int i = db.CountRecords(type); i < 6; ++i) {
                QVariantMap q{{"题目", QString("%1 %2").arg(type).arg(i + 1)},
                              {"课程", courses.at(i % courses.size())},
                              {"难易度", difficulties().at(i % 3)}};
                // True-or-false answers alternate: from an empty table, row 0 gets 对 and row 1 错,
                // the order that trueFalseAnswerChosenWithButtons expects.
                if (type == kMultiChoice)
                    q.insert({{"A", "甲"}, {"B", "乙"}, {"C", "丙"}, {"D", "丁"}, {"答案", "AC"}});
                else
                    q.insert("答案", i % 2 == 0 ? kTrue : kFalse);
                addQuestion(db, type, q);
            }
    }
    test::ScriptedMessages& messages() { return env.messages(); }
    // A second connection on the file: another copy of the program.
    std::unique_ptr<clsCurrentDb> otherCopy() const {
        // Each call opens one more connection on the same file. What it writes is in the database
        // at once, but the open editor keeps the rows it has read until it refreshes, cancels or
        // tries to save.
        return test::valueOf(clsCurrentDb::open(path));
    }
};

// Adding an editor description is enough to put the new window through all the shared tests. The
// row's tag is the window's name, so a single window can be chosen on the command line.
void addWindows() {
    QTest::addColumn<QString>("window");
    for (const EditorDescription& d : editorDescriptions())
        QTest::newRow(qPrintable(d.windowName)) << d.windowName;
}

// The prompt of the same-question check, naming the other question's ID.
QString sameStemPrompt(qint64 id) {
    return QString("该题的题目与 ID 为 %1 的试题相同(不计空白,也不分全角、半角标点)。"
                   "是否仍要保存?")
        .arg(id);
}

} // namespace

// Each test makes its own environment and database, works the controls by their object names, and
// then compares up to three places that must agree: the controls, the recordset behind them and
// the table in the database. Message boxes are scripted: answers are queued ahead, and each box
// shown is kept with its prompt and style. A check that no box appeared is therefore part of the
// expected behaviour, not a formality.
class TestRecordEditor : public QObject {
    Q_OBJECT

    int beeps = 0;

private slots:
    // Runs before every test and every row of its table, so each one counts beeps from zero.
    void init() {
        beeps = 0;
        frmRecordEditor::setBeepHandler([this] { ++beeps; });
    }
    // The handler is shared by all editors and holds a pointer to this object, so it is taken away
    // after each test.
    void cleanup() { frmRecordEditor::setBeepHandler(nullptr); }

    // Qt Test finds the table by the _data suffix and then runs the test once for each row.
    void opensWithItsInputsAndFirstRow_data() { addWindows(); }
    void opensWithItsInputsAndFirstRow() {
        QFETCH(QString, window);
        Session s(window, "1");
        Editor& e = s.e;
        QVERIFY(e.window);
        QCOMPARE(e.window->objectName(), window);
        QVERIFY(e.window->windowTitle().startsWith(e.d->caption));
        // Label i belongs to input i, text box or not; this is the numbering that differs from
        // that of the text boxes.
        for (int i = 0; i < e.d->inputs.size(); ++i)
            QCOMPARE(e.child<QLabel>(QString("lblLabels_%1").arg(i))->text(),
                     e.d->inputs.at(i).label);
        // The course editor is the one window without the course and difficulty boxes, and there
        // child gives null.
        const bool question = window != "frm课程";
        QCOMPARE(e.child<QComboBox>("comSection") != nullptr, question);
        QCOMPARE(e.child<QComboBox>("comStep") != nullptr, question);
        if (question) {
            QCOMPARE(e.child<QComboBox>("comSection")->count(), 3);
            QCOMPARE(e.child<QComboBox>("comStep")->itemText(0), QString("困难"));
        }
        QCOMPARE(e.status(), QString("Record: 1"));
        // typed() comes from the control and stored(0) from the database, so this also proves that
        // textInput and textField point at the same input in each window.
        QCOMPARE(e.typed(), e.stored(0));
        QVERIFY(!e.idText().isEmpty());
        QVERIFY(e.shown("cmdAdd") && !e.shown("cmdUpdate") && !e.shown("cmdCancel"));
        QCOMPARE(e.child<QTableView>("GD")->model()->rowCount(), e.count());
        QVERIFY(s.messages().boxes.isEmpty());
    }

    void emptyTable_data() { addWindows(); }
    void emptyTable() {
        QFETCH(QString, window);
        Session s(window, "2", false);
        Editor& e = s.e;
        QCOMPARE(e.typed(), QString());
        // On an empty table these buttons do nothing at all: no beep as at either end of a filled
        // table, no question about deleting, and no message.
        for (const char* button : {"cmdNext", "cmdPrevious", "cmdFirst", "cmdLast", "cmdDelete"})
            e.click(button);
        QCOMPARE(beeps, 0);
        QVERIFY(s.messages().boxes.isEmpty());

        e.add();
        QCOMPARE(e.status(), QString("添加记录"));
        QVERIFY(!e.shown("cmdAdd") && e.shown("cmdUpdate") && e.shown("cmdCancel"));
        // While a record is being added the way to other rows is closed; it opens again after
        // Update, as the end of this test checks.
        QVERIFY(!e.child<QWidget>("cmdNext")->isEnabled());
        e.type("第一行");
        e.click("cmdUpdate");
        QCOMPARE(e.count(), 1);
        QCOMPARE(e.stored(0), QString("第一行"));
        // The table holds one row, so the first ID found is the new one. The box must show it
        // without a refresh.
        QCOMPARE(e.idText(), CurrentDb().LookupFirstValue(
                                 QString("SELECT \"ID\" FROM %1").arg(quotedName(e.d->table))));
        QCOMPARE(e.status(), QString("Record: 1"));
        QVERIFY(e.shown("cmdAdd") && !e.shown("cmdUpdate"));
        QVERIFY(e.child<QWidget>("cmdNext")->isEnabled());
    }

    void cancelReturnsToRowBefore_data() { addWindows(); }
    void cancelReturnsToRowBefore() {
        QFETCH(QString, window);
        Session s(window, "1");
        Editor& e = s.e;
        const int rows = e.count();
        // Starting from the second record shows that Cancel returns to where the user was and not
        // to the first row.
        e.click("cmdNext");
        const QString second = e.typed();
        e.add();
        QCOMPARE(e.typed(), QString());
        e.type("不要");
        e.click("cmdCancel");
        QCOMPARE(e.status(), QString("Record: 2"));
        QCOMPARE(e.typed(), second);
        // Both counts matter: the recordset had taken up the new row and must drop it again, and
        // the table must never have received it.
        QCOMPARE(e.rs()->RecordCount(), rows);
        QCOMPARE(e.count(), rows);
        QVERIFY(e.shown("cmdAdd") && !e.shown("cmdCancel"));
        // Cancel after Edit shows the stored text again and stays on the edited row.
        e.click("cmdEdit");
        QCOMPARE(e.status(), QString("编辑记录"));
        e.type("不要");
        e.click("cmdCancel");
        QCOMPARE(e.typed(), second);
        QCOMPARE(e.status(), QString("Record: 2"));
        QCOMPARE(e.stored(1), second);
    }

    void addFillUpdateStoresRowWithItsId_data() { addWindows(); }
    void addFillUpdateStoresRowWithItsId() {
        QFETCH(QString, window);
        Session s(window, "2");
        Editor& e = s.e;
        const int rows = e.count();
        // Goes through add(), so course and difficulty are filled; otherwise the check at the end
        // that no box was shown would fail.
        e.add();
        e.type("新的一行");
        e.click("cmdUpdate");
        QCOMPARE(e.count(), rows + 1);
        // The new row has the highest ID in its table, which is how the test finds it without
        // asking the window.
        const QString newId = CurrentDb().LookupFirstValue(
            QString("SELECT max(\"ID\") FROM %1").arg(quotedName(e.d->table)));
        QCOMPARE(e.idText(), newId);
        QCOMPARE(e.status(), QString("Record: %1").arg(rows + 1));
        // With rows counted before the add, the new record is at index rows, and its status reads
        // one more: after six rows, stored(6) and "Record: 7".
        QCOMPARE(e.stored(rows), QString("新的一行"));
        QVERIFY(s.messages().boxes.isEmpty());
    }

    void beepsAtEitherEndAndShowsPosition_data() { addWindows(); }
    void beepsAtEitherEndAndShowsPosition() {
        QFETCH(QString, window);
        Session s(window, "3");
        Editor& e = s.e;
        // The first record is current, so this beeps and stays. The two moves that follow have
        // room and are silent, and the next beep comes only from going on past the last record.
        e.click("cmdPrevious");
        QCOMPARE(beeps, 1);
        QCOMPARE(e.status(), QString("Record: 1"));
        e.click("cmdNext");
        e.click("cmdNext");
        QCOMPARE(e.status(), QString("Record: 3"));
        QCOMPARE(beeps, 1);
        e.click("cmdLast");
        const QString last = QString("Record: %1").arg(e.count());
        QCOMPARE(e.status(), last);
        e.click("cmdNext");
        QCOMPARE(beeps, 2);
        QCOMPARE(e.status(), last);
        QCOMPARE(e.typed(), e.stored(e.count() - 1));
        // A click on a grid row makes it current.
        auto* grid = e.child<QTableView>("GD");
        // The grid counts from 0, so its row 2 is "Record: 3".
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QCOMPARE(e.status(), QString("Record: 3"));
        QCOMPARE(e.typed(), e.stored(2));
        e.click("cmdFirst");
        QCOMPARE(e.status(), QString("Record: 1"));
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    void deleteConfirmed_data() { addWindows(); }
    void deleteConfirmed() {
        QFETCH(QString, window);
        Session s(window, "2");
        Editor& e = s.e;
        const int rows = e.count();
        e.click("cmdLast");
        // Each answer serves one box. The first click meets No and must leave the count as it was;
        // the second meets Yes and deletes.
        s.messages().queueAnswer(AnswerNo);
        e.click("cmdDelete");
        // The question names the record: a course by its name, a question by ID and text.
        const QString named = isQuestionType(e.d->table)
                                  ? "ID " + e.idText() + ": " + e.typed().simplified().left(30)
                                  : "课程: " + e.typed();
        QVERIFY2(s.messages().prompts().value(0).startsWith("您确认删除对应的信息?\n" + named),
                 qPrintable(s.messages().prompts().value(0)));
        QCOMPARE(s.messages().boxes.first().style, MsgYesNoAsk | MsgDefaultSecond);
        QCOMPARE(e.count(), rows);
        s.messages().queueAnswer(AnswerYes);
        e.click("cmdDelete");
        QCOMPARE(e.count(), rows - 1);
        // The deleted record was the last, so the one before it becomes current: of six rows five
        // remain, the status reads "Record: 5", and its text is stored(4).
        QCOMPARE(e.status(), QString("Record: %1").arg(rows - 1));
        QCOMPARE(e.typed(), e.stored(rows - 2));
    }

    // A typed change is written by every move, without Update: leaving the row, and First
    // on the first row or Last on the last, where the row stays current.
    void typingThenMovingSaves_data() { addWindows(); }
    void typingThenMovingSaves() {
        QFETCH(QString, window);
        Session s(window, "1");
        Editor& e = s.e;
        e.type("改");
        // Read before the move, because afterwards the box shows another record. The text expected
        // in the database is whatever the box held at this moment.
        QString changed = e.typed();
        e.click("cmdNext");
        QCOMPARE(e.stored(0), changed);
        e.type("再改");
        changed = e.typed();
        auto* grid = e.child<QTableView>("GD");
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(e.stored(1), changed);
        e.type("三改");
        changed = e.typed();
        e.click("cmdFirst");
        QCOMPARE(e.stored(0), changed);
        e.click("cmdLast");
        const int last = e.count() - 1;
        e.type("四改");
        changed = e.typed();
        // The last row is current already, so nothing moves, yet the change must still be written.
        e.click("cmdLast");
        QCOMPARE(e.stored(last), changed);
        QVERIFY(!e.rs()->hasPendingChanges());
        QCOMPARE(e.status(), QString("Record: %1").arg(last + 1));
        QVERIFY(s.messages().boxes.isEmpty());
    }

    void levelThreeChangesNothing_data() { addWindows(); }
    void levelThreeChangesNothing() {
        QFETCH(QString, window);
        Session s(window, "3");
        Editor& e = s.e;
        const int rows = e.count();
        for (const char* button : {"cmdAdd", "cmdEdit", "cmdDelete"})
            e.click(button);
        // One message for each of the three buttons, all with the same text.
        QCOMPARE(s.messages().prompts(), QStringList(3, "权限不足,无法完成此动作!"));
        for (const test::ShownBox& box : s.messages().boxes)
            QCOMPARE(box.style, int(MsgInformation));
        QVERIFY(e.shown("cmdAdd") && !e.shown("cmdUpdate"));
        const QString before = e.typed();
        // The buttons are only one way to change a record, so typing into the text box and the
        // course box is tried too, and the grid must not allow editing either.
        e.type("x");
        QCOMPARE(e.typed(), before);
        if (auto* course = e.child<QComboBox>("comSection")) {
            QTest::keyClick(course, Qt::Key_Down);
            QTest::keyClicks(course->lineEdit(), "x");
            // Compared with the recordset's value, so the test fails whether the key changed only
            // what is shown or the record as well.
            QCOMPARE(course->currentText(), e.rs()->value(e.rs()->fieldIndex("课程")).toString());
        }
        QCOMPARE(e.child<QTableView>("GD")->editTriggers(), QAbstractItemView::NoEditTriggers);
        // A move would write a pending change. Moving on and finding nothing pending shows that
        // the attempts above left none behind.
        e.click("cmdNext");
        QCOMPARE(e.count(), rows);
        QVERIFY(!e.rs()->hasPendingChanges());
    }

    // Another copy of the program changed the row since this window read it: Update fails
    // in the error box, the typed change stays, and the other change is not overwritten.
    void conflictingUpdateIsReported_data() { addWindows(); }
    void conflictingUpdateIsReported() {
        QFETCH(QString, window);
        Session s(window, "1");
        Editor& e = s.e;
        auto other = s.otherCopy();
        QVERIFY(other);
        const QVariant id = e.rs()->value(0, e.rs()->fieldIndex("ID"));
        // Writes behind the window's back, after it has read the row. The result is the number of
        // rows changed; 1 makes sure that the conflict was really set up.
        QCOMPARE(other->ExeSql(QString("UPDATE %1 SET %2 = '他人' WHERE \"ID\" = ?")
                                   .arg(quotedName(e.d->table), quotedName(e.textField())),
                               {id}),
                 1);
        e.click("cmdEdit");
        e.type("我的");
        // Kept to compare after the failure: the user's text must still be in the box, although
        // the database holds the other text.
        const QString mine = e.typed();
        e.click("cmdUpdate");
        QCOMPARE(s.messages().boxes.size(), 1);
        const test::ShownBox box = s.messages().boxes.first();
        QCOMPARE(box.style, int(MsgOkOnly));
        QCOMPARE(box.caption, shortTitle());
        QVERIFY2(box.prompt.contains("已被其他用户修改"), qPrintable(box.prompt));
        QCOMPARE(e.stored(0), QString("他人"));
        QCOMPARE(e.typed(), mine);
        // The form is still in its editing state, so the user can copy the text out, try again or
        // cancel.
        QVERIFY(e.shown("cmdUpdate") && e.shown("cmdCancel"));
        QCOMPARE(e.status(), QString("编辑记录"));
        // Cancel shows the database's row; editing it again then saves without a conflict.
        e.click("cmdCancel");
        QCOMPARE(e.typed(), QString("他人"));
        QCOMPARE(e.status(), QString("Record: 1"));
        e.click("cmdEdit");
        e.type("再改");
        const QString again = e.typed();
        e.click("cmdUpdate");
        // Still the one box from before: Cancel read the row again, so the next save is compared
        // with the other user's text and no longer with the old one.
        QCOMPARE(s.messages().boxes.size(), 1);
        QCOMPARE(e.stored(0), again);
        QVERIFY(e.shown("cmdAdd"));
    }

    // Cancel after a row was deleted elsewhere: the row leaves the window too.
    void cancelDropsRowDeletedElsewhere() {
        Session s("frm简答题", "2");
        Editor& e = s.e;
        const int rows = e.count();
        e.click("cmdNext");
        auto other = s.otherCopy();
        // Column 0 of the recordset is the ID, and row 1 is the record just made current.
        other->ExeSql("DELETE FROM \"简答题\" WHERE \"ID\" = ?", {e.rs()->value(1, 0)});
        e.click("cmdEdit");
        e.type("我的");
        e.click("cmdUpdate");
        QCOMPARE(s.messages().boxes.size(), 1);
        QVERIFY(s.messages().boxes.first().prompt.contains("已被其他用户删除"));
        e.click("cmdCancel");
        QCOMPARE(e.rs()->RecordCount(), rows - 1);
        QCOMPARE(e.child<QTableView>("GD")->model()->rowCount(), rows - 1);
        // The position stays and the record changes: once row 1 is gone, the row after it moves up
        // into its place, and that one is shown.
        QCOMPARE(e.status(), QString("Record: 2"));
        QCOMPARE(e.typed(), e.stored(1));
        QVERIFY(!e.rs()->hasPendingChanges());
    }

    // The same conflict met by leaving the row in the browse state: no move, no loss.
    void conflictingMoveStaysOnRow() {
        Session s("frm课程", "1");
        Editor& e = s.e;
        auto other = s.otherCopy();
        QVERIFY(other);
        other->ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = ?", {e.rs()->value(0, 0)});
        e.type("我的");
        auto* grid = e.child<QTableView>("GD");
        // Choosing another row in the grid first tries to save the current one. As the save fails,
        // the move is undone, and the grid's own selection has to go back to row 0 as well.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QCOMPARE(s.messages().boxes.size(), 1);
        QVERIFY(s.messages().boxes.first().prompt.contains("已被其他用户删除"));
        QCOMPARE(e.status(), QString("Record: 1"));
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(e.typed().contains("我的"));
        // Two of the three demo courses: the failed save did not put the deleted one back.
        QCOMPARE(other->CountRecords("课程"), 2);
        // Refresh asks before it drops the unsaved change.
        s.messages().queueAnswer(AnswerNo);
        e.click("cmdRefresh");
        QVERIFY(e.typed().contains("我的"));
        // No answer is queued this time, and the refresh goes through; the two remaining rows show
        // that the change was dropped.
        e.click("cmdRefresh");
        QCOMPARE(e.rs()->RecordCount(), 2);
        QVERIFY(!e.typed().contains("我的"));
    }

    // A question without a course or a difficulty is never drawn by them: saving it asks,
    // naming what is empty; No keeps it unsaved in the editor.
    void questionWithoutCourseOrDifficultyAsks_data() {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("difficulty");
        QTest::addColumn<QString>("empty");
        QTest::newRow("neither") << ""
                                 << ""
                                 << "所属课程和难易度";
        QTest::newRow("no difficulty") << "数据结构"
                                       << ""
                                       << "难易度";
        QTest::newRow("no course") << ""
                                   << "容易"
                                   << "所属课程";
    }
    void questionWithoutCourseOrDifficultyAsks() {
        QFETCH(QString, course);
        QFETCH(QString, difficulty);
        QFETCH(QString, empty);
        Session s("frm计算题", "2");
        Editor& e = s.e;
        const int rows = e.count();
        // Not add(), which would fill in the very fields that this test leaves empty.
        e.click("cmdAdd");
        e.rs()->setValue(e.rs()->fieldIndex("课程"), course);
        e.rs()->setValue(e.rs()->fieldIndex("难易度"), difficulty);
        e.type("求 1+1");
        s.messages().queueAnswer(AnswerNo);
        e.click("cmdUpdate");
        // One box names both empty fields together, joined by 和, instead of asking twice.
        QCOMPARE(s.messages().prompts(),
                 QStringList{"该题的" + empty +
                             "为空: 按课程或难易度组卷时不会抽到这道题。是否仍要保存?"});
        QCOMPARE(e.count(), rows);
        QVERIFY(e.shown("cmdUpdate"));
        // The record stayed in the form after No, so a second Update is enough to save it; nothing
        // has to be typed again.
        s.messages().queueAnswer(AnswerYes);
        e.click("cmdUpdate");
        QCOMPARE(e.count(), rows + 1);
        QVERIFY(!e.shown("cmdUpdate"));
    }

    // Closing with an unsaved change asks 保存/放弃/取消: 保存 writes and closes, 放弃 closes
    // without writing, 取消 keeps the window open with the text typed.
    void closingWithPendingChangeAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("added");
        QTest::newRow("保存") << int(AnswerYes) << true << 1;
        QTest::newRow("放弃") << int(AnswerNo) << true << 0;
        QTest::newRow("取消") << int(AnswerCancel) << false << 0;
    }
    void closingWithPendingChangeAsks() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, added);
        Session s("frm课程", "1");
        Editor& e = s.e;
        const int before = e.count();
        e.add();
        e.type("新课程");
        // A closed window deletes itself, so the smart pointer must give it up first or it would
        // be deleted twice. The QPointer becomes null when that happens, which lets the test watch
        // for it.
        QPointer<QWidget> window = e.window.release();
        s.messages().queueAnswer(answer);
        // close() returns false when the window refuses, as it must after 取消.
        QCOMPARE(window->close(), closed);
        QCOMPARE(s.messages().boxes.size(), 1);
        QCOMPARE(s.messages().boxes.first().style, int(MsgSaveDiscardCancel));
        QVERIFY(s.messages().boxes.first().prompt.contains("尚未保存"));
        QCOMPARE(CurrentDb().CountRecords("课程"), before + added);
        if (closed) {
            // The deletion waits for the event loop, hence the retrying check.
            QTRY_VERIFY(window.isNull()); // deleted on close
            return;
        }
        QVERIFY(window->isVisible());
        // The window is still there, so its ownership goes back to the editor. That also makes
        // typed() usable again.
        e.window.reset(window.data());
        QCOMPARE(e.typed(), QString("新课程"));
    }

    // Every editor opens at its smallest size; what the window gains goes to the grid and
    // to the multi-line boxes.
    void resizeGrowsGridAndTextBoxes_data() { addWindows(); }
    void resizeGrowsGridAndTextBoxes() {
        QFETCH(QString, window);
        Session s(window, "1");
        Editor& e = s.e;
        const QSize smallest = e.window->minimumSize();
        // The smallest size may be larger than the one in the description, when the controls need
        // more room, but not smaller.
        QVERIFY(smallest.width() >= e.d->size.width() && smallest.height() >= e.d->size.height());
        e.window->resize(smallest);
        // A window system may carry out a resize later, so sizes are waited for and not compared
        // at once.
        QTRY_COMPARE(e.window->size(), smallest);
        auto* grid = e.child<QTableView>("GD");
        const QSize gridBefore = grid->size();
        const QList<QPlainTextEdit*> boxes = e.window->findChildren<QPlainTextEdit*>();
        QVector<int> heights;
        for (QPlainTextEdit* box : boxes)
            heights << box->height();
        e.window->resize(smallest + QSize(300, 300));
        QTRY_COMPARE(e.window->size(), smallest + QSize(300, 300));
        // Of the 300 pixels gained in width at least 250 must reach the grid. In height only 100
        // are asked for, because the text boxes take a share.
        QVERIFY(grid->width() >= gridBefore.width() + 250);
        QVERIFY2(grid->height() >= gridBefore.height() + 100,
                 qPrintable(QString("%1 -> %2").arg(gridBefore.height()).arg(grid->height())));
        // The 解析 box, the last text box and the smallest beside 填空题's long question,
        // gains least.
        QString analysis;
        // Found by the label it belongs to, since its number differs from window to window.
        for (const QLabel* label : e.window->findChildren<QLabel*>())
            if (label->text() == "解析:")
                analysis = label->buddy()->objectName();
        // Both lists are in the order of findChildren, so index i is the same box before and
        // after. The 解析 box must gain more than 1 pixel, and any other more than 5.
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY2(boxes.at(i)->height() >
                         heights.at(i) + (boxes.at(i)->objectName() == analysis ? 1 : 5),
                     qPrintable(boxes.at(i)->objectName()));
        // Smaller than the smallest size is refused.
        e.window->resize(smallest - QSize(100, 100));
        // The window stops at its minimum size instead of taking the smaller one.
        QTRY_COMPARE(e.window->size(), smallest);
    }

    // Refresh shows the rows of other copies and stays on the current record while it exists.
    void refreshShowsOtherCopiesRowsAndKeepsRecord() {
        // Level 3 on purpose: a user who may not change anything can still refresh.
        Session s("frm课程", "3");
        Editor& e = s.e;
        e.click("cmdLast");
        const QString last = e.typed();
        auto other = s.otherCopy();
        other->ExeSql("INSERT INTO \"课程\" (\"课程名称\") VALUES ('编译原理')");
        other->ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = ?", {e.rs()->value(0, 0)});
        e.click("cmdRefresh");
        QCOMPARE(e.child<QTableView>("GD")->model()->rowCount(), 3);
        // The last of three courses was at index 2. One row is added behind it and one removed
        // before it, so the count stays 3 while the same course is now at index 1, "Record: 2".
        QCOMPARE(e.status(), QString("Record: 2"));
        QCOMPARE(e.typed(), last);
        QCOMPARE(e.child<QTableView>("GD")->currentIndex().row(), 1);
        other->ExeSql("DELETE FROM \"课程\" WHERE \"ID\" = ?", {e.rs()->value(1, 0)});
        e.click("cmdRefresh");
        // Its own record is gone now, so the window falls back to the first one.
        QCOMPARE(e.status(), QString("Record: 1"));
    }

    // A question that papers hold: the confirmation counts the papers by name.
    void deleteWarnsOfPapersUsingQuestion() {
        Session s("frm选择题", "2");
        Editor& e = s.e;
        const QVariant id = e.rs()->value(0, e.rs()->fieldIndex("ID"));
        // Any papers that come with the demo bank would change the count.
        CurrentDb().ExeSql("DELETE FROM \"试卷\"");
        addPaperRow(CurrentDb(), "期中", "选择题", id.toLongLong(), 5, {});
        // The same paper holds the question twice and still counts once. With 期末 that makes 2; the
        // 补考 row has the same ID number but belongs to 填空题, so it is another question.
        addPaperRow(CurrentDb(), "期中", "选择题", id.toLongLong(), 5, {});
        addPaperRow(CurrentDb(), "期末", "选择题", id.toLongLong(), 2, {});
        addPaperRow(CurrentDb(), "补考", "填空题", id.toLongLong(), 2, {}); // another table
        s.messages().queueAnswer(AnswerNo);
        e.click("cmdDelete");
        QCOMPARE(s.messages().prompts(),
                 QStringList{"该题已用于 2 份试卷,删除后这些试卷中的该题将无法生成。"
                             "您确认删除对应的信息?\nID " +
                             id.toString() + ": " + e.typed().simplified().left(30) +
                             (e.typed().simplified().size() > 30 ? "…" : "")});
        QCOMPARE(s.messages().boxes.first().style, MsgYesNoAsk | MsgDefaultSecond);
        QCOMPARE(e.count(), e.rs()->RecordCount());
        QCOMPARE(e.rs()->value(0, e.rs()->fieldIndex("ID")), id);
        // A question no paper holds gets the plain question.
        s.messages().clear();
        e.click("cmdNext");
        s.messages().queueAnswer(AnswerNo);
        e.click("cmdDelete");
        QVERIFY(s.messages().prompts().value(0).startsWith("您确认删除对应的信息?\nID "));
    }

    // The real box: No is its default button, so Enter deletes nothing.
    void deleteBoxDefaultsToNo() {
        Session s("frm课程", "1");
        Editor& e = s.e;
        const int rows = e.count();
        // The scripted messages are taken out, so that the program's own box appears. They are
        // kept here to be put back.
        std::unique_ptr<MessageService> scripted = setMessageService(nullptr);
        QString shown;
        bool noIsDefault = false;
        // The click on 删除 does not return while the box is open, so the test reaches the box
        // through a timer that fires inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                // Some other dialog would keep the click waiting for good, so it is closed; the
                // empty text then makes the test fail.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            shown = box->text();
            noIsDefault =
                static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
            QTest::keyClick(box, Qt::Key_Return);
        });
        e.click("cmdDelete");
        // Put back before the checks, because a failed check leaves the function at once.
        setMessageService(std::move(scripted));
        QVERIFY(shown.startsWith("您确认删除对应的信息?\n课程: "));
        QVERIFY(noIsDefault);
        QCOMPARE(e.count(), rows);
    }

    // The find box lists only the records holding its text in any column, ignoring letter
    // case; the grid and the current record follow each other through the filter, and the
    // navigation buttons still go over every record.
    void findFiltersGridAndFollowsSelection() {
        Session s("frm选择题", "2");
        Editor& e = s.e;
        // Three matches in three columns: the question, the answer and option C, each in a
        // different letter case. Being added last, they are the final three records, at indexes
        // rows - 3 to rows - 1.
        addQuestion(CurrentDb(), "选择题", {{"题目", "Find me 甲"}, {"课程", "数据结构"}});
        addQuestion(CurrentDb(), "选择题", {{"题目", "乙"}, {"答案", "FIND ME"}});
        addQuestion(CurrentDb(), "选择题", {{"题目", "丙"}, {"C", "xfind mex"}});
        e.click("cmdRefresh");
        const int rows = e.count();
        auto* grid = e.child<QTableView>("GD");
        auto* find = e.child<QLineEdit>("txtFind");
        QCOMPARE(e.child<QLabel>("lblFind")->text(), QString("查找:"));
        find->setText("fInD Me");
        QCOMPARE(grid->model()->rowCount(), 3);
        // Record 1 is hidden: the form moves to the first row found.
        QCOMPARE(e.status(), QString("Record: %1").arg(rows - 2));
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(s.messages().boxes.isEmpty());

        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(e.status(), QString("Record: %1").arg(rows - 2));
        QCOMPARE(e.typed(), QString("Find me 甲"));
        // Typing so that the row no longer matches keeps it listed and current.
        static_cast<QPlainTextEdit*>(e.textInput())->setPlainText("丁");
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(e.status(), QString("Record: %1").arg(rows - 2));
        QCOMPARE(grid->currentIndex().row(), 0);
        // The move saves 丁 first and then goes to the next record of the whole table, which here
        // is also the next one listed.
        e.click("cmdNext");
        QCOMPARE(e.stored(rows - 3), QString("丁"));
        QCOMPARE(e.status(), QString("Record: %1").arg(rows - 1));
        QCOMPARE(e.typed(), QString("乙"));
        QCOMPARE(grid->currentIndex().row(), 1);
        e.click("cmdFirst");
        QCOMPARE(e.status(), QString("Record: 1"));
        // The current record is not in the filtered list, so no row may look selected.
        QVERIFY(grid->selectionModel()->selectedRows().isEmpty());

        find->setText("丙");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(e.status(), QString("Record: %1").arg(rows));
        QCOMPARE(e.typed(), QString("丙"));
        // 删除 asks about the question shown, and then the form stays in the filtered grid.
        find->setText("丁");
        QCOMPARE(e.typed(), QString("丁"));
        s.messages().queueAnswer(AnswerYes);
        e.click("cmdDelete");
        // Ends with the text of the record on show, proving that the deletion is meant for the
        // filtered record and not for the one at the same position in the full table.
        QVERIFY(s.messages().prompts().value(0).endsWith(": 丁"));
        s.messages().clear();
        find->setText("find me");
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(e.typed(), QString("乙"));
        s.messages().queueAnswer(AnswerYes);
        e.click("cmdDelete");
        // Of 乙 and 丙 the first is deleted, and the form goes to the one still listed, not to a
        // neighbour that the filter hides.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(e.typed(), QString("丙"));
        // Nothing found: an empty form, its editing and moving buttons off.
        find->setText("没有这样的题");
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(e.typed(), QString());
        // There is no current record, so typing would have nowhere to go; only 添加 stays possible.
        QVERIFY(!e.textInput()->isEnabled());
        for (const char* button : {"cmdEdit", "cmdDelete", "cmdNext", "cmdLast"})
            QVERIFY(!e.child<QWidget>(button)->isEnabled());
        QVERIFY(e.child<QWidget>("cmdAdd")->isEnabled());
        s.messages().clear();
        find->clear();
        // Two questions were deleted on the way. The record current before the empty result is
        // shown again.
        QCOMPARE(grid->model()->rowCount(), rows - 2);
        QCOMPARE(e.typed(), QString("丙"));
        QVERIFY(e.textInput()->isEnabled() && e.child<QWidget>("cmdDelete")->isEnabled());
        QVERIFY(s.messages().boxes.isEmpty());
    }

    // 浏览… copies the chosen document into doc/ under a free name and puts that name in
    // the box; the original in doc/ is left as it was.
    void browseCopiesDocumentUnderFreeName() {
        Session s("frm设计题", "2");
        Editor& e = s.e;
        QVERIFY(QDir().mkpath(docFolder()));
        // Takes the name already, so that the copy must look for a free one: 题图.docx becomes
        // 题图(2).docx.
        QVERIFY(test::WriteFileBytes(docFolder() + "题图.docx", "old"));
        QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath("题图.docx");
        QVERIFY(test::WriteFileBytes(source, "new"));
        QString picked = source;
        // Replaces the file dialog. The hook reads picked through a reference, so changing the
        // variable changes the choice.
        DocumentInput::setHooks([&](QWidget*) { return picked; }, nullptr);
        auto* box = e.child<QLineEdit>("txtFields_4");
        e.click("cmdBrowse_4");
        // The hooks are shared by all windows and refer to variables of this test, so they must be
        // removed before it ends.
        DocumentInput::setHooks(nullptr, nullptr);
        QCOMPARE(box->text(), QString("题图(2).docx"));
        QCOMPARE(e.rs()->value(e.rs()->fieldIndex("题目文档名")).toString(), box->text());
        QCOMPARE(test::ReadFileBytes(docFolder() + "题图(2).docx"), QByteArray("new"));
        QCOMPARE(test::ReadFileBytes(docFolder() + "题图.docx"), QByteArray("old"));
        // No tooltip means that the file was found in doc/, so the copy was made before the name
        // was put in the box.
        QCOMPARE(box->toolTip(), QString());
        // The name is a pending change like any typed text, and the move writes it.
        e.click("cmdNext");
        QCOMPARE(e.stored(0), e.rs()->value(0, e.rs()->fieldIndex("题目")).toString());
        QCOMPARE(CurrentDb().LookupField("题目文档名", "设计题", "\"ID\" = ?",
                                         {e.rs()->value(0, e.rs()->fieldIndex("ID"))}),
                 QString("题图(2).docx"));
        // Nothing picked: nothing changes. A level-3 user cannot browse.
        picked.clear();
        DocumentInput::setHooks([&](QWidget*) { return picked; }, nullptr);
        const QString before = e.child<QLineEdit>("txtFields_3")->text();
        e.click("cmdBrowse_3");
        DocumentInput::setHooks(nullptr, nullptr);
        QCOMPARE(e.child<QLineEdit>("txtFields_3")->text(), before);
        // Set before the second editor is opened, whose button must then be disabled from the
        // start.
        CurrentUserLevel = "3";
        Editor reader("frm计算题");
        QVERIFY(!reader.child<QWidget>("cmdBrowse_2")->isEnabled());
        QVERIFY(s.messages().boxes.isEmpty());
    }

    // A name that is no file in doc/ is marked; 打开 opens only a file in doc/.
    void documentNameMarkedAndOpenedOnlyInDocFolder() {
        Session s("frm计算题", "2");
        Editor& e = s.e;
        QVERIFY(QDir().mkpath(docFolder()));
        QVERIFY(test::WriteFileBytes(docFolder() + "公式.docx", "x"));
        QVERIFY(test::WriteFileBytes(s.env.folder() + "外面.docx", "x"));
        QStringList opened;
        // Stands in for the system's opener: it notes the path and reports success, so no program
        // is started.
        DocumentInput::setHooks(nullptr, [&](const QString& path) {
            opened << path;
            return true;
        });
        auto* box = e.child<QLineEdit>("txtFields_2");
        const QColor normal = e.window->palette().color(QPalette::Text);
        // The second name leads out of doc/ and is treated just like a file that is not there.
        for (const QString& missing : {QString("没有.docx"), QString("../外面.docx")}) {
            box->setText(missing);
            QCOMPARE(box->toolTip(), QString("doc 文件夹中没有该文件"));
            QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::red));
            e.click("cmdOpen_2");
            QVERIFY(s.messages().prompts().last().contains(missing));
        }
        box->setText("公式.docx");
        QCOMPARE(box->toolTip(), QString());
        // The red must go again, back to the colour read from the window before the first bad name
        // was entered.
        QCOMPARE(box->palette().color(QPalette::Text), normal);
        e.click("cmdOpen_2");
        DocumentInput::setHooks(nullptr, nullptr);
        QCOMPARE(opened, QStringList{docFolder() + "公式.docx"});
        // One message for each of the two bad names, and none for the file that was opened.
        QCOMPARE(s.messages().boxes.size(), 2);
    }

    // 知识点 is an input of every question editor and a column of its grid; its box offers
    // the knowledge points of all the question tables, blank ones left out.
    void knowledgePointSavedAndOffered_data() {
        QTest::addColumn<QString>("window");
        for (const QString& type : questionTypes())
            QTest::newRow(qPrintable(type)) << "frm" + type;
    }
    void knowledgePointSavedAndOffered() {
        QFETCH(QString, window);
        Session s(window, "2");
        Editor& e = s.e;
        clsCurrentDb& db = CurrentDb();
        addQuestion(db, kCalculation, {{"题目", "甲"}, {"知识点", "第二章 函数"}});
        addQuestion(db, kChoice, {{"题目", "乙"}, {"知识点", "第一章 集合"}});
        addQuestion(db, kFillIn, {{"题目", "丙"}, {"知识点", "第一章 集合"}});
        // Two spaces count as blank, and the value used by two of the tables is offered once, so
        // four questions give two choices.
        addQuestion(db, kShortAnswer, {{"题目", "丁"}, {"知识点", "  "}});
        e.click("cmdRefresh");
        auto* point = e.child<QComboBox>("comPoint");
        QVERIFY(point);
        QCOMPARE(point->isEditable(), true);
        QStringList offered;
        for (int i = 0; i < point->count(); ++i)
            offered << point->itemText(i);
        QCOMPARE(offered, (QStringList{"第一章 集合", "第二章 函数"}));
        // A field's place in the description is also the number of its label.
        const int input = int(e.d->fields().indexOf("知识点"));
        QCOMPARE(e.child<QLabel>(QString("lblLabels_%1").arg(input))->text(), QString("知识点:"));
        QCOMPARE(e.child<QLabel>(QString("lblLabels_%1").arg(input))->buddy(), point);

        point->setEditText("第三章 数列"); // a new value
        // A value that is not in the list is saved like any other, and the box then follows to the
        // next record.
        e.click("cmdNext");
        const QVariant id = e.rs()->value(0, e.rs()->fieldIndex("ID"));
        QCOMPARE(db.LookupField("知识点", e.d->table, "\"ID\" = ?", {id}), QString("第三章 数列"));
        QCOMPARE(point->currentText(), e.rs()->value(1, e.rs()->fieldIndex("知识点")).toString());
        e.click("cmdFirst");
        QCOMPARE(point->currentText(), QString("第三章 数列"));
        const QAbstractItemModel* grid = e.child<QTableView>("GD")->model();
        const int column = e.rs()->fieldIndex("知识点");
        QCOMPARE(grid->headerData(column, Qt::Horizontal).toString(), QString("知识点"));
        QCOMPARE(grid->index(0, column).data().toString(), QString("第三章 数列"));
        // Refresh offers the value just saved, and keeps the record's own value shown.
        e.click("cmdRefresh");
        // Sorted by character code the new value lands in the middle: 一 is U+4E00, 三 is U+4E09 and
        // 二 is U+4E8C, so the third chapter comes before the second.
        QCOMPARE(point->findText("第三章 数列"), 1);
        QCOMPARE(point->currentText(), QString("第三章 数列"));
        // Filling the list anew must not look like an edit, or a mere refresh would leave
        // something to save.
        QVERIFY(!e.rs()->hasPendingChanges());

        // The cognitive level beside it: the default six offered, a course's own kept.
        auto* level = e.child<QComboBox>("comLevel");
        QVERIFY(level && level->isEditable());
        QCOMPARE(level->itemText(0), QString("识记"));
        QCOMPARE(level->count(), 6);
        level->setEditText("应用");
        e.click("cmdNext");
        QCOMPARE(db.LookupField("认知层次", e.d->table, "\"ID\" = ?", {id}), QString("应用"));
        QVERIFY(s.messages().boxes.isEmpty());
    }

    // lblUse counts the distinct papers, names compared ignoring letter case, that hold the
    // current question; it follows the current record, and a record not stored yet shows
    // nothing.
    void useOfCurrentQuestionShown_data() {
        QTest::addColumn<QString>("type");
        for (const QString& type : {kChoice, kMultiChoice, kTrueFalse})
            QTest::newRow(qPrintable(type)) << type;
    }
    void useOfCurrentQuestionShown() {
        QFETCH(QString, type);
        Session s("frm" + type, "2");
        Editor& e = s.e;
        clsCurrentDb& db = CurrentDb();
        db.ExeSql("DELETE FROM \"试卷\"");
        const qint64 first = e.rs()->value(0, e.rs()->fieldIndex("ID")).toLongLong();
        const qint64 second = e.rs()->value(1, e.rs()->fieldIndex("ID")).toLongLong();
        addPaperRow(db, "期中", type, first, 5);
        addPaperRow(db, "期中", type, first, 5); // twice in one paper
        addPaperRow(db, "Final", type, first, 5);
        // Twice in 期中 counts once, and so do Final and FINAL together: 2 in all. The 补考 row with
        // the same ID is about a 填空题 and doesn't count here.
        addPaperRow(db, "FINAL", type, first, 5);   // the same paper
        addPaperRow(db, "补考", kFillIn, first, 5); // another table's question
        addPaperRow(db, "补考", type, second, 5);
        e.click("cmdRefresh");
        auto* use = e.child<QLabel>("lblUse");
        QCOMPARE(use->text(), QString("已用于 2 份试卷"));
        e.click("cmdNext");
        QCOMPARE(use->text(), QString("已用于 1 份试卷"));
        e.click("cmdNext");
        QCOMPARE(use->text(), QString("已用于 0 份试卷"));
        // Added without a refresh: the number is looked up again when the record becomes current,
        // so the second question goes from 1 to 2.
        addPaperRow(db, "期末", type, second, 5);
        e.click("cmdPrevious");
        QCOMPARE(use->text(), QString("已用于 2 份试卷"));
        e.add();
        QCOMPARE(use->text(), QString());
        e.type("新题");
        e.click("cmdUpdate");
        // Once it is stored the record has an ID, so the empty text gives way to a count of 0.
        QCOMPARE(use->text(), QString("已用于 0 份试卷"));
        QVERIFY(s.messages().boxes.isEmpty());
        Editor courses("frm课程");
        QVERIFY(!courses.child<QLabel>("lblUse"));
    }

    // Update of a question whose text is another's once blanks and punctuation widths are
    // left aside asks, naming the other; No keeps the record unsaved and editable.
    void sameStemAsks_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<int>("answer");
        const QString stem = "下列函数中,是奇函数的是( )";
        for (const int answer : {int(AnswerYes), int(AnswerNo)}) {
            // Goes into the row's tag, so that the two passes of the loop have different names.
            const char* yesNo = answer == AnswerYes ? ", yes" : ", no";
            QTest::addRow("same text%s", yesNo) << stem << stem << true << answer;
            // Blanks are meant widely: space, tab and line break, but also the ideographic space
            // and the zero-width space.
            QTest::addRow("blanks%s", yesNo)
                << stem << "下列函数中, 是\t奇函数\u3000的是\n(\u200b)" << true << answer;
            QTest::addRow("full-width punctuation%s", yesNo)
                << stem << "下列函数中，是奇函数的是（）" << true << answer;
            QTest::addRow("full-width letters and digits%s", yesNo)
                << "已知x=1.5,求y"
                << "已知ｘ＝１．５，求ｙ" << true << answer;
            QTest::addRow("Chinese full stop and quotes%s", yesNo)
                << "计算\"1+1\"."
                << "计算“1+1”。" << true << answer;
        }
        // Rows that must not ask queue No, so a wrongly asked question would also keep the record
        // from being saved.
        QTest::newRow("other text")
            << stem << "下列函数中,是偶函数的是( )" << false << int(AnswerNo);
        QTest::newRow("letter case kept") << "求x"
                                          << "求X" << false << int(AnswerNo);
        // Compatibility normalisation (NFKC) would turn ² into 2 and make these two equal, so the
        // folding of widths has to be narrower than that.
        QTest::newRow("superscript kept") << "求x²"
                                          << "求x2" << false << int(AnswerNo);
    }
    void sameStemAsks() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, asks);
        QFETCH(int, answer);
        Session s("frm简答题", "2");
        Editor& e = s.e;
        // The ID is kept because the prompt must name this very question.
        const qint64 other = addQuestion(CurrentDb(), kShortAnswer, {{"题目", stored}});
        e.click("cmdRefresh");
        const int rows = e.count();
        e.add();
        // Set directly, since the text holds tabs and line breaks that must arrive exactly as they
        // are.
        static_cast<QPlainTextEdit*>(e.textInput())->setPlainText(typed);
        s.messages().queueAnswer(answer);
        e.click("cmdUpdate");
        QCOMPARE(s.messages().prompts(), asks ? QStringList{sameStemPrompt(other)} : QStringList{});
        if (asks)
            QCOMPARE(s.messages().boxes.first().style, int(MsgYesNoAsk));
        // Saved when nothing is asked or the answer is Yes. The count, the buttons and the status
        // below all follow from this.
        const bool saved = !asks || answer == AnswerYes;
        QCOMPARE(e.count(), rows + (saved ? 1 : 0));
        QCOMPARE(e.shown("cmdUpdate"), !saved);
        // The folding serves only the comparison; the question keeps the text as it was typed.
        QCOMPARE(e.typed(), typed);
        if (!saved) {
            QCOMPARE(e.status(), QString("添加记录"));
            // Changed to other text, it saves without asking.
            static_cast<QPlainTextEdit*>(e.textInput())->setPlainText("另一道题");
            e.click("cmdUpdate");
            // Still 1, so the changed text was checked afresh and found to be different.
            QCOMPARE(s.messages().boxes.size(), 1);
            QCOMPARE(e.count(), rows + 1);
        }
    }

    // A stored question is compared with the others only; an Update that writes nothing
    // asks nothing.
    void editedStemComparedWithOthers() {
        Session s("frm简答题", "2");
        Editor& e = s.e;
        clsCurrentDb& db = CurrentDb();
        const qint64 first = addQuestion(db, kShortAnswer, {{"题目", "求 x 的值"}});
        const qint64 second = addQuestion(
            db, kShortAnswer, {{"题目", "求y的值"}, {"课程", "数据结构"}, {"难易度", "容易"}});
        e.click("cmdRefresh");
        e.click("cmdLast");
        QCOMPARE(e.rs()->value(e.rs()->CurrentRow(), 0).toLongLong(), second);
        e.click("cmdEdit");
        e.click("cmdUpdate"); // nothing changed
        auto* box = static_cast<QPlainTextEdit*>(e.textInput());
        e.click("cmdEdit");
        // With blanks left aside this equals the question's own stored text. No box may appear,
        // because a question is not compared with itself.
        box->setPlainText("求y的值 ");
        e.click("cmdUpdate");
        QVERIFY(s.messages().boxes.isEmpty());
        e.click("cmdEdit");
        // Equal to the first question, "求 x 的值", once its blanks are dropped, so this one does
        // ask.
        box->setPlainText("求x的值");
        s.messages().queueAnswer(AnswerNo);
        e.click("cmdUpdate");
        QCOMPARE(s.messages().prompts(), QStringList{sameStemPrompt(first)});
        // After No the table still has the last saved text, with the blank at its end.
        QCOMPARE(db.LookupField("题目", kShortAnswer, "\"ID\" = ?", {second}), QString("求y的值 "));
        QCOMPARE(e.status(), QString("编辑记录"));
    }

    // The 多选题 answer is ticked or typed; either shows in the other, and it is saved as
    // its letters in order. Letters past the filled options are refused.
    void multiChoiceAnswerTickedOrTyped() {
        Session s("frm多选题", "2");
        Editor& e = s.e;
        auto* letters = e.child<QLineEdit>("txtFields_8");
        QVector<QCheckBox*> ticks;
        for (int i = 0; i < 6; ++i) {
            ticks << e.child<QCheckBox>(QString("chkAnswer_%1").arg(i));
            QCOMPARE(ticks.last()->text(), QString(optionLetter(i)));
        }
        QCOMPARE(e.child<QLabel>("lblLabels_8")->text(), QString("答案:"));
        // The first question's answer is shown both ways.
        const QString first = e.rs()->value(0, e.rs()->fieldIndex("答案")).toString();
        QVERIFY(first.size() >= 1);
        QCOMPARE(letters->text(), first);
        // Reads the ticks from A to F, so its result is in order whatever the order of clicking.
        auto ticked = [&] {
            QString on;
            for (int i = 0; i < 6; ++i)
                if (ticks.at(i)->isChecked())
                    on += optionLetter(i);
            return on;
        };
        QCOMPARE(ticked(), first);

        e.add();
        QCOMPARE(ticked(), QString());
        e.type("新的多选题");
        // Fills A, B and C only; their boxes are txtFields_2 to txtFields_4.
        for (int i = 0; i < 3; ++i)
            e.child<QLineEdit>(QString("txtFields_%1").arg(i + 2))
                ->setText(QString("选项%1").arg(i));
        // C is ticked before B, and the box must still read "BC".
        ticks.at(2)->click();
        ticks.at(1)->click();
        QCOMPARE(letters->text(), QString("BC"));
        e.click("cmdUpdate");
        QVERIFY(s.messages().boxes.isEmpty());
        const int last = e.count() - 1;
        auto storedAnswer = [&] {
            return CurrentDb().LookupField("答案", kMultiChoice, "\"ID\" = ?",
                                           {e.rs()->value(last, e.rs()->fieldIndex("ID"))});
        };
        QCOMPARE(storedAnswer(), QString("BC"));

        e.click("cmdEdit");
        // The ticks follow the typing at once, while the text itself is put in order only when it
        // is saved.
        letters->setText("c、a");
        QCOMPARE(ticked(), QString("AC"));
        e.click("cmdUpdate");
        QCOMPARE(storedAnswer(), QString("AC"));
        QCOMPARE(letters->text(), QString("AC"));

        // D is ticked, but only A to C are filled: refused, by Update and by a move alike.
        e.click("cmdEdit");
        // Index 3 is D, so the answer becomes "ACD" while the options end at C.
        ticks.at(3)->click();
        e.click("cmdUpdate");
        QCOMPARE(s.messages().boxes.size(), 1);
        QVERIFY2(s.messages().prompts().first().contains("不是已填写选项(A–C)的字母"),
                 qPrintable(s.messages().prompts().first()));
        QCOMPARE(storedAnswer(), QString("AC"));
        QVERIFY(e.shown("cmdUpdate"));
        auto* grid = e.child<QTableView>("GD");
        // Tries to leave by way of the grid. This is refused with a second box, and the form stays
        // on the record in its editing state.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(s.messages().boxes.size(), 2);
        QCOMPARE(e.status(), QString("编辑记录"));
        QCOMPARE(e.rs()->CurrentRow(), last);
        // Filling option D makes the answer valid, and it is saved without a further box.
        e.child<QLineEdit>("txtFields_5")->setText("选项3");
        e.click("cmdUpdate");
        QCOMPARE(s.messages().boxes.size(), 2);
        QCOMPARE(storedAnswer(), QString("ACD"));

        // A level-3 user sees the answer and cannot tick.
        CurrentUserLevel = "3";
        Editor reader("frm多选题");
        QVERIFY(!reader.child<QCheckBox>("chkAnswer_0")->isEnabled());
        QVERIFY(reader.child<QLineEdit>("txtFields_8")->isReadOnly());
    }

    // The 判断题 answer is one of two buttons; an answer stored in another spelling shows
    // as its button, and a question without an answer checks neither.
    void trueFalseAnswerChosenWithButtons() {
        Session s("frm判断题", "2");
        Editor& e = s.e;
        clsCurrentDb& db = CurrentDb();
        // Has a course and a difficulty, because it is saved with Update later on and no question
        // may appear then.
        const qint64 tick = addQuestion(
            db, kTrueFalse,
            {{"题目", "打勾的"}, {"答案", "√"}, {"课程", "数据结构"}, {"难易度", "容易"}});
        // Has neither course nor difficulty, yet no box appears in this test: the record is saved
        // by moving away, and the question about them is not asked there.
        addQuestion(db, kTrueFalse, {{"题目", "没有答案的"}});
        e.click("cmdRefresh");
        auto* right = e.child<QRadioButton>("optAnswer_0");
        auto* wrong = e.child<QRadioButton>("optAnswer_1");
        QCOMPARE(right->text(), QString("对"));
        QCOMPARE(wrong->text(), QString("错"));
        QCOMPARE(e.child<QLabel>("lblLabels_2")->buddy(), right);
        QVERIFY(right->isChecked() && !wrong->isChecked()); // the first question: 对
        // Checking one button clears the other, and the choice is written by the move like typed
        // text.
        wrong->click();
        e.click("cmdNext");
        QCOMPARE(db.LookupField("答案", kTrueFalse, "\"ID\" = ?", {e.rs()->value(0, 0)}),
                 QString("错"));
        QVERIFY(wrong->isChecked()); // the second question: 错
        e.click("cmdLast");
        // No answer has to look different from 错, so neither button may be checked.
        QVERIFY(!right->isChecked() && !wrong->isChecked());
        e.click("cmdPrevious");
        QVERIFY(right->isChecked());
        // Saved again, "√" is stored as 对.
        e.type("改");
        e.click("cmdUpdate");
        QCOMPARE(db.LookupField("答案", kTrueFalse, "\"ID\" = ?", {tick}), QString("对"));
        e.click("cmdLast");
        right->click();
        e.click("cmdPrevious");
        QCOMPARE(
            db.LookupField("答案", kTrueFalse, "\"ID\" = ?", {e.rs()->value(e.count() - 1, 0)}),
            QString("对"));
        QVERIFY(s.messages().boxes.isEmpty());
        CurrentUserLevel = "3";
        Editor reader("frm判断题");
        QVERIFY(!reader.child<QRadioButton>("optAnswer_1")->isEnabled());
    }

    // Options E and F stand after D, on screen, in the grid and in the Tab order; the older
    // controls keep their names (the ID box is still txtFields_6).
    void choiceOptionsEAndFAfterD() {
        Session s("frm选择题", "2");
        Editor& e = s.e;
        // The ID box keeps number 6, between D at 5 and E at 7, which is why the loops over the
        // options below skip one number.
        QVERIFY(!e.child<QLineEdit>("txtFields_6")->isEnabled());
        QCOMPARE(e.child<QLabel>("lblLabels_6")->text(), QString("ID:"));
        QCOMPARE(e.child<QLabel>("lblLabels_10")->text(), QString("E:"));
        QCOMPARE(e.child<QLabel>("lblLabels_11")->buddy(), e.child<QLineEdit>("txtFields_8"));
        QVERIFY(e.child<QLineEdit>("txtFields_7")->y() > e.child<QLineEdit>("txtFields_5")->y());
        QVERIFY(e.child<QLineEdit>("txtFields_8")->y() < e.child<QLineEdit>("txtFields_6")->y());
        // The Tab key from D: E, F, 解析, then the course box (the ID box takes no focus).
        QStringList tabs;
        // Follows the focus chain and notes only named controls that are enabled and take the Tab
        // key, until there are four.
        for (QWidget* w = e.child<QWidget>("txtFields_5")->nextInFocusChain(); tabs.size() < 4;
             w = w->nextInFocusChain())
            if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
                tabs << w->objectName();
        QCOMPARE(tabs, (QStringList{"txtFields_7", "txtFields_8", "txtFields_9", "comSection"}));
        const QHeaderView* header = e.child<QTableView>("GD")->horizontalHeader();
        // logicalIndex turns a position on screen into a column of the model. E stands at position
        // 6 although its field has a place of its own in the recordset, so the header shows the
        // columns in another order than the model.
        QCOMPARE(header->logicalIndex(6), e.rs()->fieldIndex("E"));
        QCOMPARE(header->logicalIndex(8), e.rs()->fieldIndex("ID"));

        e.add();
        e.type("六个选项");
        // A to D go to txtFields_2 to txtFields_5, and E and F to txtFields_7 and txtFields_8.
        for (int i = 0; i < 6; ++i)
            e.child<QLineEdit>(QString("txtFields_%1").arg(i < 4 ? i + 2 : i + 3))
                ->setText(QString("选项%1").arg(optionLetter(i)));
        static_cast<QPlainTextEdit*>(e.child<QWidget>("txtFields_1"))->setPlainText("F");
        e.click("cmdUpdate");
        QVERIFY(s.messages().boxes.isEmpty());
        const QVariant id = e.rs()->value(e.count() - 1, e.rs()->fieldIndex("ID"));
        QCOMPARE(CurrentDb().LookupField("F", kChoice, "\"ID\" = ?", {id}), QString("选项F"));
        QCOMPARE(CurrentDb().LookupField("答案", kChoice, "\"ID\" = ?", {id}), QString("F"));
    }

    // A 选择题 whose answer names no filled option, or whose options have a gap, is not
    // saved: the box says why, and the change stays to be mended.
    void choiceRefusals_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("said");
        QTest::newRow("E of four") << QStringList{"甲", "乙", "丙", "丁"} << "E"
                                   << "答案 E 超出了已填写的选项(A–D)";
        // C is empty while both D and E are filled; the message names E, the last filled option,
        // not the next one.
        QTest::newRow("gap") << QStringList{"甲", "乙", "", "丁", "戊"} << "A"
                             << "选项 C 是空的,而其后的选项 E 已填写";
    }
    void choiceRefusals() {
        QFETCH(QStringList, options);
        QFETCH(QString, answer);
        QFETCH(QString, said);
        Session s("frm选择题", "2");
        Editor& e = s.e;
        const int rows = e.count();
        e.add();
        e.type("有错的题");
        for (int i = 0; i < options.size(); ++i)
            e.child<QLineEdit>(QString("txtFields_%1").arg(i < 4 ? i + 2 : i + 3))
                ->setText(options.at(i));
        static_cast<QPlainTextEdit*>(e.child<QWidget>("txtFields_1"))->setPlainText(answer);
        e.click("cmdUpdate");
        QCOMPARE(s.messages().boxes.size(), 1);
        QCOMPARE(s.messages().boxes.first().style, int(MsgOkOnly));
        // The table gives only a part of the message, so the rest of its wording can change
        // without breaking this test.
        QVERIFY2(s.messages().prompts().first().contains(said),
                 qPrintable(s.messages().prompts().first()));
        QCOMPARE(e.count(), rows);
        QCOMPARE(e.status(), QString("添加记录"));
        QCOMPARE(e.typed(), QString("有错的题"));
        // Mended, it is saved.
        static_cast<QPlainTextEdit*>(e.child<QWidget>("txtFields_1"))->setPlainText("");
        // The third option, which closes the gap of the second row. In the first row it writes the
        // same text again, and there the emptied answer is what mends the question.
        e.child<QLineEdit>("txtFields_4")->setText("丙");
        e.click("cmdUpdate");
        QCOMPARE(s.messages().boxes.size(), 1);
        QCOMPARE(e.count(), rows + 1);
    }

    void unknownNameOrMissingTableGivesNoWindow() {
        test::TestEnvironment env;
        env.createDatabase(false);
        // An unknown name gives null without a box; the single box counted below comes from the
        // missing table.
        QVERIFY(!createRecordEditor("frm不存在"));
        CurrentDb().executeUnprepared("DROP TABLE \"课程\"");
        QVERIFY(!createRecordEditor("frm课程"));
        QCOMPARE(env.messages().boxes.size(), 1);
        QCOMPARE(env.messages().boxes.first().style, int(MsgOkOnly));
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestRecordEditor)
#include "tst_recordeditor.moc"
