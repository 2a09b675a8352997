/*
 * Gathers what an exam's answer sheets need: the paper layout under the exam's name, one face for
 * each student on the roster, and a check that the exam numbers fit the digits provided.
 */
#include "examsheets.h"

#include "exam/examstore.h"

#include <algorithm>
#include <tuple>

namespace juanzi {

Result<SheetPaper> examSheetPaper(const clsCurrentDb& db, const Exam& exam) {
    Result<SheetPaper> paper = readSheetPaper(db, exam.papers, exam.versions);
    if (paper) {
        paper->title = exam.name;
        paper->idDigits = exam.idDigits;
    }
    return paper;
}

QVector<SheetFace> rosterFaces(const clsCurrentDb& db, const Exam& exam) {
    QVector<ExamStudent> students = examStudents(db, exam.id);
    // Sorts by class, then exam number; as text, "10" comes before "9". Students equal in both
    // keep the order examStudents() gave.
    std::stable_sort(
        students.begin(), students.end(), [](const ExamStudent& a, const ExamStudent& b) {
            return std::tie(a.className, a.examNumber) < std::tie(b.className, b.examNumber);
        });
    QVector<SheetFace> faces;
    // A version the exam does not list becomes empty on the face.
    for (const ExamStudent& s : students)
        faces << SheetFace{int(exam.id),
                           exam.versions.contains(s.version) ? s.version : QString(),
                           {s.examNumber, s.name, s.className}};
    return faces;
}

Status checkIdDigits(const QVector<SheetFace>& faces, int idDigits) {
    // Stops at the first number that is too long; shorter ones and an empty roster pass.
    for (const SheetFace& face : faces)
        if (face.student.id.size() > idDigits)
            return fail(QStringLiteral("学生 %1 的考号 %2 有 %3 位,超过考试的考号位数 %4:"
                                       "请修改考试的考号位数")
                            .arg(face.student.name, face.student.id)
                            .arg(face.student.id.size())
                            .arg(idDigits));
    return {};
}

} // namespace juanzi
