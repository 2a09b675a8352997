#pragma once
#include "core/copybank.h"

#include <QProgressDialog>

namespace juanzi {

// An application-modal progress dialog for work counted in rows (64 bits), shown as a bar of
// a fixed number of steps.
class RowProgressDialog : public QProgressDialog {
public:
    // An empty cancelText gives a dialog that cannot be cancelled.
    RowProgressDialog(const QString& label, const QString& cancelText, QWidget* parent = nullptr);

    // The progress callback of a copy or an import: moves the bar; false once cancelled.
    CopyProgress tracker();
};

} // namespace juanzi
