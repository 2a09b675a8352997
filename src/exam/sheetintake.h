#pragma once
#include "core/cancel.h"
#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace juanzi {

class clsCurrentDb;
struct Exam;

// Reading a batch of scanned answer sheets into an exam: every page read (or refused, with
// its reason) is kept in 答题卡页, each reading of a student on the roster goes into 作答
// (来源 答题卡, scored by the paper's key in the student's version, teacher strips as given),
// and whatever a person should check goes into 阅卷标记. A page whose pixels were read
// before for this exam is recognised by its 指纹 and stores nothing again.

struct SheetIntakeRequest {
    QStringList files;
    int jobs = 0; // pages read at once; 0: one per core
    QString user; // 读取人 and 修改人
    const CancelToken* cancel = nullptr;
    std::function<void(int done, int total)> progress;
    // Runs the reading of the files, which reaches no database (a window's dialog); its
    // token, not `cancel`, then stops the reading. Empty: read here.
    SlowRunner reading = {};
};

// One page as the batch's list shows it.
struct SheetIntakeRow {
    QString file;
    int filePage = 1;
    bool read = false;   // read now or before; false: refused (reason)
    bool before = false; // read already by an earlier batch: nothing stored now
    QString reason;
    QString studentId, name, version;
    // Per question 1…n of the key: the letters (判断 as T/F), a teacher score, "?" for an
    // uncertain reading, empty for none or a question on another page.
    QStringList answers;
    double score = 0;  // the points of this page's readings
    QStringList flags; // what is to be checked: "考号", "q3", "重号", …
};

struct SheetIntake {
    int questions = 0; // n of the key
    QVector<SheetIntakeRow> rows;
    int read = 0, refused = 0, before = 0, checks = 0;
    bool cancelled = false; // the reading stopped early: the pages read so far are kept,
    int unread = 0;         // these not yet read are left out of the rows and the bank
};

// Reads the files as sheets of `exam`. Fails only when the exam's paper or key cannot be
// read or the bank cannot be written; a page that cannot be read is a row with its reason.
Result<SheetIntake> readSheetsIntoExam(clsCurrentDb& db, const Exam& exam,
                                       const SheetIntakeRequest& request);

// The rows as CSV: file,page,考号,姓名,卷型,q1,…,qn,score,flags (flags joined by ";";
// a refused page's reason there).
QByteArray sheetIntakeCsv(const SheetIntake& intake);

} // namespace juanzi
