#pragma once
#include "exchangequestion.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace juanzi {

class clsCurrentDb;

// What becomes of a question the bank (or an earlier row of the file) already holds: the
// same stem, options, answer and blanks once each is normalised (normalizedStem). The same
// stem with other options or another answer is another question.
enum class DuplicatePolicy { Skip, Keep };

struct ImportOptions {
    QString course;     // for questions that name none; empty: none given
    QString difficulty; // for questions that name none; empty: none given
    DuplicatePolicy duplicates = DuplicatePolicy::Skip;
};

// What an import would do, shown before anything is written.
struct ImportPreview {
    // Every question read, in the file's order, with the options' defaults filled in. One
    // whose `skipped` is empty is imported; `problems` are shown and do not stop it.
    QList<ExchangeQuestion> questions;
    QStringList notes;      // about the file as a whole (ignored columns, …)
    QStringList newCourses; // courses the import creates, in the order first named

    int importable() const;
};

// Fills in the options' course and difficulty and checks each question: an empty stem, a
// type that is none of the seven, a 选择题 or 多选题 of fewer than two options or whose
// answer is not one (选择题) or some (多选题) of its letters, a 判断题 answer that is no
// spelling of 对 or 错 (trueFalseAnswer), more blanks than K1…K5, a difficulty that is not one the
// editors offer, no course; a question the bank already holds for the type, or that an earlier
// question of the file is (skipped or only marked, as the options say), naming which; the same stem
// alone is only noted. A course not yet in 课程 is named
// in newCourses. Reads the bank, never writes it.
ImportPreview previewImport(const clsCurrentDb& db, ExchangeRead read,
                            const ImportOptions& options);

} // namespace juanzi
