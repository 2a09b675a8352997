#pragma once
#include "examfixture.h"

#include "exam/answerkey.h"
#include "exam/examsheets.h"
#include "sheet/sheetlayout.h"
#include "support/omrsheets.h"

#include <QMap>

namespace juanzi::test {

// Sheets of the exam as the sheet writer lays them out, marked as a student would.
struct Sheets {
    SheetLayout layout;
    AnswerKey key;
    const SheetPageGeometry& page() const { return layout.geometry.pages.first(); }

    // The index of `question`'s option `value` among the page's bubbles.
    int bubble(int question, const QString& value) const {
        for (int i = 0; i < page().bubbles.size(); ++i)
            if (page().bubbles[i].question == question && page().bubbles[i].value == value)
                return i;
        return -1;
    }
    int scoreCell(int question, const QString& value) const {
        for (int i = 0; i < page().scoreCells.size(); ++i)
            if (page().scoreCells[i].question == question && page().scoreCells[i].value == value)
                return i;
        return -1;
    }

    // Marks `answers` (question → letters as printed, T/F for 判断) and teacher scores
    // (question → strip values).
    SheetMarks marked(const QMap<int, QString>& answers,
                      const QMap<int, QStringList>& scores) const {
        SheetMarks m = noMarks(page());
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            for (const QChar letter : it.value())
                m.bubbles[bubble(it.key(), letter)] = Mark::Dark;
        for (auto it = scores.cbegin(); it != scores.cend(); ++it)
            for (const QString& v : it.value())
                m.scores[scoreCell(it.key(), v)] = Mark::Dark;
        return m;
    }

    QImage image(const SheetFace& face, const SheetMarks& marks) const {
        const double s = 200 / 25.4;
        return paintLaidOutSheet(
            layout, 0, face, marks,
            QSize(static_cast<int>(page().width * s), static_cast<int>(page().height * s)),
            QTransform::fromScale(s, s));
    }
};

// The exam's sheets as `answer-sheet` lays them out (A4).
inline Sheets sheetsOf(ExamBank& bank, const Exam& exam) {
    return Sheets{layOutSheet(valueOf(examSheetPaper(bank.db, exam))),
                  valueOf(AnswerKey::read(bank.db, exam))};
}

} // namespace juanzi::test
