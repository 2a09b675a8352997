/*
 * Turns the papers of an exam into one list of questions and marks responses against it. read()
 * takes the first paper as the base and merges the keys and option orders of the later ones into
 * it by position, so question n has to match in every version. Scoring brings a response to the
 * same stored form as the key and then compares the two.
 */
#include "answerkey.h"

#include "compose/optionorder.h"
#include "compose/paperinfo.h"
#include "core/answerforms.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "examstore.h"
#include "ooxml/reportfailure.h"
#include "report/paperreading.h"

#include <cmath>

namespace juanzi {

namespace {

AnswerKind kindOf(const QString& type) {
    if (type == kChoice)
        return AnswerKind::Choice;
    if (type == kMultiChoice)
        return AnswerKind::MultiChoice;
    if (type == kTrueFalse)
        return AnswerKind::TrueFalse;
    // A type that matches none of the three above ends here, so score() gives it no points by
    // itself.
    return AnswerKind::Subjective;
}

// The questions of one paper in the standard paper's order, with their keys under `version`.
QVector<KeyItem> itemsOf(const clsCurrentDb& db, const QString& paper, const QString& version) {
    PaperReading reading(db, paper);
    reading.readRecords();
    QVector<KeyItem> items;
    for (const QString& type : questionTypes()) {
        // A row names its section by its index in sectionTypes(), while the outer loop follows
        // questionTypes(); the index is looked up so that the two orders may differ.
        const int s = int(sectionTypes().indexOf(type));
        for (const PaperRow& row : reading.rows()) {
            if (row.section != s)
                continue;
            KeyItem item;
            // Counts on across sections: after ten questions in the first, the next section starts
            // at 11. item() relies on number being the index plus one.
            item.number = int(items.size()) + 1;
            item.type = type;
            item.kind = kindOf(type);
            item.fullScore = row.score;
            item.questionId = row.questionId;
            const QuestionRecord q = reading.question(row);
            switch (item.kind) {
            case AnswerKind::Choice:
            case AnswerKind::MultiChoice:
                item.options = int(q.options.size());
                // The same function normalises responses with the same option count, which lets
                // score() compare plain strings.
                item.keys.insert(version, multiChoiceAnswer(q.answer, item.options));
                item.orders.insert(version, appliedOrder(q.options, q.answer, row.optionOrder));
                break;
            case AnswerKind::TrueFalse:
                item.options = 2;
                item.keys.insert(version, trueFalseAnswer(q.answer));
                break;
            case AnswerKind::Subjective:
                item.keys.insert(version, QString());
                break;
            }
            items << item;
        }
    }
    return items;
}

} // namespace

Result<AnswerKey> AnswerKey::read(const clsCurrentDb& db, const Exam& exam) {
    AnswerKey key;
    key.versions_ = exam.versions;
    for (int v = 0; v < exam.papers.size(); ++v) {
        const QString& paper = exam.papers.at(v);
        // Gives an empty version letter when the exam lists none for this paper.
        const QString version = exam.versions.value(v);
        QVector<KeyItem> items;
        try {
            items = itemsOf(db, paper, version);
        } catch (const ReportFailure& e) {
            return fail(QStringLiteral("试卷“%1”无法使用:%2").arg(paper, e.text()));
        }
        if (items.isEmpty())
            return fail(QStringLiteral("试卷“%1”中没有题目,请检查考试所用的试卷").arg(paper));
        // The first paper alone supplies the question IDs and the multiple-choice rule; later
        // papers add only keys and orders.
        if (v == 0) {
            key.items_ = items;
            const std::optional<PaperInfo> info = readPaperInfo(db, paper);
            key.rule_ = info ? info->multiChoiceScoring : MultiChoiceScoring{};
            continue;
        }
        // Has to come before the loop below, which indexes both lists with the same i.
        if (items.size() != key.items_.size())
            return fail(QStringLiteral("试卷“%1”的题数与“%2”不同,不能作为同一考试的两个卷型")
                            .arg(paper, exam.papers.first()));
        for (int i = 0; i < items.size(); ++i) {
            KeyItem& first = key.items_[i];
            if (items.at(i).type != first.type || items.at(i).fullScore != first.fullScore ||
                items.at(i).options != first.options)
                return fail(QStringLiteral("试卷“%1”的第%2题与“%3”的题型、选项数或分值不同,"
                                           "不能作为同一考试的两个卷型")
                                .arg(paper)
                                .arg(i + 1)
                                .arg(exam.papers.first()));
            first.keys.insert(version, items.at(i).keys.value(version));
            first.orders.insert(version, items.at(i).orders.value(version));
        }
    }
    return key;
}

const KeyItem* AnswerKey::item(int number) const {
    // The pointer leads into items_, so it must not outlive this key.
    return number >= 1 && number <= items_.size() ? &items_.at(number - 1) : nullptr;
}

double AnswerKey::fullMarks() const {
    double sum = 0;
    for (const KeyItem& item : items_)
        sum += item.fullScore;
    return sum;
}

QString AnswerKey::normalised(const KeyItem& item, const QString& response) const {
    switch (item.kind) {
    case AnswerKind::Choice:
    case AnswerKind::MultiChoice:
        return multiChoiceAnswer(response, item.options);
    case AnswerKind::TrueFalse:
        return trueFalseAnswer(response);
    case AnswerKind::Subjective:
        break;
    }
    return {};
}

std::optional<double> AnswerKey::score(const KeyItem& item, const QString& version,
                                       const QString& response) const {
    if (item.kind == AnswerKind::Subjective)
        return std::nullopt;
    // Whether the version is present decides, not whether its key is empty: a known version
    // without a usable answer stays unscored and does not borrow the first version's key.
    const QString right = item.keys.contains(version) ? item.keys.value(version)
                                                      : item.keys.value(versions_.value(0));
    // Tested before the response, so a blank answer to a question without a key gives nullopt, not
    // 0.
    if (right.isEmpty())
        return std::nullopt;
    const QString given = normalised(item, response);
    if (given.isEmpty())
        return 0.0;
    if (item.kind == AnswerKind::MultiChoice)
        return multiChoicePoints(rule_, item.fullScore, right, given);
    return given == right ? item.fullScore : 0.0;
}

QString AnswerKey::firstVersionLetters(const KeyItem& item, const QString& version,
                                       const QString& response) const {
    if (item.kind != AnswerKind::Choice && item.kind != AnswerKind::MultiChoice)
        return response;
    const QString first = versions_.value(0);
    const QString reference = item.orders.value(first);
    const QString printed = item.orders.contains(version) ? item.orders.value(version) : reference;
    // Equal orders print the same letters, so nothing needs mapping.
    if (printed == reference)
        return response;
    QString mapped = response;
    // With "BADC" printed and "CADB" as reference, a marked "A" is stored option B, which stands
    // fourth in the reference and becomes "D". Letters keep their places: "AB" can turn into "BA",
    // which normalised() puts in order.
    for (QChar& c : mapped) {
        const QChar letter = c.toUpper();
        const int at = letter.unicode() - u'A';
        if (at < 0 || at >= item.options || (!printed.isEmpty() && at >= printed.size()))
            continue;
        // The stored option this letter prints, then its letter on the first version.
        const QChar stored = printed.isEmpty() ? letter : printed.at(at);
        const int there =
            reference.isEmpty() ? stored.unicode() - u'A' : int(reference.indexOf(stored));
        // A stored option missing from the reference order leaves the letter as marked.
        if (there >= 0)
            c = optionLetter(there);
    }
    return mapped;
}

std::optional<double> AnswerKey::givenScore(const KeyItem& item, double value) {
    // Written as !(value >= 0) so that NaN is refused too. Doubling tests for half points: 2.5
    // gives 5 with no remainder, 2.3 gives 4.6 and is refused.
    if (!(value >= 0) || value > item.fullScore || std::fmod(value * 2, 1.0) != 0)
        return std::nullopt;
    return value;
}

} // namespace juanzi
