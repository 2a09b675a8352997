#include "slowwork.h"

#include "messageservice.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace juanzi {

namespace {

// Closes only when the work has ended: a request to close it cancels the work instead.
class SlowWorkDialog : public QDialog {
public:
    SlowWorkDialog(QWidget* parent, const QString& what, CancelToken& cancel)
        : QDialog(parent), cancel_(cancel) {
        setObjectName(QStringLiteral("dlgSlowWork"));
        setWindowTitle(msgCaption());
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(what, this);
        label_->setObjectName(QStringLiteral("lblSlowWork"));
        label_->setWordWrap(true); // a long text (a holder named) takes two lines
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("pbSlowWork"));
        bar->setRange(0, 0); // busy: the work tells no progress
        bar->setTextVisible(false);
        button_ = new QPushButton(QStringLiteral("取消"), this);
        button_->setObjectName(QStringLiteral("cmdCancel"));
        button_->setAutoDefault(false);
        layout->addWidget(label_);
        layout->addWidget(bar);
        layout->addWidget(button_, 0, Qt::AlignRight);
        setMinimumWidth(360);
        connect(button_, &QPushButton::clicked, this, &SlowWorkDialog::reject);
    }

    void reject() override {
        if (ended_) {
            QDialog::reject();
            return;
        }
        if (cancel_.cancelled())
            return;
        cancel_.cancel();
        button_->setEnabled(false);
        label_->setText(QStringLiteral("正在取消…"));
    }

    void workEnded() {
        ended_ = true;
        accept();
    }

private:
    CancelToken& cancel_;
    QLabel* label_ = nullptr;
    QPushButton* button_ = nullptr;
    bool ended_ = false;
};

} // namespace

void runBehindDialog(QWidget* parent, const QString& what, const SlowWork& work) {
    CancelToken cancel;
    std::exception_ptr thrown;
    SlowWorkDialog dialog(parent, what, cancel);
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(cancel);
        } catch (...) {
            thrown = std::current_exception();
        }
    }));
    // Queued to this thread: the dialog's own event loop closes it.
    QObject::connect(worker.get(), &QThread::finished, &dialog, &SlowWorkDialog::workEnded);
    worker->start();
    dialog.exec();
    // The dialog ends only when the work has; should it end otherwise (its parent went),
    // the work is cancelled and awaited before its state goes out of scope.
    cancel.cancel();
    worker->wait();
    if (thrown)
        std::rethrow_exception(thrown);
}

SlowRunner windowSlowRunner(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return
        [owner](const QString& what, const SlowWork& work) { runBehindDialog(owner, what, work); };
}

SlowRunner activeWindowSlowRunner() {
    return [](const QString& what, const SlowWork& work) {
        QWidget* parent = QApplication::activeWindow();
        while (parent && !parent->isEnabled())
            parent = parent->parentWidget();
        runBehindDialog(parent ? parent->window() : nullptr, what, work);
    };
}

} // namespace juanzi
