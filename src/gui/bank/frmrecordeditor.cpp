/*
 * Runs a record-editing window laid out by an EditorDescription: one input per column, a preview
 * under the text inputs of question tables, a find box, a grid and two button bars. Everything
 * turns on the current row of one EditRecordset: when it changes, the inputs, status label, grid
 * selection and use label are set from it. Typing goes the other way through inputEdited into the
 * record set, and grid clicks and the navigation buttons ask it to move. The flags filling_ and
 * syncingGrid_ stop the two directions from answering each other. createRecordEditor builds a
 * window and calls Load, which must succeed before the window is used.
 */
#include "frmrecordeditor.h"

#include "analysis/measured.h"
#include "bank/bankstore.h"
#include "bank/editrecordset.h"
#include "bank/knowledgetree.h"
#include "bank/picturestore.h"
#include "bank/questioncheck.h"
#include "compose/questionuse.h"
#include "core/answerforms.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "dlgpictures.h"
#include "documentinput.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"
#include "gui/controls/formulapalette.h"
#include "gui/controls/markuppreview.h"
#include "markup/markuptext.h"
#include "recordeditors.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace juanzi {

// An editable combo box that can be made read-only: no typing, no drop-down, no wheel.
class BoundComboBox : public QComboBox {
public:
    // setEditable comes first because it creates the line edit that setReadOnly works on. NoInsert
    // keeps typed text out of the drop-down list, so a value typed for one record is not offered
    // as a choice for the next.
    explicit BoundComboBox(QWidget* parent) : QComboBox(parent) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }
    void setReadOnly(bool readOnly) {
        readOnly_ = readOnly;
        lineEdit()->setReadOnly(readOnly);
    }
    void showPopup() override {
        if (!readOnly_)
            QComboBox::showPopup();
    }

protected:
    // An ignored key event goes on to the parent widget, so the window can still react to keys the
    // read-only box does not take.
    void keyPressEvent(QKeyEvent* event) override {
        if (readOnly_)
            event->ignore();
        else
            QComboBox::keyPressEvent(event);
    }
    // Without this a turn of the wheel over a read-only box would pick another list entry and so
    // change the text shown.
    void wheelEvent(QWheelEvent* event) override {
        if (!readOnly_)
            QComboBox::wheelEvent(event);
    }

private:
    bool readOnly_ = false;
};

// A multi-line box asking for `lines` lines of text, at least; it grows with the window.
class MultiLineBox : public QPlainTextEdit {
public:
    // The least height is the text lines plus twice the document margin and twice the frame. With
    // a line spacing of 16, a margin of 4 and a frame of 1, three lines ask for 48 + 8 + 2 = 58
    // pixels. Tab leaves the box instead of typing a tab, so the keyboard can walk through the
    // form.
    MultiLineBox(int lines, QWidget* parent) : QPlainTextEdit(parent) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setTabChangesFocus(true);
        const int margins = int(document()->documentMargin() * 2) + frameWidth() * 2;
        height_ = fontMetrics().lineSpacing() * lines + margins;
        setMinimumHeight(height_);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), height_}; }

    // Where a picture pasted from the clipboard goes; without it only text is pasted.
    void setImagePaste(std::function<void(const QImage&)> paste) { paste_ = std::move(paste); }

protected:
    // Qt asks this before it offers or performs a paste or drop. A plain text box turns pure image
    // data down, so images have to be admitted here for insertFromMimeData to see them.
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return (paste_ && source->hasImage()) || QPlainTextEdit::canInsertFromMimeData(source);
    }
    // When the data holds both an image and text, the image wins as long as a paste handler is
    // set. The handler is not called for a read-only box.
    void insertFromMimeData(const QMimeData* source) override {
        if (paste_ && source->hasImage() && !isReadOnly())
            paste_(qvariant_cast<QImage>(source->imageData()));
        else
            QPlainTextEdit::insertFromMimeData(source);
    }

private:
    // Kept from the constructor so that sizeHint and the minimum height agree.
    int height_ = 0;
    // Empty until setImagePaste is called, and both overrides above test it before use.
    std::function<void(const QImage&)> paste_;
};

namespace {

// One handler is shared by all editor windows. The static lives inside the function, so it is
// constructed on first use and does not depend on the order in which other statics are
// initialised.
std::function<void()>& beepHandler() {
    static std::function<void()> handler;
    return handler;
}

void Beep() {
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

// A database NULL and an empty text both come out as an empty string, so the inputs and the checks
// for empty fields treat them alike.
QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// Lets through the rows holding the find text as a reader sees it: a formula by its LaTeX
// source (so "\\frac" and "frac" both find it), a picture not at all. A find text starting
// with "图:" looks for picture names in the stored text instead.
class MarkupFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The needle is normalised first, so typing "图：a" and "图:a" both switch to the picture search.
    // invalidateFilter then runs filterAcceptsRow again for the rows; nothing else here refilters
    // them, since the window turns dynamic filtering off.
    void setFindText(const QString& text) {
        needle_ = pictureSearch(text);
        pictures_ = needle_.startsWith(QStringLiteral("图:"));
        invalidateFilter();
    }

protected:
    // A row passes as soon as one of its columns contains the needle, ignoring case. In picture
    // mode the find text "图:abc" matches a stored "[图：ABC]", because the cell gets the same colon
    // replacement as the needle. An empty needle lets every row through.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (needle_.isEmpty())
            return true;
        const QAbstractItemModel* model = sourceModel();
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QString cell = model->index(row, column, parent).data().toString();
            const QString seen = pictures_ ? pictureSearch(cell) : readerText(cell);
            if (seen.contains(needle_, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    // The text with a full-width colon after 图 taken as a plain one, as the markup does.
    static QString pictureSearch(QString text) {
        return text.replace(QStringLiteral("图："), QStringLiteral("图:"));
    }
    // Parsing every cell on every keystroke costs: each text is parsed once.
    QString readerText(const QString& cell) const {
        // Text with neither a dollar sign nor an opening bracket is searched as it stands, which
        // spares it both the parser and a place in the cache.
        if (!cell.contains(QLatin1Char('$')) && !cell.contains(QLatin1Char('[')))
            return cell;
        auto found = plainTexts_.find(cell);
        if (found == plainTexts_.end())
            found = plainTexts_.insert(cell, plainTextOf(parseMarkup(cell)));
        return *found;
    }

    QString needle_;
    bool pictures_ = false;
    // Keyed by the cell's full text, not by its row, so an edited cell simply looks up another key
    // and no entry goes stale. It is mutable because filterAcceptsRow is const.
    mutable QHash<QString, QString> plainTexts_;
};

// Replaces the sound made at either end of the records for all editor windows. An empty function
// brings back the system beep.
void frmRecordEditor::setBeepHandler(std::function<void()> handler) {
    beepHandler() = std::move(handler);
}

// The order of building matters: the inputs and bars add themselves to the layout made here, and
// ApplyBrowseState and the signal handlers use buttons that buildBars creates. The rows are not
// read here but in Load, so a failed read can be told to the caller.
frmRecordEditor::frmRecordEditor(const EditorDescription& description, QWidget* parent)
    : QWidget(parent, Qt::Window), description_(description) {
    setObjectName(description.windowName);
    setWindowTitle(description.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    canEdit_ = canEditData();
    rs_ = new EditRecordset(CurrentDb(), description.table, description.fields(),
                            QStringLiteral("ID"), this);
    // Question tables get a check that sees the row by column name. The values arrive in the order
    // of description.fields(), go into a hash for checkQuestion, and are copied back afterwards in
    // the same order, so a value it changes in the hash reaches the row. The lambda holds its own
    // copies of the table name and field list and needs nothing from the window.
    if (isQuestionType(description.table))
        rs_->setRowCheck(
            [type = description.table, fields = description.fields()](QVariantList& values) {
                QVariantHash byColumn;
                for (int i = 0; i < fields.size(); ++i)
                    byColumn.insert(fields.at(i), values.at(i));
                const QString refusal = checkQuestion(type, byColumn);
                for (int i = 0; i < fields.size(); ++i)
                    values[i] = byColumn.value(fields.at(i));
                return refusal;
            });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    buildInputs();

    buildInsertBar();

    auto* find = new QHBoxLayout;
    auto* lblFind = new QLabel(QStringLiteral("查找:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    txtFind_ = new QLineEdit(this);
    txtFind_->setObjectName(QStringLiteral("txtFind"));
    txtFind_->setClearButtonEnabled(true);
    txtFind_->setPlaceholderText(
        QStringLiteral("输入文字,只列出含有它的记录;以“图:”开头查找图片名"));
    lblFind->setBuddy(txtFind_);
    find->addWidget(lblFind);
    find->addWidget(txtFind_, 1);
    layout->addLayout(find);

    // Rows are filtered once per change of the find text: a row edited so that it no
    // longer matches stays listed, and the current row never leaves the grid under typing.
    shownRows_ = new MarkupFilter(this);
    shownRows_->setSourceModel(rs_);
    shownRows_->setFilterKeyColumn(-1);
    shownRows_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    shownRows_->setDynamicSortFilter(false);
    GD_ = new QTableView(this);
    GD_->setObjectName(QStringLiteral("GD"));
    GD_->setModel(shownRows_);
    GD_->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are changed through the inputs above; the grid shows them and picks the row.
    GD_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_->horizontalHeader()->setDefaultSectionSize(90);
    GD_->horizontalHeader()->setStretchLastSection(true);
    GD_->setColumnWidth(rs_->fieldIndex(QStringLiteral("ID")), 40);
    // The grid's columns stand in the order of the inputs on screen.
    const QVector<int> shown = description.shownOrder();
    // Each step moves one logical column to its final visual place; logical numbers stay the same,
    // so model columns keep their meaning. For the order 2, 0, 1 the first step puts column 2 in
    // front and the other two steps find their columns already in place. Columns placed earlier
    // are not disturbed, since later ones come from their right.
    for (int row = 0; row < shown.size(); ++row)
        GD_->horizontalHeader()->moveSection(GD_->horizontalHeader()->visualIndex(shown.at(row)),
                                             row);
    const int question = rs_->fieldIndex(QStringLiteral("题目"));
    if (question >= 0)
        GD_->setColumnWidth(question, 200); // the column a teacher reads
    const int rowHeight = fontMetrics().height() + 6;
    GD_->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Even at the smallest size the grid shows three rows.
    GD_->setMinimumHeight(GD_->horizontalHeader()->sizeHint().height() + rowHeight * 3 +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent) + GD_->frameWidth() * 2);
    layout->addWidget(GD_); // the grid and the multi-line boxes share the room gained
    buildBars();
    connect(txtFind_, &QLineEdit::textChanged, this, &frmRecordEditor::filterGrid);

    // The one place where a new current row reaches the screen. Methods that move the record set
    // therefore need not fill the inputs themselves. showUse is told to ask again even for the
    // same ID, because its figures may have changed since.
    connect(rs_, &EditRecordset::currentRowChanged, this, [this] {
        fillInputs();
        showPosition();
        syncGrid();
        showUse(true);
    });
    // Changes in other rows do not touch the form. For the current row showUse(false) queries only
    // when the ID differs from the one shown, so ordinary typing does not cost a database read per
    // keystroke.
    connect(rs_, &EditRecordset::rowValuesChanged, this, [this](int row) {
        if (row != rs_->CurrentRow())
            return;
        fillInputs();
        showUse(false); // a new record just stored
    });
    // Only a choice made by the user may move the record set. Selections set by syncGrid, and
    // those the view makes while rows are being changed, are passed over. The index belongs to the
    // filtered view and has to be mapped back to a record set row.
    connect(GD_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                if (!syncingGrid_ && !rs_->isChangingRows() && index.isValid())
                    gridRowChosen(shownRows_->mapToSource(index).row());
            });

    ApplyBrowseState(true);
    const QSize smallest = description.size.expandedTo(minimumSizeHint());
    setMinimumSize(smallest);
    // Opened with room for about ten rows in the grid, where the screen has it.
    QSize opening = smallest + QSize(0, rowHeight * 7);
    // The opening size is capped at nine tenths of the free screen, for instance 900 of 1000
    // pixels, and then raised to the smallest size again. In the opposite order a small screen
    // could push the window below the size its inputs need.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        opening = opening.boundedTo(screen->availableSize() * 9 / 10).expandedTo(smallest);
    resize(opening);
}

frmRecordEditor::~frmRecordEditor() {
    // Closing moves the focus while the children go, after this window's members are gone.
    disconnect(focusWatch_);
}

// Makes one control per input, in the order shown on screen, and records each in bindings_. Input
// row r takes grid row 2r, and the row below it, 2r + 1, is left for a preview: input row 3 stands
// on grid row 6 with its preview on 7.
void frmRecordEditor::buildInputs() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // Controls are numbered in the inputs' order and made top to bottom, which is the
    // order of the Tab key.
    QVector<int> textBoxOf(description_.inputs.size(), -1);
    int textBoxes = 0;
    // Only inputs with a text box use up a number, so a text line, a combo box and a multi-line
    // box, in that order, get 0, -1 and 1.
    for (int i = 0; i < description_.inputs.size(); ++i)
        if (description_.inputs.at(i).hasTextBox())
            textBoxOf[i] = textBoxes++;
    for (const int i : description_.shownOrder()) {
        const EditorInput& input = description_.inputs.at(i);
        auto* label = new QLabel(input.label, this);
        label->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        QWidget* widget = nullptr; // the bound input
        QWidget* field = nullptr;  // what stands in the grid, when more than the input
        switch (input.kind) {
        case EditorInput::Course:
        case EditorInput::Difficulty:
        case EditorInput::Level: {
            // The three kinds get their lists at different times: difficulties are added right
            // here, levels in fillPoints, and the course list during Load.
            auto* combo = new BoundComboBox(this);
            combo->setObjectName(input.kind == EditorInput::Course ? QStringLiteral("comSection")
                                 : input.kind == EditorInput::Difficulty
                                     ? QStringLiteral("comStep")
                                     : QStringLiteral("comLevel"));
            if (input.kind == EditorInput::Level) {
                comLevel_ = combo;
                combo->setToolTip(QStringLiteral("认知层次:可从列表中选,也可输入课程自定的层次"));
            }
            if (input.kind == EditorInput::Difficulty)
                combo->addItems(difficulties());
            combo->setReadOnly(!canEdit_);
            widget = combo;
            break;
        }
        case EditorInput::Point: {
            comPoint_ = new BoundComboBox(this);
            comPoint_->setObjectName(QStringLiteral("comPoint"));
            comPoint_->setReadOnly(!canEdit_);
            comPoint_->setToolTip(QStringLiteral("知识点或章节:可从列表中选,也可输入新的"));
            lblUse_ = new QLabel(this);
            lblUse_->setObjectName(QStringLiteral("lblUse"));
            // Room for a few digits, so that the box beside it keeps its width.
            lblUse_->setMinimumWidth(
                lblUse_->fontMetrics().horizontalAdvance(QStringLiteral("已用于 9999 份试卷")));
            field = new QWidget(this);
            auto* row = new QHBoxLayout(field);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(comPoint_, 1);
            row->addWidget(lblUse_);
            widget = comPoint_;
            break;
        }
        case EditorInput::MultiLine: {
            auto* box = new MultiLineBox(input.lines, this);
            box->setReadOnly(!canEdit_);
            // The stretch equals the number of lines, so a box described with four lines gains
            // twice the extra height of one with two.
            grid->setRowStretch(input.row * 2, input.lines);
            widget = box;
            break;
        }
        case EditorInput::Document: {
            // The whole control stands in the grid, but only its line edit is bound, so the rest
            // of the window treats it like any other text line.
            auto* document = new DocumentInput(textBoxOf.at(i), this);
            document->setReadOnly(!canEdit_);
            field = document;
            widget = document->lineEdit();
            break;
        }
        case EditorInput::Letters: {
            field = buildLetters();
            widget = letters_;
            break;
        }
        case EditorInput::TrueFalse: {
            field = buildTrueFalse();
            widget = field;
            break;
        }
        case EditorInput::Line:
        case EditorInput::IdBox: {
            auto* box = new QLineEdit(this);
            box->setReadOnly(!canEdit_);
            if (input.kind == EditorInput::IdBox) {
                // The ID is shown but cannot be typed; inputEdited also refuses this kind, so
                // showing an ID does not count as an edit.
                box->setEnabled(false);
                label->setEnabled(!description_.greyIdLabel);
            }
            widget = box;
            break;
        }
        }
        if (textBoxOf.at(i) >= 0)
            widget->setObjectName(QStringLiteral("txtFields_%1").arg(textBoxOf.at(i)));
        // Each input on a row of the grid, the preview of its markup on the row under it.
        if (isQuestionType(description_.table) &&
            (input.kind == EditorInput::Line || input.kind == EditorInput::MultiLine))
            grid->addWidget(previewOf(widget, textBoxOf.at(i)), input.row * 2 + 1, 1);
        // A buddy has to be able to take the focus. For true/false the bound widget is just a
        // container, so the label points to its first radio button.
        label->setBuddy(input.kind == EditorInput::TrueFalse ? trueFalse_->button(0) : widget);
        const Qt::Alignment labelAlign = input.kind == EditorInput::MultiLine
                                             ? Qt::AlignRight | Qt::AlignTop
                                             : Qt::AlignRight | Qt::AlignVCenter;
        grid->addWidget(label, input.row * 2, 0, labelAlign);
        grid->addWidget(field ? field : widget, input.row * 2, 1);
        // The index i serves both as the input's place in the description and as the column in the
        // record set, which is created from description.fields(). Changing the order of one
        // without the other would write values into the wrong column.
        bindings_.push_back({i, widget, input.kind});
    }
    grid->setColumnStretch(1, 1);
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
    // Connected only after all inputs exist and carry their first lists, so building the form does
    // not report edits.
    bindInputs();
}

// Registers the box in markupBoxes_, which is what makes it a possible target for the insert
// buttons. Only multi-line boxes also accept pasted pictures.
MarkupPreview* frmRecordEditor::previewOf(QWidget* box, int number) {
    markupBoxes_ << box;
    // dynamic_cast is needed because MultiLineBox has no Q_OBJECT macro; qobject_cast does not
    // work for such a class.
    if (auto* multiLine = dynamic_cast<MultiLineBox*>(box))
        multiLine->setImagePaste(
            [this, multiLine](const QImage& image) { insertPastedPicture(multiLine, image); });
    auto* preview = new MarkupPreview(this);
    preview->setObjectName(QStringLiteral("picPreview_%1").arg(number));
    preview->setPictureLookup([this](const QString& name) { return bankPicture(name); });
    // A new width may wrap the strip onto more lines: the window makes room once the
    // layout pass that resized it is over.
    connect(preview, &MarkupPreview::heightChanged, this, &frmRecordEditor::keepInputsWhole,
            Qt::QueuedConnection);
    // The preview is the context object of the connection, so the handler is dropped together with
    // it. The size is checked right after each change because new markup may need more height.
    if (auto* line = qobject_cast<QLineEdit*>(box))
        connect(line, &QLineEdit::textChanged, preview, [this, preview](const QString& text) {
            preview->setMarkup(text);
            keepInputsWhole();
        });
    else if (auto* text = qobject_cast<QPlainTextEdit*>(box))
        connect(text, &QPlainTextEdit::textChanged, preview, [this, preview, text] {
            preview->setMarkup(text->toPlainText());
            keepInputsWhole();
        });
    return preview;
}

// Sets the least window size to the larger of the described size and what the layout now needs.
// The minimum may fall again when a preview shrinks, but the window itself is only ever enlarged.
// The early return when nothing changed also ends the round of resize, heightChanged and another
// call here.
void frmRecordEditor::keepInputsWhole() {
    if (!layout())
        return; // still being built
    const QSize needed = description_.size.expandedTo(minimumSizeHint());
    if (needed == minimumSize())
        return;
    setMinimumSize(needed);
    if (width() < needed.width() || height() < needed.height())
        resize(size().expandedTo(needed));
}

// Editors of other tables get no insert bar and no focus watch; their inputs have no markup.
void frmRecordEditor::buildInsertBar() {
    if (!isQuestionType(description_.table))
        return;
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    cmdFormula_ = new QToolButton(this);
    cmdFormula_->setObjectName(QStringLiteral("cmdFormula"));
    cmdFormula_->setText(QStringLiteral("插入公式"));
    cmdFormula_->setToolTip(QStringLiteral("在光标处插入公式结构;光标不在公式中时自动加上 $…$"));
    cmdFormula_->setPopupMode(QToolButton::InstantPopup);
    cmdFormula_->setMenu(
        formulaMenu(cmdFormula_, [this](const QString& latex) { insertFormula(latex); }));
    cmdPicture_ = new QToolButton(this);
    cmdPicture_->setObjectName(QStringLiteral("cmdPicture"));
    cmdPicture_->setText(QStringLiteral("插入图片…"));
    cmdPicture_->setToolTip(
        QStringLiteral("选择图片文件存入题库,并在光标处插入 [图:名称];也可在多行框中粘贴图片"));
    for (QToolButton* b : {cmdFormula_, cmdPicture_}) {
        b->setFocusPolicy(Qt::NoFocus); // the text box keeps the focus and its cursor
        b->setEnabled(canEdit_);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
    connect(cmdPicture_, &QToolButton::clicked, this, &frmRecordEditor::cmdPicture_Click);
    // Remembers the last markup box that had the focus. Moving to the find box or a combo box
    // leaves the target alone, so an insert still goes where the user last wrote. The connection
    // is kept in focusWatch_ so that the destructor can cut it.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (markupBoxes_.contains(now))
            insertTarget_ = now;
    });
}

// Returns the last focused markup box, else the box bound to 题目, else the first markup box. It is
// null when the form has none, and callers must test for that.
QWidget* frmRecordEditor::insertTarget() const {
    if (insertTarget_ && markupBoxes_.contains(insertTarget_))
        return insertTarget_;
    // Before any box had the focus: the question's text.
    const int question = description_.fields().indexOf(QStringLiteral("题目"));
    for (const Binding& b : bindings_)
        if (b.field == question && markupBoxes_.contains(b.widget))
            return b.widget;
    return markupBoxes_.isEmpty() ? nullptr : markupBoxes_.first();
}

// Replaces any selection and puts the cursor at an offset counted from the start of the inserted
// text. With the selection starting at 5, inserting "\frac{}{}" with cursor 6 leaves the cursor at
// 11, inside the first pair of braces. The start has to be read before inserting, because that
// removes the selection and moves the cursor.
void frmRecordEditor::insertAtCursor(QWidget* box, const QString& text, int cursor) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        line->insert(text);
        line->setCursorPosition(start + cursor);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        QTextCursor at = plain->textCursor();
        const int start = at.selectionStart();
        at.insertText(text);
        at.setPosition(start + cursor);
        plain->setTextCursor(at);
    }
    box->setFocus(Qt::OtherFocusReason);
}

// Hands the box's text and the insertion point to formulaInsertion, which returns the text to put
// in and the cursor offset within it. With a selection its start counts, matching the place where
// insertAtCursor will write.
void frmRecordEditor::insertFormula(const QString& latex) {
    QWidget* box = insertTarget();
    if (!box || !canEdit_)
        return;
    QString text;
    int position = 0;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        text = line->text();
        position = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        text = plain->toPlainText();
        position = plain->textCursor().selectionStart();
    }
    const FormulaInsertion insertion = formulaInsertion(text, position, latex);
    insertAtCursor(box, insertion.text, insertion.cursor);
}

// A missing name means no picture was stored, and the text is then left alone. Otherwise the
// cursor lands behind the closing bracket: "[图:a]" has five characters, so the offset is 5.
void frmRecordEditor::insertPicture(QWidget* box, const std::optional<QString>& name) {
    if (!name)
        return;
    // Must come before the insertion, because inserting updates the preview at once and that looks
    // the name up. An empty image remembered from an earlier failed lookup would otherwise be
    // shown again.
    pictures_.remove(name->toCaseFolded()); // read again: it may be new
    const QString markup = QStringLiteral("[图:%1]").arg(*name);
    insertAtCursor(box, markup, int(markup.size()));
}

void frmRecordEditor::cmdPicture_Click() {
    QWidget* box = insertTarget();
    // The rights are asked for again at the click, as canEdit_ dates from when the window was
    // built. The target box is also settled before the file dialog opens and takes the focus.
    if (!box || !canEdit_ || !rightsHeldNow(kEditorLevel))
        return;
    const QString path =
        chooseExistingFile(this, QStringLiteral("插入图片"), QString::fromUtf8(kPictureFilter));
    if (!path.isEmpty())
        insertPicture(box, storePictureFile(path));
}

// A clipboard image has no file behind it, so it is encoded as PNG in memory and stored under a
// name given here. From there it takes the same path as a picture chosen from a file.
void frmRecordEditor::insertPastedPicture(QWidget* box, const QImage& image) {
    if (image.isNull() || !canEdit_ || !rightsHeldNow(kEditorLevel))
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    insertPicture(box, storePicture(png, QStringLiteral("粘贴的图片")));
}

// Looks a picture up for the previews, which ask again as the user types. Misses and failed reads
// are remembered as null images too, so they do not cause a database read each time. Keys are
// case-folded, so [图:A] and [图:a] share one entry.
QImage frmRecordEditor::bankPicture(const QString& name) {
    const QString key = name.toCaseFolded();
    auto found = pictures_.find(key);
    if (found != pictures_.end())
        return *found;
    QImage image;
    try {
        if (const std::optional<Picture> picture = readPicture(CurrentDb(), name))
            image = QImage::fromData(picture->content);
    } catch (const DbError&) {
        // The preview shows the picture's name in a frame; saving tells of the bank's fault.
    }
    pictures_.insert(key, image);
    return image;
}

// Builds the check boxes and the letter text side by side, each following the other. The text line
// is the bound input, so a ticked box reaches the record only by changing that text.
QWidget* frmRecordEditor::buildLetters() {
    auto* field = new QWidget(this);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kMaxOptions; ++i) {
        auto* box = new QCheckBox(QString(optionLetter(i)), field);
        box->setObjectName(QStringLiteral("chkAnswer_%1").arg(i));
        box->setEnabled(canEdit_);
        row->addWidget(box);
        letterBoxes_ << box;
        // Letters are collected in box order, not click order: ticking C, then A, gives "AC".
        connect(box, &QCheckBox::toggled, this, [this] {
            QString letters;
            for (int j = 0; j < letterBoxes_.size(); ++j)
                if (letterBoxes_.at(j)->isChecked())
                    letters += optionLetter(j);
            letters_->setText(letters);
        });
    }
    letters_ = new QLineEdit(field);
    letters_->setReadOnly(!canEdit_);
    letters_->setToolTip(QStringLiteral("勾选正确的选项,或在此输入它们的字母,例如 ABD"));
    letters_->setMaximumWidth(
        letters_->fontMetrics().horizontalAdvance(QStringLiteral("A、B、C、D、E、F")) + 12);
    row->addSpacing(6);
    row->addWidget(letters_, 1);
    row->addStretch(1);
    // The boxes show the letters typed, once they are an answer.
    connect(letters_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString letters = multiChoiceAnswer(text, kMaxOptions);
        for (int j = 0; j < letterBoxes_.size(); ++j) {
            // With signals blocked, setting a box does not run the handler that rewrites the text.
            // Otherwise typing one letter would change the line under the user's cursor.
            const QSignalBlocker quiet(letterBoxes_.at(j));
            letterBoxes_.at(j)->setChecked(letters.contains(optionLetter(j)));
        }
    });
    return field;
}

// The button ids are fixed at 0 for true and 1 for false; showTrueFalse and inputEdited rely on
// these numbers.
QWidget* frmRecordEditor::buildTrueFalse() {
    auto* field = new QWidget(this);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    trueFalse_ = new QButtonGroup(field);
    const QString answers[] = {kTrue, kFalse};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(answers[i], field);
        option->setObjectName(QStringLiteral("optAnswer_%1").arg(i));
        option->setEnabled(canEdit_);
        trueFalse_->addButton(option, i);
        row->addWidget(option);
    }
    row->addStretch(1);
    return field;
}

void frmRecordEditor::buildBars() {
    auto addButton = [](QWidget* bar, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->layout()->addWidget(b);
        return b;
    };
    picButtons_ = new QWidget(this);
    picButtons_->setObjectName(QStringLiteral("picButtons"));
    auto* buttons = new QHBoxLayout(picButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    // Update stands where Add stands and Cancel where Edit stands: only one of each pair shows.
    cmdAdd_ = addButton(picButtons_, "cmdAdd", QStringLiteral("添加(&A)"));
    cmdUpdate_ = addButton(picButtons_, "cmdUpdate", QStringLiteral("更新(&U)"));
    cmdEdit_ = addButton(picButtons_, "cmdEdit", QStringLiteral("编辑(&E)"));
    cmdCancel_ = addButton(picButtons_, "cmdCancel", QStringLiteral("取消(&C)"));
    cmdDelete_ = addButton(picButtons_, "cmdDelete", QStringLiteral("删除(&D)"));
    cmdRefresh_ = addButton(picButtons_, "cmdRefresh", QStringLiteral("刷新(&R)"));
    cmdClose_ = addButton(picButtons_, "cmdClose", QStringLiteral("关闭(&C)"));
    markForLevel({cmdAdd_, cmdEdit_, cmdDelete_, cmdUpdate_}, kEditorLevel);
    layout()->addWidget(picButtons_);

    picStatBox_ = new QWidget(this);
    picStatBox_->setObjectName(QStringLiteral("picStatBox"));
    auto* nav = new QHBoxLayout(picStatBox_);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    auto addNav = [this, nav](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(picStatBox_);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(false);
        nav->addWidget(b);
        return b;
    };
    cmdFirst_ = addNav("cmdFirst", QStyle::SP_MediaSkipBackward);
    cmdPrevious_ = addNav("cmdPrevious", QStyle::SP_MediaSeekBackward);
    lblStatus_ = new QLabel(picStatBox_);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setFrameShape(QFrame::Box);
    lblStatus_->setAutoFillBackground(true);
    // Background and text colour are set together, so the label stays readable when the desktop
    // uses a dark palette. The Window colour shows only because autoFillBackground is on.
    QPalette white = lblStatus_->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    lblStatus_->setPalette(white);
    lblStatus_->setIndent(4);
    nav->addWidget(lblStatus_, 1);
    cmdNext_ = addNav("cmdNext", QStyle::SP_MediaSeekForward);
    cmdLast_ = addNav("cmdLast", QStyle::SP_MediaSkipForward);
    layout()->addWidget(picStatBox_);

    connect(cmdAdd_, &QPushButton::clicked, this, &frmRecordEditor::cmdAdd_Click);
    connect(cmdEdit_, &QPushButton::clicked, this, &frmRecordEditor::cmdEdit_Click);
    connect(cmdUpdate_, &QPushButton::clicked, this, &frmRecordEditor::cmdUpdate_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmRecordEditor::cmdCancel_Click);
    connect(cmdDelete_, &QPushButton::clicked, this, &frmRecordEditor::cmdDelete_Click);
    connect(cmdRefresh_, &QPushButton::clicked, this, &frmRecordEditor::cmdRefresh_Click);
    connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdFirst_, &QToolButton::clicked, this, &frmRecordEditor::cmdFirst_Click);
    connect(cmdPrevious_, &QToolButton::clicked, this, &frmRecordEditor::cmdPrevious_Click);
    connect(cmdNext_, &QToolButton::clicked, this, &frmRecordEditor::cmdNext_Click);
    connect(cmdLast_, &QToolButton::clicked, this, &frmRecordEditor::cmdLast_Click);
}

// Connects each bound input to inputEdited with its own copy of the binding. The choice goes by
// widget class, so the course, difficulty, level and point boxes share one branch, and typing and
// picking from the list both arrive as a change of the edit text.
void frmRecordEditor::bindInputs() {
    for (const Binding& b : bindings_) {
        if (b.kind == EditorInput::TrueFalse)
            connect(trueFalse_, &QButtonGroup::idToggled, this, [this, b](int, bool checked) {
                // Switching from one button to the other toggles both. Only the one going on
                // counts, so a change is reported once and clearing both reports nothing.
                if (checked)
                    inputEdited(b);
            });
        else if (auto* line = qobject_cast<QLineEdit*>(b.widget))
            connect(line, &QLineEdit::textChanged, this, [this, b] { inputEdited(b); });
        else if (auto* text = qobject_cast<QPlainTextEdit*>(b.widget))
            connect(text, &QPlainTextEdit::textChanged, this, [this, b] { inputEdited(b); });
        else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
            connect(combo, &QComboBox::editTextChanged, this, [this, b] { inputEdited(b); });
    }
}

// Copies the current row into the inputs with filling_ set, so that inputEdited does not take this
// for typing. Text that is already there is not set again: a rowValuesChanged that follows typing
// would otherwise move the cursor to the start, and setPlainText would also drop the undo history.
void frmRecordEditor::fillInputs() {
    filling_ = true;
    for (const Binding& b : bindings_) {
        const QString text = textOf(rs_->value(b.field));
        if (b.kind == EditorInput::TrueFalse) {
            showTrueFalse(text);
        } else if (auto* line = qobject_cast<QLineEdit*>(b.widget)) {
            if (line->text() != text) {
                line->setText(text);
                line->setCursorPosition(0); // a long text shows from its start
            }
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(b.widget)) {
            if (box->toPlainText() != text)
                box->setPlainText(text);
        } else if (auto* combo = qobject_cast<QComboBox*>(b.widget)) {
            if (combo->currentText() != text)
                combo->setEditText(text);
        }
    }
    filling_ = false;
}

// Text that is neither true nor false gives id -1 and leaves both buttons off. Checking a button
// here still sends a toggle, so callers set filling_ first, as fillInputs and showNoneFound do.
void frmRecordEditor::showTrueFalse(const QString& text) {
    const QString answer = trueFalseAnswer(text);
    const int id = answer == kTrue ? 0 : answer == kFalse ? 1 : -1;
    if (trueFalse_->checkedId() == id)
        return;
    // No answer: neither button is checked, which an exclusive group does not allow.
    trueFalse_->setExclusive(false);
    for (QAbstractButton* option : trueFalse_->buttons())
        option->setChecked(trueFalse_->id(option) == id);
    trueFalse_->setExclusive(true);
}

void frmRecordEditor::fillPoints() {
    if (!comPoint_ && !comLevel_)
        return;
    // Both lists are read before either box is cleared. If a read throws, the old lists stay and
    // filling_ has not yet been set, so it cannot be left on.
    const QStringList points = comPoint_ ? knowledgePoints(CurrentDb()) : QStringList();
    const QStringList levels = comLevel_ ? everyCognitiveLevel(CurrentDb()) : QStringList();
    filling_ = true;
    if (comPoint_) {
        comPoint_->clear();
        comPoint_->addItems(points);
    }
    if (comLevel_) {
        comLevel_->clear();
        comLevel_->addItems(levels);
    }
    filling_ = false;
    fillInputs(); // clearing the list cleared the box
}

// Returns 0 both when no row is current and when the row is new and not yet stored, so callers can
// test one value for "nothing to look up".
qint64 frmRecordEditor::storedCurrentId() const {
    const int row = rs_->CurrentRow();
    if (row < 0 || rs_->isNew(row))
        return 0;
    return rs_->value(rs_->fieldIndex(QStringLiteral("ID"))).toLongLong();
}

// Shows how many papers use the question and what exams measured of it. With again false it
// returns at once if the ID is the one last shown; a new record changes from 0 to its real ID when
// stored, and that is what lets the query through.
void frmRecordEditor::showUse(bool again) {
    if (!lblUse_)
        return;
    const qint64 id = storedCurrentId();
    if (!again && id == useShownFor_)
        return;
    useShownFor_ = id;
    lblUse_->clear();
    int papers = 0;
    if (id != 0 &&
        showingDbErrors([&] { papers = papersUsingQuestion(CurrentDb(), description_.table, id); }))
        lblUse_->setText(QStringLiteral("已用于 %1 份试卷").arg(papers));
    // What exams measured of the question, beside its use; 反向 asks for a review.
    QString measured;
    if (id != 0 && showingDbErrors([&] {
            measured = measuredText(measuredOf(CurrentDb(), description_.table, id));
        }) &&
        !measured.isEmpty())
        lblUse_->setText(lblUse_->text() + QStringLiteral("；") + measured);
}

// Passes a change by the user on to the record set. Nothing is passed on while the form is being
// filled, without edit rights, or for the ID box.
void frmRecordEditor::inputEdited(const Binding& b) {
    if (filling_ || !canEdit_ || b.kind == EditorInput::IdBox)
        return;
    QString text;
    if (b.kind == EditorInput::TrueFalse)
        text = trueFalse_->checkedId() == 0 ? kTrue : kFalse;
    else if (auto* line = qobject_cast<QLineEdit*>(b.widget))
        text = line->text();
    else if (auto* box = qobject_cast<QPlainTextEdit*>(b.widget))
        text = box->toPlainText();
    else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
        text = combo->currentText();
    if (rs_->CurrentRow() < 0) {
        // Typing with no record to hold it: show the empty record again.
        fillInputs();
        return;
    }
    // The current row is read whenever it becomes current; should its values be gone, the
    // read that setValue makes is told rather than thrown out of this slot.
    showingDbErrors([&] { rs_->setValue(b.field, text); });
}

void frmRecordEditor::showPosition() {
    lblStatus_->setText(QStringLiteral("Record: %1").arg(rs_->AbsolutePosition()));
}

void frmRecordEditor::syncGrid() {
    syncingGrid_ = true;
    // Keeps the grid's current column when the row changes; with no current cell the column is -1
    // and becomes 0.
    const int column = std::max(0, GD_->currentIndex().column());
    const QModelIndex shown = shownRows_->mapFromSource(rs_->index(rs_->CurrentRow(), column));
    if (!shown.isValid()) {
        // No current record, or one the find box hides.
        GD_->selectionModel()->clear();
    } else {
        GD_->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
        GD_->scrollTo(shown);
    }
    syncingGrid_ = false;
}

void frmRecordEditor::filterGrid(const QString& text) {
    // The rows leaving the grid move its current index: that is no choice of a record.
    syncingGrid_ = true;
    shownRows_->setFindText(text);
    syncingGrid_ = false;
    followFilter();
}

// Brings the form into line with the filter. If the filter leaves rows 2 and 7 while row 4 is
// current, the form moves to row 2, the first one listed. An empty table does not count as nothing
// found, since there was nothing to search.
void frmRecordEditor::followFilter() {
    const bool noneFound = shownRows_->rowCount() == 0 && !rs_->isEmpty();
    // While a record is being added or edited the form stays on it.
    const bool browsing = !cmdUpdate_->isVisibleTo(this);
    if (browsing && !noneFound && shownRows_->rowCount() > 0 &&
        !shownRows_->mapFromSource(rs_->index(rs_->CurrentRow(), 0)).isValid())
        gridRowChosen(shownRows_->mapToSource(shownRows_->index(0, 0)).row());
    showNoneFound(browsing && noneFound);
    syncGrid();
}

// Switches the form between showing a record and showing that the search found none. Calls that
// change nothing return early, so followFilter may call it on every keystroke.
void frmRecordEditor::showNoneFound(bool none) {
    if (none == noneFound_)
        return;
    noneFound_ = none;
    QVector<QWidget*> inputs;
    for (const Binding& b : bindings_)
        inputs << b.widget;
    inputs << QVector<QWidget*>(letterBoxes_.cbegin(), letterBoxes_.cend());
    if (trueFalse_)
        for (QAbstractButton* option : trueFalse_->buttons())
            inputs << option;
    for (QWidget* input : inputs)
        if (input)
            input->setEnabled(!none);
    for (QWidget* button : std::initializer_list<QWidget*>{cmdEdit_, cmdDelete_, cmdFirst_,
                                                           cmdPrevious_, cmdNext_, cmdLast_})
        button->setEnabled(!none);
    // The inputs were emptied on the way in while the record set kept its values, so they are
    // filled from the current row again.
    if (!none) {
        fillInputs();
        showPosition();
        return;
    }
    // Nothing found: the form shows no record, so that nothing in it is taken for one.
    filling_ = true;
    // filling_ keeps this clearing out of the record set; without it the current record would be
    // overwritten with empty values.
    for (const Binding& b : bindings_) {
        if (b.kind == EditorInput::TrueFalse)
            showTrueFalse(QString());
        else if (auto* line = qobject_cast<QLineEdit*>(b.widget))
            line->clear();
        else if (auto* box = qobject_cast<QPlainTextEdit*>(b.widget))
            box->clear();
        else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
            combo->setEditText(QString());
    }
    filling_ = false;
    lblStatus_->setText(QStringLiteral("没有找到"));
}

// Takes a record set row, so callers map grid rows through mapToSource first. If the move fails,
// the grid has already jumped to the clicked row and syncGrid puts it back on the current one.
void frmRecordEditor::gridRowChosen(int row) {
    if (row == rs_->CurrentRow())
        return;
    // Leaving the row writes its pending change; when that fails the row stays current.
    if (!showingDbErrors([&] { rs_->MoveTo(row); }))
        syncGrid();
}

bool frmRecordEditor::rightsGranted() {
    return rightsHeldNow(kEditorLevel);
}

// Sets only the buttons. The navigation buttons are off while adding or editing, so the row is
// left through Update or Cancel.
void frmRecordEditor::ApplyBrowseState(bool browsing) {
    cmdAdd_->setVisible(browsing);
    cmdEdit_->setVisible(browsing);
    cmdUpdate_->setVisible(!browsing);
    cmdCancel_->setVisible(!browsing);
    cmdDelete_->setVisible(browsing);
    cmdClose_->setVisible(browsing);
    cmdRefresh_->setVisible(browsing);
    cmdNext_->setEnabled(browsing);
    cmdFirst_->setEnabled(browsing);
    cmdLast_->setEnabled(browsing);
    cmdPrevious_->setEnabled(browsing);
}

bool frmRecordEditor::Load() {
    // Topmost, centred on the main window, caption stamped, comSection filled; then the
    // record set. The window cannot work without its rows.
    return showingDbErrors([&] {
        // fillPoints runs before Requery so that the lists are in place when the first record is
        // shown. A database error in any of these steps is reported and makes Load return false.
        InitChildForm(this);
        fillPoints();
        rs_->Requery();
    });
}

void frmRecordEditor::cmdAdd_Click() {
    if (!rightsGranted())
        return;
    // Leaves the "nothing found" state before a new record is shown, as its inputs are disabled
    // there. This also switches the navigation buttons on, and ApplyBrowseState(false) below turns
    // them off again.
    showNoneFound(false);
    // Must be read before AddNew makes the new row current; Cancel uses it to find the way back.
    const qint64 before = rs_->Bookmark();
    if (!showingDbErrors([&] { rs_->AddNew(); }))
        return;
    if (before > 0)
        SavedBookmark = before;
    // Set after AddNew, because a change of the current row writes the position into this label.
    lblStatus_->setText(QStringLiteral("添加记录"));
    AddingRecord = true;
    ApplyBrowseState(false);
}

void frmRecordEditor::cmdEdit_Click() {
    if (!rightsGranted())
        return;
    lblStatus_->setText(QStringLiteral("编辑记录"));
    ApplyBrowseState(false);
}

// Asks before saving a question whose text another stored question already has. Other tables,
// unchanged rows and forms without a 题目 column pass without a question. If the lookup itself fails
// the answer is false, so nothing is saved on an unfinished check.
bool frmRecordEditor::sameStemAccepted() {
    const int row = rs_->CurrentRow();
    const int stem = rs_->fieldIndex(QStringLiteral("题目"));
    if (!isQuestionType(description_.table) || row < 0 || stem < 0 || !rs_->isDirty(row))
        return true;
    const qint64 id = storedCurrentId();
    std::optional<qint64> same;
    if (!showingDbErrors([&] {
            // An edited record passes its own ID so that it is not reported as its own duplicate;
            // a new one has none and passes nullopt.
            same = questionWithSameStem(CurrentDb(), description_.table, textOf(rs_->value(stem)),
                                        id != 0 ? std::optional<qint64>(id) : std::nullopt);
        }))
        return false;
    return !same || ShowMsg(QStringLiteral("该题的题目与 ID 为 %1 的试题相同(不计空白,也不分全角、"
                                           "半角标点)。是否仍要保存?")
                                .arg(*same),
                            MsgYesNoAsk) == AnswerYes;
}

// Warns when course or difficulty is blank; spaces alone count as blank. With both missing the
// names are joined as "所属课程和难易度" in a single question instead of two.
bool frmRecordEditor::drawingAccepted() {
    const int row = rs_->CurrentRow();
    if (!isQuestionType(description_.table) || row < 0 || !rs_->isDirty(row))
        return true;
    QStringList empty;
    for (const EditorInput& input : description_.inputs) {
        const bool course = input.kind == EditorInput::Course;
        if (!course && input.kind != EditorInput::Difficulty)
            continue;
        const int field = rs_->fieldIndex(input.field);
        if (field >= 0 && textOf(rs_->value(field)).trimmed().isEmpty())
            empty << (course ? QStringLiteral("所属课程") : QStringLiteral("难易度"));
    }
    return empty.isEmpty() ||
           ShowMsg(QStringLiteral("该题的%1为空: 按课程或难易度组卷时不会抽到这道题。是否仍要保存?")
                       .arg(empty.join(QStringLiteral("和"))),
                   MsgYesNoAsk) == AnswerYes;
}

bool frmRecordEditor::savingAccepted() {
    // The second question is asked only if the first was accepted.
    return sameStemAccepted() && drawingAccepted();
}

// If the write fails the window stays in the adding or editing state with the typed values, so the
// user can correct them and try again. After an add it moves to the last row, with 12 records row
// 11. The final showPosition replaces the "adding" or "editing" text in the status label.
void frmRecordEditor::cmdUpdate_Click() {
    if (!rightsGranted() || !savingAccepted())
        return;
    if (!showingDbErrors([&] { rs_->UpdateBatch(); }))
        return;
    if (AddingRecord)
        showingDbErrors([&] { rs_->MoveTo(rs_->RecordCount() - 1); });
    AddingRecord = false;
    ApplyBrowseState(true);
    showPosition();
}

void frmRecordEditor::cmdCancel_Click() {
    ApplyBrowseState(true);
    // Kept aside because the flag is cleared before the reload, yet still decides below whether to
    // go back to the earlier record.
    const bool afterAdd = AddingRecord;
    AddingRecord = false;
    // The row is read again, so that after a write refused for a change made elsewhere
    // the database's row shows and a second try does not meet the same conflict.
    try {
        rs_->ReloadCurrent();
    } catch (const DbError&) {
        rs_->CancelUpdate();
    }
    // An add returns to the record that was current before it. The bookmark is turned into a row
    // number only now, and if it is unset or no longer found the first row is taken.
    if (afterAdd || rs_->CurrentRow() < 0) {
        const int before = SavedBookmark > 0 ? rs_->rowOfBookmark(SavedBookmark) : -1;
        try {
            rs_->MoveTo(before >= 0 ? before : 0);
        } catch (const DbError&) {
            // Cancel reports nothing; the row stays where it is.
        }
    }
    // After an edit the edited row stays current, showing the database's values.
    showPosition();
}

// Has three outcomes: nullopt when the count could not be read, an empty string when there is
// nothing to warn of, and a text when papers use the question. The caller must keep the first two
// apart, since only nullopt stops the deletion.
std::optional<QString> frmRecordEditor::deleteWarning() {
    if (!isQuestionType(description_.table) || rs_->isNew(rs_->CurrentRow()))
        return QString();
    const QVariant id = rs_->value(rs_->fieldIndex(QStringLiteral("ID")));
    int papers = 0;
    if (!showingDbErrors(
            [&] { papers = papersUsingQuestion(CurrentDb(), description_.table, id); }))
        return std::nullopt;
    if (papers == 0)
        return QString();
    return QStringLiteral("该题已用于 %1 份试卷,删除后这些试卷中的该题将无法生成。").arg(papers);
}

void frmRecordEditor::cmdDelete_Click() {
    if (!rightsGranted() || rs_->CurrentRow() < 0)
        return; // with no current record there is nothing to confirm
    const std::optional<QString> warning = deleteWarning();
    if (!warning || !ConfirmDelete(*warning, deletedRecordName()))
        return;
    showingDbErrors([&] { rs_->Delete(); });
    followFilter(); // the row after it may be one the find box hides
}

// Builds the short description shown in the delete question. A new record gives an empty text, as
// it has no ID to name yet.
QString frmRecordEditor::deletedRecordName() const {
    if (rs_->isNew(rs_->CurrentRow()))
        return {};
    constexpr int kShownCharacters = 30;
    const bool question = isQuestionType(description_.table);
    // A question by its text; a course by its name, its editor's one text box.
    QString named = QStringLiteral("题目");
    for (const EditorInput& input : description_.inputs)
        if (!question && input.kind == EditorInput::Line) {
            named = input.field;
            break;
        }
    const int field = rs_->fieldIndex(named);
    if (field < 0)
        return {};
    // simplified turns line breaks and runs of spaces into single spaces, so a long question fits
    // on one line. Thirty characters are shown whole; from 31 on, the first 30 are followed by an
    // ellipsis.
    const QString text = textOf(rs_->value(field)).simplified();
    const QString shown =
        text.size() > kShownCharacters ? text.left(kShownCharacters) + QStringLiteral("…") : text;
    if (!question)
        return QStringLiteral("课程: %1").arg(shown);
    // Both values go into one arg call. Two chained calls would replace a "%2" occurring in the
    // first value instead of the placeholder.
    return QStringLiteral("ID %1: %2")
        .arg(textOf(rs_->value(rs_->fieldIndex(QStringLiteral("ID")))), shown);
}

// Rereads the lists and the rows while trying to stay on the same record. The question comes first
// because the reread drops unsaved changes; any answer but yes leaves everything as it is.
void frmRecordEditor::cmdRefresh_Click() {
    if (rs_->hasPendingChanges() &&
        ShowMsg(QStringLiteral("当前记录有尚未保存的修改,刷新将放弃这些修改。是否继续刷新?"),
                MsgYesNoAsk) != AnswerYes)
        return;
    showingDbErrors([&] {
        fillPoints();
        rs_->RequeryKeepingCurrent();
    });
}

void frmRecordEditor::cmdFirst_Click() {
    showingDbErrors([&] { rs_->MoveTo(0); });
}

void frmRecordEditor::cmdLast_Click() {
    showingDbErrors([&] { rs_->MoveTo(rs_->RecordCount() - 1); });
}

// Moves one row on. At the last row there is nowhere to go, but a pending change is still written,
// and the beep sounds only if that succeeded.
void frmRecordEditor::cmdNext_Click() {
    if (rs_->isEmpty())
        return;
    if (!rs_->isLast()) {
        showingDbErrors([&] { rs_->MoveTo(rs_->CurrentRow() + 1); });
        return;
    }
    // Past the end: the row is left (its change written) and the last row stays current.
    if (!showingDbErrors([&] { rs_->SaveCurrent(); }))
        return;
    Beep();
    showPosition();
}

void frmRecordEditor::cmdPrevious_Click() {
    if (rs_->isEmpty())
        return;
    if (!rs_->isFirst()) {
        // With no current row the number is negative, and -1 - 1 = -2 is raised to 0, the first
        // row.
        showingDbErrors([&] { rs_->MoveTo(std::max(0, rs_->CurrentRow() - 1)); });
        return;
    }
    if (!showingDbErrors([&] { rs_->SaveCurrent(); }))
        return;
    Beep();
    showPosition();
}

// Closing with unsaved changes offers three ways out. Saving goes through the same questions as
// the Update button, and the window stays open if one is declined or the write fails.
void frmRecordEditor::closeEvent(QCloseEvent* event) {
    if (rs_->hasPendingChanges()) {
        raise(); // the question is about this window: show it
        const int answer =
            ShowMsg(QStringLiteral(
                        "%1: 当前记录的修改尚未保存。保存后关闭,放弃修改后关闭,还是取消并回到窗口?")
                        .arg(windowTitle()),
                    MsgSaveDiscardCancel);
        // True when the window must stay: after "yes" if saving was declined or failed, after "no"
        // never, and after any other answer always.
        const bool kept = answer == AnswerYes
                              ? !(savingAccepted() && showingDbErrors([&] { rs_->UpdateBatch(); }))
                              : answer != AnswerNo;
        if (kept) {
            event->ignore();
            activateWindow();
            return;
        }
    }
    // Override cursors form a stack for the whole application, so they are taken off until none is
    // left; otherwise a wait cursor could outlive this window.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    event->accept();
}

// Returns null for an unknown window name and also when Load fails, in which case the half-ready
// window is deleted here. On success the window deletes itself when closed, so the caller must not
// keep a plain pointer beyond that.
QWidget* createRecordEditor(const QString& windowName, QWidget* parent) {
    const EditorDescription* description = findEditorDescription(windowName);
    if (!description)
        return nullptr;
    auto* window = new frmRecordEditor(*description, parent);
    if (!window->Load()) {
        delete window;
        return nullptr;
    }
    return window;
}

} // namespace juanzi
