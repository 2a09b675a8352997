#pragma once
#include "exam/answerkey.h"
#include "exam/examstore.h"
#include "exam/markreview.h"

#include <QHash>
#include <QImage>
#include <QVector>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace juanzi {

// "阅卷复核": the readings of an exam's answer sheets still to be checked, each with a
// cut-out of its stored page around the place it was read and the reading proposed. Keys
// type the value (A–F for an answer, T/F for a 判断题, digits for a score or 考号),
// Backspace takes one back, Enter settles the mark (with the proposal when nothing was
// typed) under the logged-in user's name, Esc leaves it open and goes on to the next.
// 查看整页 shows the whole page.
class frmMarkReview : public QWidget {
    Q_OBJECT
public:
    explicit frmMarkReview(QWidget* parent = nullptr);

    // Shows the exam of that ID, if the list holds it.
    void showExam(qint64 exam);

signals:
    // A mark was settled: the exam's results may have changed.
    void markSettled(qint64 exam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void examChosen();
    void loadMarks(int row);
    void markChosen();
    void showCutout();
    // A key typed while a mark is chosen; true when it meant something here.
    bool keyTyped(int key, const QString& text);
    void accept();
    void skip();
    void showWholePage();
    const OpenMark* currentMark() const;
    // The page image (read once per page); null when the bank holds none.
    const QImage* pageImage(qint64 page);

    QVector<Exam> exams_;
    std::optional<AnswerKey> key_;
    QVector<OpenMark> marks_;
    QHash<qint64, QImage> images_; // by 答题卡页.ID
    QHash<qint64, double> scales_; // pixels per mm of each page read
    QString typed_;
    QComboBox* cboExam_;
    QLabel* lblCount_;
    QTableWidget* grdMarks_;
    QLabel* lblCutout_;
    QLabel* lblMark_;
    QLabel* lblProposal_;
    QLineEdit* txtValue_;
    QPushButton* cmdAccept_;
    QPushButton* cmdSkip_;
    QPushButton* cmdWholePage_;
};

// The whole stored page with the mark's place framed in red, in a window of its own
// (frmSheetImage); null when the page has no image.
QWidget* showSheetPage(QWidget* parent, const QImage& page, const QRectF& areaPixels,
                       const QString& caption);

} // namespace juanzi
