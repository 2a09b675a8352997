/*
 * Joins a text box for a document name with a button that copies a document into the folder and
 * one that opens the named document. Browsing puts the name of the copy in the box, and each
 * change of the text runs markMissing, which colours names without a file. Choosing and opening go
 * through two replaceable functions shared by all these widgets.
 */
#include "documentinput.h"

#include "bank/docfolder.h"
#include "gui/common/messageservice.h"
#include "gui/report/desktopreport.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace juanzi {

namespace {

// An empty function means the default: the file dialog for picker, the desktop for opener.
struct Hooks {
    DocumentInput::Picker picker;
    DocumentInput::Opener opener;
};

// The static is made on the first call, so setHooks can be used before any widget exists.
Hooks& hooks() {
    static Hooks h;
    return h;
}

QString pickDocument(QWidget* parent) {
    if (hooks().picker)
        return hooks().picker(parent);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("选择文档"), QString(),
                                        QStringLiteral("Word 文档 (*.docx)"));
}

bool openDocument(const QString& path) {
    return hooks().opener ? hooks().opener(path) : openWithDesktop(path);
}

} // namespace

void DocumentInput::setHooks(Picker picker, Opener opener) {
    hooks() = {std::move(picker), std::move(opener)};
}

DocumentInput::DocumentInput(int boxNumber, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    box_ = new QLineEdit(this);
    browse_ = new QPushButton(QStringLiteral("浏览…"), this);
    browse_->setObjectName(QStringLiteral("cmdBrowse_%1").arg(boxNumber));
    browse_->setToolTip(QStringLiteral("选择一个 Word 文档,复制到 doc 文件夹并填入它的文件名"));
    open_ = new QPushButton(QStringLiteral("打开"), this);
    open_->setObjectName(QStringLiteral("cmdOpen_%1").arg(boxNumber));
    open_->setToolTip(QStringLiteral("打开 doc 文件夹中的这个文档"));
    // Without this, a button in a dialog could become its default and be pressed by Enter while
    // the user types in the box.
    for (QPushButton* b : {browse_, open_}) {
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    layout->addWidget(box_, 1);
    layout->addWidget(browse_);
    layout->addWidget(open_);
    // Focus given to the whole widget lands in the box, so an editor can treat it like a plain
    // field.
    setFocusProxy(box_);
    connect(box_, &QLineEdit::textChanged, this, &DocumentInput::markMissing);
    connect(browse_, &QPushButton::clicked, this, &DocumentInput::browse);
    connect(open_, &QPushButton::clicked, this, &DocumentInput::open);
}

void DocumentInput::setReadOnly(bool readOnly) {
    box_->setReadOnly(readOnly);
    browse_->setEnabled(!readOnly);
}

void DocumentInput::browse() {
    const QString source = pickDocument(window());
    if (source.isEmpty())
        return;
    const Result<QString> copy = copyIntoDocFolder(source);
    if (!copy) {
        showErrorBox(copy.message());
        return;
    }
    // setText emits textChanged only if the text differs, so the signal alone would not refresh
    // the colour when the copy has the name already shown.
    box_->setText(*copy);
    markMissing(); // the same name may now have its file
}

void DocumentInput::open() {
    const QString name = box_->text();
    if (name.isEmpty())
        return;
    if (!isDocInFolder(name)) {
        ShowMsg(QStringLiteral("doc 文件夹中没有文件“%1”。请用“浏览…”选择文档。").arg(name),
                MsgInformation);
        return;
    }
    const QString path = docPath(name);
    if (!openDocument(path))
        ShowMsg(QStringLiteral("没有程序能打开文档 %1。").arg(path), MsgInformation);
}

void DocumentInput::markMissing() {
    const bool missing = !box_->text().isEmpty() && !isDocInFolder(box_->text());
    QPalette palette = box_->palette();
    // The normal colour is taken from this widget, not from the box, whose own palette may still
    // hold the red of an earlier name. An empty box does not count as missing.
    palette.setColor(QPalette::Text,
                     missing ? QColor(Qt::red) : this->palette().color(QPalette::Text));
    box_->setPalette(palette);
    box_->setToolTip(missing ? QStringLiteral("doc 文件夹中没有该文件") : QString());
}

} // namespace juanzi
