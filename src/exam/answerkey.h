#pragma once
#include "compose/multichoicescoring.h"
#include "core/result.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace juanzi {

class clsCurrentDb;
struct Exam;

// How a question is answered on a sheet.
enum class AnswerKind {
    Choice,      // 选择题: one letter of its options
    MultiChoice, // 多选题: one or more letters
    TrueFalse,   // 判断题: 对 or 错
    Subjective,  // every other type: a score given by the teacher
};

// One question of an exam's paper, numbered as the standard paper numbers it.
struct KeyItem {
    int number = 0; // 1…n through the whole paper
    QString type;   // its question type
    AnswerKind kind = AnswerKind::Subjective;
    int options = 0; // 2…6 for 选择题 and 多选题, 2 for 判断题, 0 for the others
    double fullScore = 0;
    // The right answer per version letter (empty letter for a paper without versions), as
    // that version prints it: letters in order ("AC") for 选择题 and 多选题, 对 or 错 for a
    // 判断题; empty for a subjective question, or when the bank holds no answer usable.
    QMap<QString, QString> keys;
    // The order in which each version prints the options of a 选择题 or 多选题, as 试卷.选项顺序
    // holds it ("CADB"); empty for the stored order.
    QMap<QString, QString> orders;
    // The question in the bank (试卷.题目编号 of the first version's row): its statistics
    // and 知识点 are kept by type and this ID.
    QVariant questionId;
};

// The answer key of an exam: every question of its paper in the order of the standard paper
// (the sections in the order of questionTypes(), within one the rows as written), with its
// type, score and right answer in each version.
class AnswerKey {
public:
    // Reads the key of every paper of the exam. Fails, saying which, when a paper is gone,
    // a score is no number or the versions differ in their questions' types or scores.
    static Result<AnswerKey> read(const clsCurrentDb& db, const Exam& exam);

    const QVector<KeyItem>& items() const { return items_; }
    // The question numbered `number`; null when the paper has none.
    const KeyItem* item(int number) const;
    // The version letters (empty for a paper without versions).
    const QStringList& versions() const { return versions_; }
    const MultiChoiceScoring& multiChoiceScoring() const { return rule_; }
    double fullMarks() const;

    // A response in its stored form for that question: letters upper-case, in order, each
    // once ("ca" → "AC"; for a 选择题 several letters stay as marked, to score 0); 对/错 for a
    // 判断题 from any spelling (T/F, √/×); empty when the text is none of these.
    QString normalised(const KeyItem& item, const QString& response) const;

    // The points an objective response earns in `version` (empty or unknown: the first):
    // 选择题 and 判断题 the full score when it is exactly the key, else 0; 多选题 by the
    // paper's rule. An empty response earns 0. nullopt for a subjective question or one
    // whose key is unknown.
    std::optional<double> score(const KeyItem& item, const QString& version,
                                const QString& response) const;
    // The option letters of a response marked on `version`'s paper (empty or unknown: the
    // first) as the first version letters those options: under "BADC" a B-version "A" is the
    // first version's "B" when that prints the stored order. Any other character stays; a
    // question other than a 选择题 or 多选题 keeps the response as it is.
    QString firstVersionLetters(const KeyItem& item, const QString& version,
                                const QString& response) const;
    // A teacher's score for a subjective question: the value when it lies in 0…full score
    // and is a multiple of 0.5; nullopt otherwise.
    static std::optional<double> givenScore(const KeyItem& item, double value);

private:
    QVector<KeyItem> items_;
    QStringList versions_;
    MultiChoiceScoring rule_;
};

} // namespace juanzi
