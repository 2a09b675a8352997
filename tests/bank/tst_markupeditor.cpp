// Formulas and pictures in the record editors: the preview strips under the text boxes,
// the 插入公式 palette, 插入图片, the 解析 box and the find box reading formulas.
#include "bank/bankstore.h"
#include "bank/editordescription.h"
#include "bank/editrecordset.h"
#include "bank/picturestore.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "gui/bank/frmrecordeditor.h"
#include "gui/bank/recordeditors.h"
#include "gui/common/filechooser.h"
#include "gui/controls/formulapalette.h"
#include "gui/controls/markuppreview.h"
#include "markup/markuptext.h"
#include "support/testenv.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace juanzi;

namespace {

// A bank with the demo questions, the user's level set and one editor open.
struct Session {
    // Members are destroyed in reverse order, so the window goes first and the bank it reads from
    // is still there while it closes.
    test::TestEnvironment env;
    std::unique_ptr<QWidget> window;

    explicit Session(const QString& name, const char* level = "2") {
        // The level is a global that outlives the session. It is set before the editor is created,
        // so that the editor is built under the level asked for.
        CurrentUserLevel = QString::fromLatin1(level);
        env.createDatabase(true);
        window.reset(createRecordEditor(name));
        window->show();
    }
    // The chooser installed by a test captures that test's locals by reference. Clearing it here
    // keeps a later test from calling into variables that no longer exist.
    ~Session() { setNewFileChooser(nullptr); }
    // Gives null when the window has no such child; insertingNeedsEditingRights relies on that to
    // show that a button is absent.
    template <class T> T* child(const QString& name) const { return window->findChild<T*>(name); }
    // The text box whose label is `label`.
    QWidget* box(const QString& label) const {
        // The label's text must match whole, colon included ("B:", "答案:"), and the box is reached
        // as the label's buddy. An unknown label gives null.
        for (const QLabel* l : window->findChildren<QLabel*>())
            if (l->text() == label)
                return l->buddy();
        return nullptr;
    }
    // Box and strip are paired by object name alone: txtFields_X belongs to picPreview_X. A change
    // to either prefix must be made here and in previewFollowsEveryTextBox too.
    MarkupPreview* previewOf(const QWidget* box) const {
        return child<MarkupPreview>(
            QString(box->objectName()).replace("txtFields_", "picPreview_"));
    }
    // A disabled button ignores click(), so a test that uses this needs a level at which the
    // button is enabled.
    void click(const char* button) const { child<QAbstractButton>(button)->click(); }
    int shownRows() const { return child<QTableView>("GD")->model()->rowCount(); }
};

// Whatever is not a QLineEdit is taken to be a QPlainTextEdit without a check, here and in the two
// helpers below, so they must be given nothing but these two kinds.
QString textOf(const QWidget* w) {
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->text();
    return static_cast<const QPlainTextEdit*>(w)->toPlainText();
}

// Both setters emit the box's change signal, so the strip reacts without key events. The cursor
// differs afterwards: setText leaves it at the end, setPlainText at the start.
void setTextOf(QWidget* w, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(w)->setPlainText(text);
}

// Counted in QString characters from the start of the text, so it can be compared with the text's
// size().
int cursorOf(const QWidget* w) {
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->cursorPosition();
    return static_cast<const QPlainTextEdit*>(w)->textCursor().position();
}

// The action of the palette with that caption, in its menu or a sub-menu.
QAction* paletteAction(const Session& s, const QString& caption) {
    // findChildren searches the whole tree below the menu, so an entry in a sub-menu is found
    // without opening it. The first match wins, so captions used in tests should be unique.
    for (QAction* action : s.child<QToolButton>("cmdFormula")->menu()->findChildren<QAction*>())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// The folder is joined to the name as it stands and so must end in a separator. The name without
// ".png" is what the bank later calls the picture.
QString pngFile(const QString& folder, const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = folder + name + ".png";
    image.save(path, "PNG");
    return path;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// class has no fields, so what a test needs it builds itself.
class tst_MarkupEditor : public QObject {
    Q_OBJECT
private slots:
    // Every text box of every question editor has its strip: hidden for plain text, drawn
    // for a formula, laid out again at each change, an error told with its place.
    void previewFollowsEveryTextBox_data() {
        // The rows hold window names and also serve analysisSavedAndReadBack, so a question type
        // added to the descriptions is covered by both tests.
        QTest::addColumn<QString>("window");
        for (const EditorDescription& d : editorDescriptions())
            if (isQuestionType(d.table))
                QTest::newRow(qPrintable(d.caption)) << d.windowName;
    }
    void previewFollowsEveryTextBox() {
        QFETCH(QString, window);
        Session s(window);
        const QList<MarkupPreview*> previews = s.window->findChildren<MarkupPreview*>();
        QVERIFY(!previews.isEmpty());
        // The expected number comes from the description: a single-line or multi-line input adds
        // one, another kind adds nothing. Comparing totals finds a box without a strip, and the
        // loop below finds a strip without a box.
        int boxes = 0;
        for (const EditorInput& input : findEditorDescription(window)->inputs)
            boxes += input.kind == EditorInput::Line || input.kind == EditorInput::MultiLine;
        QCOMPARE(previews.size(), boxes);
        for (MarkupPreview* preview : previews) {
            QWidget* box = s.child<QWidget>(
                QString(preview->objectName()).replace("picPreview_", "txtFields_"));
            QVERIFY2(box, qPrintable(preview->objectName()));
            setTextOf(box, "12");
            // isHidden() asks whether the strip itself was hidden, so the answer doesn't depend on
            // the state of the windows around it.
            QVERIFY(preview->isHidden());
            setTextOf(box, "设 $\\frac{1}{2}x^2$");
            QVERIFY(!preview->isHidden());
            QCOMPARE(preview->showing(), MarkupPreview::Showing::Markup);
            // A stacked fraction needs more than one line of text, so a strip that stayed at the
            // height of the font would cut it off.
            QVERIFY(preview->height() > preview->fontMetrics().height());
            // Right under its box, and the box keeps at least its lines.
            s.window->layout()->activate();
            // Both places are mapped to the window because box and strip need not share a parent.
            // The layout is activated first, since showing the strip only schedules a new layout
            // and the old geometry would be compared.
            QVERIFY(preview->mapTo(s.window.get(), QPoint()).y() >=
                    box->mapTo(s.window.get(), QPoint()).y() + box->height());
            // The room for the strip must not be taken from the box by squeezing it below its
            // minimum.
            QVERIFY(box->height() >= box->minimumHeight());
            // One change of text must cost exactly one layout: no increase would mean a stale
            // strip, two would mean the work is done twice.
            const int layouts = preview->layoutCount();
            setTextOf(box, "设 $\\sqrt{\\dfrac{1}{2}}$");
            QCOMPARE(preview->layoutCount(), layouts + 1);
            setTextOf(box, "设 $\\frac{1}{2");
            QCOMPARE(preview->showing(), MarkupPreview::Showing::Error);
            QVERIFY(!preview->isHidden());
            // The expected message is built from the parser's own error for the same text, so the
            // wording can change without touching this test.
            QCOMPARE(preview->errorText(),
                     describedMarkupError(*parseMarkup("设 $\\frac{1}{2").error()));
            // Emptying the box must also clear an error, not just a drawn formula.
            setTextOf(box, QString());
            QVERIFY(preview->isHidden());
        }
    }

    // A picture after a line of text: the strip is as tall as both, at whatever width the
    // layout gives it.
    void pictureHeldWhole() {
        QWidget holder;
        // The holder has no layout, so the strip's width changes only through the resize calls
        // below, while its height is left for the strip to correct.
        auto* preview = new MarkupPreview(&holder);
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        preview->setPictureLookup([&](const QString&) { return picture; });
        // Ten pixels is too low for the text on purpose; a strip that kept the height it was given
        // would fail below.
        preview->resize(300, 10);
        preview->setMarkup("已知函数 $f(x)=\\dfrac{1}{x-1}+\\sqrt{x}$，则定义域为[图:抛物线]");
        holder.show();
        // The width grows and then shrinks below where it began, passing the current height on
        // each time. The text wraps differently at 200 than at 600, so a height worked out once
        // would not do for all three.
        for (const int width : {300, 600, 200}) {
            preview->resize(width, preview->height());
            // Lets the resize and whatever it posts take effect before the strip is grabbed.
            QApplication::processEvents();
            const QImage shown = preview->grab().toImage();
            // Counts pixel rows that hold at least one dark cyan pixel; the break makes a row
            // count once however wide the picture is drawn. A picture cut off at the bottom gives
            // fewer rows.
            int rows = 0; // of the picture's colour
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixelColor(x, y) == QColor(Qt::darkCyan)) {
                        ++rows;
                        break;
                    }
            // The picture has to show at least four font heights, less two rows for blended edges:
            // with a font 16 pixels high, 62 rows.
            QVERIFY2(rows >= preview->fontMetrics().height() * 4 - 2,
                     qPrintable(QString::number(rows)));
            // The strip also holds the line of text, so it must be taller than the picture by
            // itself.
            QVERIFY(preview->height() > rows);
        }
    }

    void errorToldWithItsPlace_data() {
        QTest::addColumn<QString>("text");
        // The expected start stops before the column number, so the rows pin down the line and
        // leave the column open.
        QTest::addColumn<QString>("told");
        // The brace is still open when the dollar comes, on the second line of the text; this
        // shows that line breaks are counted.
        QTest::newRow("open brace") << "第一行\n$x^{2$"
                                    << "第 2 行第 ";
        QTest::newRow("open formula") << "价格 $x"
                                      << "第 1 行第 ";
    }
    void errorToldWithItsPlace() {
        QFETCH(QString, text);
        QFETCH(QString, told);
        MarkupPreview preview;
        // This strip has no parent and is never shown, so the error must be known as soon as
        // setMarkup returns, without waiting for a paint.
        preview.setMarkup(text);
        QCOMPARE(preview.showing(), MarkupPreview::Showing::Error);
        QVERIFY2(preview.errorText().startsWith(told), qPrintable(preview.errorText()));
        // The message has two parts: the place at its start, checked above, and the parser's
        // reason at its end, which is fetched here by parsing the same text.
        const MarkupDocument parsed = parseMarkup(text);
        const MarkupError* error = parsed.error();
        QVERIFY(error && !error->reason.isEmpty());
        QVERIFY(preview.errorText().endsWith(error->reason));
    }

    // The palette's LaTeX goes in with $ around it outside a formula, bare inside one, the
    // cursor in its first empty braces (or at its mark).
    void formulaInsertionPlacesCursor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("inserted");
        // The cursor is counted from the start of the inserted LaTeX, not from the start of the
        // box.
        QTest::addColumn<int>("cursor");
        // In "$\frac{}{}$" the dollar and "\frac{" take seven characters, so 7 lies between the
        // first pair of braces.
        QTest::newRow("outside") << "已知 " << 3 << "\\frac{}{}"
                                 << "$\\frac{}{}$" << 7;
        // Position 3 lies before the closing dollar, still inside the formula, so no dollars are
        // added and the cursor is one lower than with them: "\sqrt{" is six characters.
        QTest::newRow("inside") << "$x+$" << 3 << "\\sqrt{}"
                                << "\\sqrt{}" << 6;
        // Two dollars stand before position 6, so the formula is closed again and a new one has to
        // be opened.
        QTest::newRow("after formula") << "$x$ 与 " << 6 << "^{}"
                                       << "$^{}$" << 3;
        // An escaped dollar opens nothing, so position 4 is outside. Without braces the cursor
        // goes behind the LaTeX but before the closing dollar: 1 + 4 = 5.
        QTest::newRow("escaped dollar") << "\\$5 " << 4 << "\\le "
                                        << "$\\le $" << 5;
        QTest::newRow("no braces") << "" << 0 << "\\alpha "
                                   << "$\\alpha $" << 8;
        // The mark goes before the empty-braces rule. It is taken out of the text, which leaves
        // two spaces, and the cursor takes its place: one dollar, fifteen characters of
        // "\begin{pmatrix}" and a space make 17.
        QTest::newRow("matrix mark")
            << "" << 0 << QString("\\begin{pmatrix} %1 & \\end{pmatrix}").arg(kCaret)
            << "$\\begin{pmatrix}  & \\end{pmatrix}$" << 17;
    }
    void formulaInsertionPlacesCursor() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, latex);
        QFETCH(QString, inserted);
        QFETCH(int, cursor);
        // A function of text, position and LaTeX alone, so the rules can be tested without a
        // window; the palette test below covers the way into a real box.
        const FormulaInsertion insertion = formulaInsertion(text, position, latex);
        QCOMPARE(insertion.text, inserted);
        QCOMPARE(insertion.cursor, cursor);
    }

    // Chosen from the menu, a structure goes into the box that had the focus last, which
    // keeps the focus with the cursor inside; every entry inserts a formula that parses
    // once its places are filled.
    void paletteInsertsIntoFocusedBox() {
        Session s("frm选择题");
        QWidget* option = s.box("B:");
        auto* line = qobject_cast<QLineEdit*>(option);
        QVERIFY(line);
        line->setFocus();
        // Focus may arrive only after events have been handled. The palette inserts where the
        // focus was last, so triggering an entry too early could miss this box.
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == line; }));
        line->setText("已知 ");
        paletteAction(s, "分数 a/b")->trigger();
        QCOMPARE(line->text(), QString("已知 $\\frac{}{}$"));
        // The three characters of "已知 " plus the offset 7 from the "outside" row above.
        QCOMPARE(line->cursorPosition(), 10);
        // The key lands at the cursor, in the numerator. That leaves the cursor inside the
        // formula, so the next entry must go in without dollars.
        QTest::keyClicks(line, "1");
        paletteAction(s, "≤")->trigger();
        QCOMPARE(line->text(), QString("已知 $\\frac{1\\le }{}$"));
        QCOMPARE(s.previewOf(line)->showing(), MarkupPreview::Showing::Markup);

        for (QAction* action :
             s.child<QToolButton>("cmdFormula")->menu()->findChildren<QAction*>()) {
            // An action that opens a sub-menu carries no LaTeX, and that is how it is told from an
            // entry.
            if (action->data().toString().isEmpty())
                continue; // a sub-menu
            const QString latex = action->data().toString();
            // Wrapped as in an empty box, with 1 put into each empty pair of braces: "\frac{}{}"
            // becomes "$\frac{1}{1}$". This way a misspelt entry added to the palette fails here
            // by its caption.
            const QString filled =
                formulaInsertion({}, 0, latex).text.replace("{}", "{1}").remove(kCaret);
            QVERIFY2(!parseMarkup(filled).error(), qPrintable(action->text() + " " + filled));
        }
    }

    // 插入图片… stores the chosen file in the bank and inserts its name at the cursor; the
    // preview draws it. A file over 10 MB is refused with the store's message.
    void pictureStoredAndInserted() {
        Session s("frm计算题");
        QWidget* answer = s.box("答案:");
        answer->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == answer; }));
        setTextOf(answer, "如图:");
        auto* box = static_cast<QPlainTextEdit*>(answer);
        // setPlainText left the cursor at the start; without this move the picture would go in
        // before "如图:".
        box->moveCursor(QTextCursor::End);
        const QString path = pngFile(s.env.folder(), "电路图", {120, 60});
        // Stands in for the file dialog, which would otherwise wait for a user.
        setNewFileChooser([&](QWidget*) { return path; });
        s.click("cmdPicture");
        QCOMPARE(textOf(answer), QString("如图:[图:电路图]"));
        // The cursor must end up behind the closing bracket, so that typing goes on after the
        // picture.
        QCOMPARE(cursorOf(answer), int(textOf(answer).size()));
        // Read from the bank itself, because the reference in the text would look the same if
        // nothing had been stored.
        const std::optional<Picture> stored = readPicture(CurrentDb(), "电路图");
        QVERIFY(stored);
        QCOMPARE(stored->width, 120);
        QCOMPARE(s.previewOf(answer)->showing(), MarkupPreview::Showing::Markup);
        QVERIFY(s.env.messages().boxes.isEmpty());

        QFile big(s.env.folder() + "big.png");
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte above the limit, and not a picture at all: the message about 10 MB shows that
        // the size is judged before the content.
        QVERIFY(big.write(QByteArray(int(kMaxPictureBytes) + 1, 'x')) == kMaxPictureBytes + 1);
        // Closed first, so that the bytes are on disk before the button's handler reads the file.
        big.close();
        setNewFileChooser([&](QWidget*) { return big.fileName(); });
        s.click("cmdPicture");
        // A refusal leaves the text as it was: no reference to a picture that the bank does not
        // hold.
        QCOMPARE(textOf(answer), QString("如图:[图:电路图]"));
        QCOMPARE(s.env.messages().boxes.size(), 1);
        QVERIFY2(s.env.messages().boxes.first().prompt.contains("10 MB"),
                 qPrintable(s.env.messages().boxes.first().prompt));
        QCOMPARE(listPictures(CurrentDb()).size(), 1);
    }

    // A picture pasted into a multi-line box is stored and named there like a chosen file.
    void pastedPictureStoredAndInserted() {
        Session s("frm简答题");
        auto* answer = qobject_cast<QPlainTextEdit*>(s.box("答案:"));
        QVERIFY(answer);
        answer->setPlainText("见图");
        answer->moveCursor(QTextCursor::End);
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The clipboard holds an image and no text, which a plain QPlainTextEdit would not accept;
        // the paste must go through the editor's own handling.
        QGuiApplication::clipboard()->setImage(image);
        answer->paste();
        // A pasted image has no file name, so a fixed one is used.
        QCOMPARE(answer->toPlainText(), QString("见图[图:粘贴的图片]"));
        const std::optional<Picture> stored = readPicture(CurrentDb(), "粘贴的图片");
        QVERIFY(stored);
        // Decoded from the stored bytes, to show that the picture kept its size.
        QCOMPARE(QImage::fromData(stored->content).size(), QSize(80, 40));
        QVERIFY(s.env.messages().boxes.isEmpty());
    }

    // A reader of level 3 gets neither button.
    void insertingNeedsEditingRights() {
        Session s("frm填空题", "3");
        // With level 3 the buttons are there but disabled. The course editor below has no such
        // button and no strip even at level 1, as it isn't a question editor.
        QVERIFY(!s.child<QToolButton>("cmdFormula")->isEnabled());
        QVERIFY(!s.child<QToolButton>("cmdPicture")->isEnabled());
        Session courses("frm课程", "1");
        QVERIFY(!courses.child<QToolButton>("cmdFormula"));
        QVERIFY(courses.window->findChildren<MarkupPreview*>().isEmpty());
    }

    // 解析 is typed like any box, saved when the row is left and shown again.
    void analysisSavedAndReadBack_data() { previewFollowsEveryTextBox_data(); }
    void analysisSavedAndReadBack() {
        QFETCH(QString, window);
        Session s(window);
        auto* analysis = qobject_cast<QPlainTextEdit*>(s.box("解析:"));
        QVERIFY(analysis);
        analysis->setFocus();
        // The whole text travels in one key event, as these characters have no keys of their own.
        // It reaches the box as typed input rather than through a setter.
        QTest::sendKeyEvent(QTest::Click, analysis->viewport(), Qt::Key_unknown,
                            QString("由 $a^2+b^2=c^2$ 得"), Qt::NoModifier);
        const QString table = findEditorDescription(window)->table;
        EditRecordset* rs = static_cast<frmRecordEditor*>(s.window.get())->recordset();
        // Taken before moving on, because afterwards the recordset stands on another row.
        const QVariant id = rs->value(rs->fieldIndex("ID"));
        s.click("cmdNext");
        // Looked up in the table by id, past the editor, so text that merely stayed in the box
        // can't pass for a saved one.
        QCOMPARE(CurrentDb().LookupField("解析", table, "\"ID\" = ?", {id}),
                 QString("由 $a^2+b^2=c^2$ 得"));
        // The next row must show its own text; otherwise the comparison after cmdFirst would prove
        // nothing. This needs at least two demo questions of each type.
        QVERIFY(analysis->toPlainText() != "由 $a^2+b^2=c^2$ 得");
        s.click("cmdFirst");
        QCOMPARE(analysis->toPlainText(), QString("由 $a^2+b^2=c^2$ 得"));
        QCOMPARE(s.previewOf(analysis)->showing(), MarkupPreview::Showing::Markup);
    }

    // The find box reads a text as its reader does: a formula by its LaTeX, with or without
    // the backslash; a picture's name only after 图:.
    void findReadsFormulasNotPictureNames_data() {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("backslash") << "\\frac{1}" << QStringList{"分式"};
        QTest::newRow("no backslash") << "frac" << QStringList{"分式"};
        // The dollars around a formula are not part of what is searched, so just the question with
        // an escaped dollar is found, not the one with the fraction.
        QTest::newRow("dollar not read") << "$" << QStringList{"美元"};
        // The word stands in two questions, once as a picture's name and once as text; only the
        // text counts unless the search starts with 图:.
        QTest::newRow("picture name ignored") << "抛物线" << QStringList{"文字"};
        QTest::newRow("picture asked") << "图:抛物线" << QStringList{"看图"};
        // A Chinese keyboard types the full-width colon, so both colons must find the same.
        QTest::newRow("full-width colon") << "图：抛物线" << QStringList{"看图"};
    }
    void findReadsFormulasNotPictureNames() {
        QFETCH(QString, find);
        QFETCH(QStringList, found);
        Session s("frm填空题");
        // Each question carries a 知识点 of its own, which serves as its name in the results.
        const QList<QPair<QString, QString>> questions{
            {"分式", "化简 $\\frac{1}{x}$"},
            {"美元", "价格 \\$5"},
            {"看图", "如[图:抛物线]所示"},
            {"文字", "抛物线的顶点"},
        };
        for (const auto& [point, text] : questions)
            addQuestion(CurrentDb(), kFillIn, {{"题目", text}, {"知识点", point}});
        // The questions were added straight to the bank, so the editor must read it again before
        // they can be found.
        s.click("cmdRefresh");
        s.child<QLineEdit>("txtFind")->setText(find);
        QStringList shown;
        QAbstractItemModel* model = s.child<QTableView>("GD")->model();
        // The grid's columns follow the order of the description's fields, so the column is looked
        // up rather than fixed.
        const int pointColumn = findEditorDescription("frm填空题")->fields().indexOf("知识点");
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, pointColumn).data().toString();
        // The demo fill-in questions are in the bank too and the list must match exactly, so a
        // demo question containing one of the search texts would break a row.
        QCOMPARE(shown, found);
        QVERIFY(s.child<QLineEdit>("txtFind")->placeholderText().contains("图:"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included at the end.
QTEST_MAIN(tst_MarkupEditor)
#include "tst_markupeditor.moc"
