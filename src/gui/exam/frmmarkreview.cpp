/*
 * Lets a user settle the doubtful readings of an exam's answer sheets from the keyboard. Choosing
 * an exam reads its answer key and fills the list; selecting a row shows the place on the page,
 * the proposal and the keys to use. Key presses pass the table's event filter first and build up
 * typed_, which the read-only field mirrors. Accepting settles the mark, reloads the list and then
 * signals; skipping writes nothing. Page images and scales are cached by page ID until another
 * exam is chosen.
 */
#include "frmmarkreview.h"

#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace juanzi {

namespace {

enum MarkColumn { Number, Name, Item, Question, Proposal };

constexpr double kCutoutMarginMm = 8;  // the sheet shown around the place read
constexpr double kMostEnlargement = 3; // a small cut-out is shown at most this much larger
const QSize kCutoutSize(460, 260);

// The page with the area framed in red.
QImage framed(const QImage& page, const QRectF& area) {
    // Painting on a converted copy leaves the caller's image, which may be the cached page,
    // unframed, and gives a grey scan the colours red needs.
    QImage image = page.convertToFormat(QImage::Format_RGB32);
    if (!area.isEmpty()) {
        QPainter painter(&image);
        // The pen grows with the page so that the frame survives reduction: 3600 pixels high gives
        // 6, below 1200 the minimum of 2 holds.
        painter.setPen(QPen(Qt::red, std::max(2.0, page.height() / 600.0)));
        painter.drawRect(area);
    }
    return image;
}

// What a mark is about, in words: "第3题(多选题)", "考号", …
QString markSubject(const OpenMark& mark, const std::optional<AnswerKey>& key) {
    if (mark.item != kMarkAnswer)
        return mark.item;
    const KeyItem* item = key ? key->item(mark.question) : nullptr;
    return item ? QStringLiteral("第%1题(%2)").arg(mark.question).arg(item->type)
                : QStringLiteral("第%1题").arg(mark.question);
}

// What the keys do for a mark, as the hint under the value shows it.
QString keysHint(const OpenMark& mark, const std::optional<AnswerKey>& key) {
    const KeyItem* item = key ? key->item(mark.question) : nullptr;
    if (mark.item == kMarkAnswer && item) {
        switch (item->kind) {
        case AnswerKind::Choice:
        case AnswerKind::MultiChoice:
            // The last letter comes from the number of options: 4 give 'A' + 3, so the hint reads
            // A-D.
            return QStringLiteral("按 A-%1 输入字母(再按一次取消)")
                .arg(QChar(u'A' + item->options - 1));
        case AnswerKind::TrueFalse:
            return QStringLiteral("按 T 为对,F 为错");
        case AnswerKind::Subjective:
            return QStringLiteral("输入得分(满分 %1,可带 .5)").arg(item->fullScore);
        }
    }
    if (mark.item == kMarkExamNumber)
        return QStringLiteral("输入考号数字");
    if (mark.item == kMarkVersion)
        return QStringLiteral("按卷型字母");
    if (mark.item == kMarkAbsent)
        return QStringLiteral("按 1 为缺考,0 为未缺考");
    return QStringLiteral("查看后按 Enter 确认");
}

} // namespace

// The window deletes itself when closed, so a pointer kept by its opener is good until then at
// most.
frmMarkReview::frmMarkReview(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmMarkReview"));
    setWindowTitle(QStringLiteral("阅卷复核"));
    setAttribute(Qt::WA_DeleteOnClose);

    cboExam_ = new QComboBox(this);
    cboExam_->setObjectName(QStringLiteral("cboExam"));
    cboExam_->setMinimumWidth(220);
    lblCount_ = new QLabel(this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("考试:"), this));
    top->addWidget(cboExam_);
    top->addSpacing(12);
    top->addWidget(lblCount_, 1);

    grdMarks_ = new QTableWidget(0, 5, this);
    grdMarks_->setObjectName(QStringLiteral("grdMarks"));
    grdMarks_->setHorizontalHeaderLabels({QStringLiteral("考号"), QStringLiteral("姓名"),
                                          QStringLiteral("项目"), QStringLiteral("题号"),
                                          QStringLiteral("建议")});
    grdMarks_->verticalHeader()->hide();
    grdMarks_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMarks_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMarks_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMarks_->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    grdMarks_->setColumnWidth(Number, 90);
    grdMarks_->setColumnWidth(Item, 50);
    grdMarks_->setColumnWidth(Question, 45);
    grdMarks_->setColumnWidth(Proposal, 50);
    grdMarks_->setMinimumWidth(340);

    lblCutout_ = new QLabel(this);
    lblCutout_->setObjectName(QStringLiteral("lblCutout"));
    lblCutout_->setFixedSize(kCutoutSize);
    lblCutout_->setAlignment(Qt::AlignCenter);
    lblCutout_->setFrameShape(QFrame::StyledPanel);
    lblCutout_->setBackgroundRole(QPalette::Base);
    lblCutout_->setAutoFillBackground(true);
    lblMark_ = new QLabel(this);
    lblMark_->setObjectName(QStringLiteral("lblMark"));
    lblProposal_ = new QLabel(this);
    lblProposal_->setObjectName(QStringLiteral("lblProposal"));
    lblProposal_->setWordWrap(true);
    txtValue_ = new QLineEdit(this);
    txtValue_->setObjectName(QStringLiteral("txtValue"));
    txtValue_->setReadOnly(true);
    txtValue_->setFocusPolicy(Qt::NoFocus);
    txtValue_->setPlaceholderText(QStringLiteral("未输入时按 Enter 采用建议"));
    QFont big = txtValue_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    txtValue_->setFont(big);
    cmdAccept_ = new QPushButton(QStringLiteral("确认(Enter)"), this);
    cmdAccept_->setObjectName(QStringLiteral("cmdAccept"));
    cmdSkip_ = new QPushButton(QStringLiteral("跳过(Esc)"), this);
    cmdSkip_->setObjectName(QStringLiteral("cmdSkip"));
    cmdWholePage_ = new QPushButton(QStringLiteral("查看整页"), this);
    cmdWholePage_->setObjectName(QStringLiteral("cmdWholePage"));
    for (QPushButton* button : {cmdAccept_, cmdSkip_, cmdWholePage_})
        button->setFocusPolicy(Qt::NoFocus); // the keys stay with the list
    auto* actions = new QHBoxLayout;
    actions->addWidget(cmdAccept_);
    actions->addWidget(cmdSkip_);
    actions->addStretch();
    actions->addWidget(cmdWholePage_);
    auto* right = new QVBoxLayout;
    right->addWidget(lblCutout_);
    right->addWidget(lblMark_);
    right->addWidget(lblProposal_);
    right->addWidget(txtValue_);
    right->addLayout(actions);
    right->addStretch();

    auto* cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setFocusPolicy(Qt::NoFocus);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    auto* middle = new QHBoxLayout;
    middle->addWidget(grdMarks_, 1);
    middle->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(880, 440);

    // The filter sees keys while the table has the focus, hence the no-focus policy of field and
    // buttons and the setFocus() at the end.
    grdMarks_->installEventFilter(this);
    connect(cboExam_, &QComboBox::currentIndexChanged, this, &frmMarkReview::examChosen);
    connect(grdMarks_, &QTableWidget::itemSelectionChanged, this, &frmMarkReview::markChosen);
    connect(cmdAccept_, &QPushButton::clicked, this, &frmMarkReview::accept);
    connect(cmdSkip_, &QPushButton::clicked, this, &frmMarkReview::skip);
    connect(cmdWholePage_, &QPushButton::clicked, this, &frmMarkReview::showWholePage);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    exams_ = listExams(CurrentDb());
    {
        // The first addItem moves the index from -1 to 0 and would signal examChosen; blocked, the
        // loading is done once by the call below, which also serves an empty list.
        const QSignalBlocker quiet(cboExam_);
        // Same order as exams_, so a combo index is an index into exams_ as well; the methods
        // below rely on it.
        for (const Exam& exam : exams_)
            cboExam_->addItem(exam.name, exam.id);
    }
    examChosen();
    InitChildForm(this);
    grdMarks_->setFocus();
}

// A changed index signals examChosen, which does the loading. For an ID not listed, or the exam
// already chosen, nothing is read.
void frmMarkReview::showExam(qint64 exam) {
    const int at = cboExam_->findData(exam);
    if (at >= 0)
        cboExam_->setCurrentIndex(at);
}

// Drops what was cached for the previous exam before reading the new key. If that fails the reason
// is shown and key_ stays empty, and loadMarks then lists no marks.
void frmMarkReview::examChosen() {
    key_.reset();
    images_.clear();
    scales_.clear();
    const int at = cboExam_->currentIndex();
    if (at >= 0 && at < exams_.size()) {
        Result<AnswerKey> key = AnswerKey::read(CurrentDb(), exams_.at(at));
        if (key)
            key_ = std::move(*key);
        else
            ShowMsg(key.failure().fullText(), MsgInformation);
    }
    loadMarks(0);
}

// Reads the open marks again and selects the given row or the nearest one left.
void frmMarkReview::loadMarks(int row) {
    const int at = cboExam_->currentIndex();
    marks_.clear();
    if (key_ && at >= 0 &&
        !showingDbErrors([&] { marks_ = openMarks(CurrentDb(), exams_.at(at).id); }))
        marks_.clear();
    {
        // Changing the row count can change the selection, and markChosen would then run on a
        // table half filled.
        const QSignalBlocker quiet(grdMarks_);
        grdMarks_->setRowCount(int(marks_.size()));
        for (int r = 0; r < marks_.size(); ++r) {
            const OpenMark& m = marks_.at(r);
            const QStringList cells{
                m.examNumber.isEmpty() ? QStringLiteral("(未知)") : m.examNumber, m.name, m.item,
                m.question > 0 ? QString::number(m.question) : QString(), m.proposal};
            for (int c = 0; c < cells.size(); ++c)
                grdMarks_->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
    }
    lblCount_->setText(exams_.isEmpty()   ? QStringLiteral("还没有考试")
                       : marks_.isEmpty() ? QStringLiteral("没有待复核的项目")
                                          : QStringLiteral("待复核 %1 项").arg(marks_.size()));
    // Rows count from 0: after the last of 5 is settled, row 4 becomes 3. Without the emptiness
    // test clamp would get an upper bound below its lower one, which is undefined.
    if (!marks_.isEmpty())
        grdMarks_->selectRow(std::clamp(row, 0, int(marks_.size()) - 1));
    // Called outright because a row that stays selected emits no signal although another mark now
    // stands in it: settling row 2 moves the former row 3 there. It also empties the panel when no
    // mark is left.
    markChosen();
}

// Null without a selection; otherwise a pointer into marks_, to be used before loadMarks refills
// that.
const OpenMark* frmMarkReview::currentMark() const {
    const QList<QTableWidgetSelectionRange> ranges = grdMarks_->selectedRanges();
    const int row = ranges.isEmpty() ? -1 : ranges.first().topRow();
    return row >= 0 && row < marks_.size() ? &marks_.at(row) : nullptr;
}

// Reads a page at its first use and answers from images_ afterwards. The pointer leads into the
// hash, so it must not be kept across another page's read or a change of exam.
const QImage* frmMarkReview::pageImage(qint64 page) {
    if (!images_.contains(page)) {
        std::optional<SheetImage> stored;
        // A failed read stores nothing, so the next request tries again.
        if (!showingDbErrors([&] { stored = sheetImage(CurrentDb(), page); }))
            return nullptr;
        // A page without an image, or with bytes that do not decode, is kept as a null QImage and
        // not asked for again.
        images_.insert(page, stored ? QImage::fromData(stored->jpeg) : QImage());
        scales_.insert(page, stored ? pixelsPerMm(*stored) : 0);
    }
    const QImage& image = images_[page];
    return image.isNull() ? nullptr : &image;
}

// Clearing typed_ first keeps a value typed for one mark from being settled on the next.
void frmMarkReview::markChosen() {
    typed_.clear();
    const OpenMark* mark = currentMark();
    for (QPushButton* button : {cmdAccept_, cmdSkip_})
        button->setEnabled(mark != nullptr);
    cmdWholePage_->setEnabled(mark && pageImage(mark->page));
    txtValue_->clear();
    if (!mark) {
        lblMark_->clear();
        lblProposal_->clear();
        lblCutout_->clear();
        lblCutout_->setText(QStringLiteral("没有选中的项目"));
        return;
    }
    const QString who = mark->examNumber.isEmpty()
                            ? QStringLiteral("考号未知")
                            : QStringLiteral("%1 %2").arg(mark->examNumber, mark->name);
    lblMark_->setText(QStringLiteral("%1 · %2").arg(who, markSubject(*mark, key_)));
    // One arg call with both texts: in chained calls a %2 inside the proposal would be taken for a
    // place marker.
    lblProposal_->setText(
        QStringLiteral("建议:%1  —  %2")
            .arg(mark->proposal.isEmpty() ? QStringLiteral("(空)") : mark->proposal,
                 keysHint(*mark, key_)));
    showCutout();
}

void frmMarkReview::showCutout() {
    const OpenMark* mark = currentMark();
    const QImage* page = mark ? pageImage(mark->page) : nullptr;
    if (!page) {
        lblCutout_->setPixmap({});
        lblCutout_->setText(QStringLiteral("没有这张答题卡的图像"));
        return;
    }
    // Pixels per mm: at 8, a box 10 mm wide becomes 80 pixels, and with 64 of margin on each side
    // the cut-out is 208 wide.
    const double scale = scales_.value(mark->page);
    const QRectF area(mark->area.topLeft() * scale, mark->area.size() * scale);
    // Stays the whole page for a mark without an area.
    QRect shown = page->rect();
    if (!area.isEmpty()) {
        const double margin = kCutoutMarginMm * scale;
        // Rounded outward, then limited to the page, since copy() would fill whatever lies beyond
        // its edge with empty pixels.
        shown = area.adjusted(-margin, -margin, margin, margin).toAlignedRect() & page->rect();
    }
    const QImage cut = framed(*page, area).copy(shown);
    QSize size = cut.size().scaled(kCutoutSize - QSize(4, 4), Qt::KeepAspectRatio);
    // A cut of 100 x 50 would be fitted to 456 x 228, more than 3 times its width, and is shown at
    // 300 x 150; one of 200 x 100 keeps 456 x 228.
    if (size.width() > cut.width() * kMostEnlargement)
        size = cut.size() * kMostEnlargement;
    lblCutout_->setPixmap(
        QPixmap::fromImage(cut.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Keys that keyTyped uses stop here; the others, such as the arrow keys, go on to the table and
// move its selection.
bool frmMarkReview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdMarks_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (keyTyped(key->key(), key->text()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool frmMarkReview::keyTyped(int key, const QString& text) {
    const OpenMark* mark = currentMark();
    if (!mark)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        accept();
        return true;
    }
    if (key == Qt::Key_Escape) {
        skip();
        return true;
    }
    // Backspace goes on as \b whatever text its event carries; keys without text give a null
    // character.
    const QChar typed = key == Qt::Key_Backspace ? QChar(u'\b')
                        : text.size() == 1       ? text.at(0)
                                                 : QChar();
    if (typed.isNull() || !key_)
        return false;
    const std::optional<QString> next = typedValue(*key_, *mark, typed_, typed);
    if (!next) {
        QApplication::beep();
        return true; // a key that means nothing here does not search the list either
    }
    typed_ = *next;
    txtValue_->setText(typed_);
    return true;
}

// Enter comes here without the button, so mark, key and rights are tested here and not left to its
// enabled state.
void frmMarkReview::accept() {
    const OpenMark* mark = currentMark();
    const int at = cboExam_->currentIndex();
    if (!mark || !key_ || !rightsHeldNow(kEditorLevel))
        return;
    const int row = grdMarks_->currentRow();
    const Status settled =
        settleMark(CurrentDb(), exams_.at(at), *key_, *mark, typed_, CurrentUserName);
    // After a failure the row and the typed value stay, so the user can correct it.
    if (!settled) {
        ShowMsg(settled.failure().fullText(), MsgInformation);
        return;
    }
    const qint64 exam = exams_.at(at).id;
    loadMarks(row); // the next one takes its place
    // Sent after the reload, so that a receiver finds this window up to date.
    emit markSettled(exam);
}

// Selecting the next row signals markChosen, which drops what was typed. The mark skipped stays
// open, and the list does not wrap round.
void frmMarkReview::skip() {
    const int row = grdMarks_->currentRow();
    if (row + 1 < grdMarks_->rowCount())
        grdMarks_->selectRow(row + 1);
    else
        markChosen(); // the last one: what was typed is dropped
}

void frmMarkReview::showWholePage() {
    const OpenMark* mark = currentMark();
    const QImage* page = mark ? pageImage(mark->page) : nullptr;
    if (!page)
        return;
    const double scale = scales_.value(mark->page);
    showSheetPage(this, *page, QRectF(mark->area.topLeft() * scale, mark->area.size() * scale),
                  QStringLiteral("答题卡 %1").arg(mark->examNumber));
}

// The window is shown on return and deletes itself when closed, so the pointer must not be used
// after that.
QWidget* showSheetPage(QWidget* parent, const QImage& page, const QRectF& areaPixels,
                       const QString& caption) {
    if (page.isNull())
        return nullptr;
    auto* window = new QScrollArea(parent);
    window->setWindowFlag(Qt::Window);
    window->setObjectName(QStringLiteral("frmSheetImage"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    auto* picture = new QLabel(window);
    picture->setObjectName(QStringLiteral("lblPage"));
    // Shown at most as wide as an A4 page at 150 dpi, and never enlarged.
    const QImage image = framed(page, areaPixels);
    constexpr int kShownWidth = 1240;
    const double scale = image.width() > kShownWidth ? double(kShownWidth) / image.width() : 1.0;
    picture->setPixmap(QPixmap::fromImage(
        scale < 1 ? image.scaledToWidth(kShownWidth, Qt::SmoothTransformation) : image));
    window->setWidget(picture);
    window->setWidgetResizable(true); // scrolls only where the page is larger than the window
    const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the vertical scroll bar is counted in, or it would cover the page's edge. A page
    // 800 wide fits; one of 1240 exceeds the limit and keeps its horizontal bar.
    const int width = picture->pixmap().width() + scrollBar + 2 * window->frameWidth() + 2;
    constexpr int kMostWidth = 1000;
    if (width <= kMostWidth) // as wide as the page: it scrolls up and down only
        window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->resize(std::min(width, kMostWidth), 700);
    window->show();
    // The mark's place in view.
    const QPointF centre = areaPixels.center() * scale;
    // Follows show(), when the scroll ranges fit the laid-out window. The centre is scaled like
    // the picture: x 1800 at 0.5 lies at 900, and 200 pixels around it are brought into view.
    window->ensureVisible(int(centre.x()), int(centre.y()), 200, 200);
    return window;
}

} // namespace juanzi
