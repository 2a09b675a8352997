#pragma once
#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QVector>
#include <optional>

namespace juanzi {

class AnswerKey;
class clsCurrentDb;
struct Exam;

// What a mark to check is about (阅卷标记.项目).
inline const QString kMarkAnswer = QStringLiteral("作答");
inline const QString kMarkExamNumber = QStringLiteral("考号");
inline const QString kMarkVersion = QStringLiteral("卷型");
inline const QString kMarkAbsent = QStringLiteral("缺考");
inline const QString kMarkMissingPage = QStringLiteral("缺页");
inline const QString kMarkDuplicate = QStringLiteral("重号");

// A reading still to be checked by a person (a row of 阅卷标记 whose 结果 is null).
struct OpenMark {
    qint64 id = 0;
    qint64 student = 0; // 0 when the page's student is not known
    QString examNumber; // the student's 考号 and 姓名; empty when not known
    QString name;
    qint64 page = 0; // 答题卡页.ID; 0 when the mark names no page
    int question = 0;
    QString item;     // kMarkAnswer, kMarkExamNumber, …
    QString proposal; // the reading proposed
    QRectF area;      // on the page, in mm from its top left; empty when none
};

// The exam's open marks, by 考号 then question (marks of unknown students first).
QVector<OpenMark> openMarks(const clsCurrentDb& db, qint64 exam);

// "x,y,w,h" in mm; an empty rectangle for anything else.
QRectF markArea(const QString& stored);

// A stored page image (答题卡页).
struct SheetImage {
    QByteArray jpeg;
    int width = 0; // pixels
    int height = 0;
    QString file; // where it was read, and its page in that file
    int filePage = 0;
};
std::optional<SheetImage> sheetImage(const clsCurrentDb& db, qint64 page);

// The pixels of a stored page per mm: its image is the straightened page, 297 mm high (A4
// upright, A3 across); 0 for an image without height.
double pixelsPerMm(const SheetImage& image);

// The value a key typed while checking the mark adds to `typed`: letters A–F (each once, in
// order; T/F too for a 判断题) for an answer, digits and one "." for a score, digits for a
// 考号, A–F for a 卷型, 1 (absent) or 0 for 缺考; empty text typed after Backspace.
// Returns the new typed text, or nullopt when the key means nothing for this mark.
std::optional<QString> typedValue(const AnswerKey& key, const OpenMark& mark, const QString& typed,
                                  QChar keyText);

// Settles the mark with `value` (the proposal when empty) in one write transaction:
// its 结果, 处理人 and 处理时间, and what the value says: an answer's 作答 row (the response,
// its points by the key in the student's 卷型, or the score typed for a subjective
// question; 来源 手工), the page's student for a 考号 (which must be on the roster), the
// student's 卷型 (and the objective results read from sheets scored again in it), or 缺考.
// Refused, saying why, for a value that is not right for the mark (a letter past the
// options, a score above the question's, a 考号 not on the roster), or a mark settled
// meanwhile.
Status settleMark(clsCurrentDb& db, const Exam& exam, const AnswerKey& key, const OpenMark& mark,
                  const QString& value, const QString& user, const QDateTime& when = {});

} // namespace juanzi
