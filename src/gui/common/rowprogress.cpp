#include "rowprogress.h"

namespace juanzi {

namespace {
// Steps of the bar: rows are counted in 64 bits, a bar in int.
constexpr int kSteps = 1000;
} // namespace

RowProgressDialog::RowProgressDialog(const QString& label, const QString& cancelText,
                                     QWidget* parent)
    : QProgressDialog(label, cancelText, 0, kSteps, parent) {
    if (cancelText.isEmpty())
        setCancelButton(nullptr);
    // Every window waits: an editor saving meanwhile would wait for the work's locks.
    setWindowModality(Qt::ApplicationModal);
}

CopyProgress RowProgressDialog::tracker() {
    return [this](qint64 done, qint64 total) {
        setValue(total > 0 ? int(done * kSteps / total) : kSteps);
        return !wasCanceled();
    };
}

} // namespace juanzi
