/*
 * Builds a combo box owned by the given parent and fills it only when the exam query succeeds,
 * pairing each name with its ID.
 */
#include "examchoice.h"

#include <QComboBox>

#include "core/currentdb.h"
#include "exam/examstore.h"
#include "gui/common/dbfailures.h"

namespace juanzi {

QComboBox* examChoice(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cboExam"));
    box->setMinimumContentsLength(16);
    QVector<Exam> exams;
    if (showingDbErrors([&] { exams = listExams(CurrentDb()); }))
        for (const Exam& e : exams)
            box->addItem(e.name, e.id);
    return box;
}

} // namespace juanzi
