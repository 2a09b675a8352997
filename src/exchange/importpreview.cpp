#include "importpreview.h"

#include "bank/bankstore.h"
#include "bank/docfolder.h"
#include "bank/picturestore.h"
#include "bank/stemnormal.h"
#include "core/answerforms.h"
#include "core/conversions.h"
#include "core/questiontypes.h"
#include "exchangestore.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace juanzi {

namespace {

const QString kListSeparator = QStringLiteral("、");

void trimFields(ExchangeQuestion& q) {
    for (QString* field :
         {&q.type, &q.stem, &q.answer, &q.difficulty, &q.course, &q.knowledgePoint,
          &q.cognitiveLevel, &q.questionDocument, &q.answerDocument, &q.formulaDocument})
        *field = field->trimmed();
    for (QString& option : q.options)
        option = option.trimmed();
    for (QString& blank : q.blanks)
        blank = blank.trimmed();
    while (!q.blanks.isEmpty() && q.blanks.last().isEmpty())
        q.blanks.removeLast();
}

// "A、B、C、D" for four options.
QString letterList(int count) {
    QStringList letters;
    for (int i = 0; i < count; ++i)
        letters << QString(optionLetter(i));
    return letters.join(kListSeparator);
}

// What stops a 选择题 or 多选题 from being imported: fewer than two options, or an answer
// that is not one (选择题) or some (多选题) of their letters. An empty option before the
// last one written is only a warning.
void checkOptions(ExchangeQuestion& q, QStringList& blocking) {
    const QStringList options(q.options.cbegin(), q.options.cend());
    const int count = optionCount(options);
    if (count < kMinOptions) {
        blocking << QStringLiteral("%1至少要有两个选项（A、B）").arg(q.type);
        return;
    }
    const QString letters = letterList(count);
    const QString answer = multiChoiceAnswer(q.answer, count);
    if (q.type == kChoice) {
        if (q.answer.isEmpty())
            blocking << QStringLiteral("选择题没有答案（应为 %1 之一）").arg(letters);
        else if (answer.size() == 1 && q.answer.size() == 1)
            q.answer = answer;
        else
            blocking << QStringLiteral("选择题的答案“%1”不是 %2 之一").arg(q.answer, letters);
    } else if (q.answer.isEmpty()) {
        blocking << QStringLiteral("多选题没有答案（应为 %1 中的一个或几个字母）").arg(letters);
    } else if (!answer.isEmpty()) {
        q.answer = answer;
    } else {
        blocking << QStringLiteral("多选题的答案“%1”不全是 %2 中的字母").arg(q.answer, letters);
    }
    QStringList empty;
    for (int i = 0; i < count; ++i)
        if (q.options[i].isEmpty())
            empty << QString(optionLetter(i));
    if (!empty.isEmpty())
        q.problems << QStringLiteral("选项 %1 是空的").arg(empty.join(kListSeparator));
}

void checkTrueFalse(ExchangeQuestion& q, QStringList& blocking) {
    const QString answer = trueFalseAnswer(q.answer);
    if (!answer.isEmpty())
        q.answer = answer;
    else if (q.answer.isEmpty())
        blocking << QStringLiteral("判断题没有答案（应为“对”或“错”）");
    else
        blocking
            << QStringLiteral("判断题的答案“%1”不是对、错、√、×、正确、错误之一").arg(q.answer);
}

void checkFillIn(const ExchangeQuestion& q, QStringList& blocking) {
    if (q.blanks.size() > kMaxBlanks)
        blocking << tooManyBlanks(q.blanks.size());
    else if (q.blanks.isEmpty())
        blocking << QStringLiteral("填空题没有答案（K1…K5 都是空的）");
}

// The problems that keep a question out of the bank, the options' defaults filled in.
QStringList blockingProblems(ExchangeQuestion& q) {
    QStringList blocking;
    if (q.stem.isEmpty())
        blocking << QStringLiteral("题目是空的");
    if (q.type.isEmpty())
        blocking << QStringLiteral("没有填写题型（应为%1之一）")
                        .arg(questionTypes().join(kListSeparator));
    else if (!isQuestionType(q.type))
        blocking << QStringLiteral("题型“%1”不是%2之一")
                        .arg(q.type, questionTypes().join(kListSeparator));
    else if (hasOptions(q.type))
        checkOptions(q, blocking);
    else if (q.type == kTrueFalse)
        checkTrueFalse(q, blocking);
    else if (q.type == kFillIn)
        checkFillIn(q, blocking);
    if (q.difficulty.isEmpty())
        blocking << QStringLiteral("没有难易度：请在文件中填写，或在导入时选定难易度");
    else if (!difficulties().contains(q.difficulty))
        blocking << QStringLiteral("难易度“%1”不是%2之一")
                        .arg(q.difficulty, difficulties().join(kListSeparator));
    if (q.course.isEmpty())
        blocking << QStringLiteral("没有课程：请在文件中填写，或在导入时选定课程");
    // A picture the bank would refuse: told here, before the import writes anything.
    for (const ExchangePicture& picture : q.pictures)
        if (const QString refusal = pictureRefusal(picture.file); !refusal.isEmpty())
            blocking << QStringLiteral("图片“%1”无法存入题库：%2").arg(picture.name, refusal);
    return blocking;
}

// Document names a question refers to that doc/ does not hold: the paper would miss them.
void checkDocuments(ExchangeQuestion& q) {
    if (!q.document.isEmpty())
        return; // saved into doc/ on import
    for (const QString& name : {q.questionDocument, q.answerDocument, q.formulaDocument})
        if (!name.isEmpty() && !isDocInFolder(name))
            q.problems << QStringLiteral("文档“%1”不在 doc 文件夹中，出卷时会缺少它").arg(name);
}

// A question in the form two are compared in to find the same one typed twice: its stem,
// its options up to the last one written, its answer and its blanks, each normalised
// (normalizedStem); `stem` is its stem so normalised. Empty for a stem that normalises to
// nothing.
QString wholeQuestionKey(const ExchangeQuestion& q, const QString& stem) {
    if (stem.isEmpty())
        return {};
    QStringList parts{stem};
    if (hasOptions(q.type))
        for (const QString& option : offeredOptions(q))
            parts << normalizedStem(option);
    parts << normalizedStem(q.answer);
    QStringList blanks = q.blanks;
    while (!blanks.isEmpty() && blanks.last().trimmed().isEmpty())
        blanks.removeLast();
    for (const QString& blank : blanks)
        parts << normalizedStem(blank);
    return parts.join(QChar(0x1F)); // a character no normalised text holds
}

// A question's keys as it is compared: whole (wholeQuestionKey) and by its stem alone,
// worked out once per question.
struct QuestionKeys {
    explicit QuestionKeys(const ExchangeQuestion& q)
        : stem(normalizedStem(q.stem)), whole(wholeQuestionKey(q, stem)) {}
    QString stem;
    QString whole;
};

// The questions seen so far per type, whole and by stem alone: the bank's, read once per
// type, and the file's importable ones.
class QuestionIndex {
public:
    explicit QuestionIndex(const clsCurrentDb& db) : db_(db) {}

    // Why the question repeats one already held, stem, options and answer alike; empty
    // when it does not.
    QString duplicateOf(const ExchangeQuestion& q, const QuestionKeys& keys) {
        if (keys.whole.isEmpty())
            return {};
        const Seen& bank = bankQuestions(q.type);
        if (const auto id = bank.whole.constFind(keys.whole); id != bank.whole.cend())
            return QStringLiteral("与题库中第%1号%2重复").arg(*id).arg(q.type);
        const Seen& file = file_[q.type];
        if (const auto row = file.whole.constFind(keys.whole); row != file.whole.cend())
            return QStringLiteral("与第%1行重复").arg(*row);
        return {};
    }

    // Whether only the stem repeats one held: then it is another question, said so.
    QString sameStemOnly(const ExchangeQuestion& q, const QuestionKeys& keys) {
        if (keys.stem.isEmpty())
            return {};
        const QString other = QStringLiteral("，选项或答案不同，作为另一道题导入");
        const Seen& bank = bankQuestions(q.type);
        if (const auto id = bank.stems.constFind(keys.stem); id != bank.stems.cend())
            return QStringLiteral("题干与题库中第%1号%2相同").arg(*id).arg(q.type) + other;
        const Seen& file = file_[q.type];
        if (const auto row = file.stems.constFind(keys.stem); row != file.stems.cend())
            return QStringLiteral("题干与第%1行相同").arg(*row) + other;
        return {};
    }

    void add(const ExchangeQuestion& q, const QuestionKeys& keys) {
        file_[q.type].add(keys, q.position);
    }

private:
    // Where each question and each stem first stands: the least ID or the first row.
    struct Seen {
        QHash<QString, qint64> whole;
        QHash<QString, qint64> stems;

        void add(const QuestionKeys& keys, qint64 where) {
            if (keys.whole.isEmpty())
                return;
            // The first one stays.
            if (!whole.contains(keys.whole))
                whole.insert(keys.whole, where);
            if (!stems.contains(keys.stem))
                stems.insert(keys.stem, where);
        }
    };

    const Seen& bankQuestions(const QString& type) {
        auto found = bank_.find(type);
        if (found != bank_.end())
            return *found;
        Seen& seen = bank_[type];
        for (const auto& [id, question] : storedQuestions(db_, type, QString(), QString()))
            seen.add(QuestionKeys(question), id); // in order of ID: the least one stays
        return seen;
    }

    const clsCurrentDb& db_;
    QHash<QString, Seen> bank_;
    QHash<QString, Seen> file_;
};

// The bank's courses, by the key it compares names with.
class CourseIndex {
public:
    explicit CourseIndex(const clsCurrentDb& db) {
        for (const QString& name : courseNames(db))
            inBank_.insert(asciiLowered(name));
    }
    // Whether the bank lacks the course; named in `newCourses` the first time.
    bool created(const QString& course, QStringList& newCourses) {
        // Names differing only in the case of ASCII letters are one course: after "C语言", "c语言"
        // adds nothing to newCourses, and the first spelling stays.
        const QString key = asciiLowered(course);
        if (inBank_.contains(key))
            return false;
        if (!named_.contains(key)) {
            named_.insert(key);
            newCourses << course;
        }
        // True for each question of a new course, not just the first, so each one carries the
        // note.
        return true;
    }

private:
    QSet<QString> inBank_;
    QSet<QString> named_;
};

} // namespace

int ImportPreview::importable() const {
    return std::count_if(questions.cbegin(), questions.cend(),
                         [](const ExchangeQuestion& q) { return q.skipped.isEmpty(); });
}

ImportPreview previewImport(const clsCurrentDb& db, ExchangeRead read,
                            const ImportOptions& options) {
    ImportPreview preview;
    preview.notes = read.notes;
    QuestionIndex seen(db);
    CourseIndex courses(db);
    for (ExchangeQuestion& q : read.questions) {
        trimFields(q);
        if (!q.skipped.isEmpty())
            continue;
        if (q.course.isEmpty())
            q.course = options.course.trimmed();
        if (q.difficulty.isEmpty())
            q.difficulty = options.difficulty.trimmed();
        QStringList blocking = blockingProblems(q);
        std::optional<QuestionKeys> keys;
        if (blocking.isEmpty()) {
            keys.emplace(q);
            const QString duplicate = seen.duplicateOf(q, *keys);
            if (!duplicate.isEmpty())
                (options.duplicates == DuplicatePolicy::Skip ? blocking : q.problems) << duplicate;
            else if (const QString sameStem = seen.sameStemOnly(q, *keys); !sameStem.isEmpty())
                q.problems << sameStem;
        }
        if (!blocking.isEmpty()) {
            q.skipped = blocking.join(QStringLiteral("；"));
            continue;
        }
        seen.add(q, *keys);
        if (courses.created(q.course, preview.newCourses))
            q.problems << QStringLiteral("课程“%1”将新建").arg(q.course);
        checkDocuments(q);
    }
    preview.questions = std::move(read.questions);
    return preview;
}

} // namespace juanzi
