#include "aikenformat.h"
#include "core/questiontypes.h"
#include <QRegularExpression>

namespace juanzi {
namespace {

// One question while its lines are read.
struct Pending {
    ExchangeQuestion question;
    QStringList stem;
    QStringList options;

    bool started() const { return !stem.isEmpty(); }

    ExchangeQuestion finish(const QString* answer) {
        question.stem = stem.join(u'\n');
        if (options.size() < kMinOptions || options.size() > kMaxOptions) {
            question.skipped = wrongOptionCount(options.size());
        } else {
            question.type = kChoice;
            std::copy(options.cbegin(), options.cend(), question.options.begin());
        }
        if (answer)
            question.answer = answer->trimmed();
        else if (question.skipped.isEmpty())
            question.problems << QStringLiteral("缺少“ANSWER: 字母”一行");
        return question;
    }
};

QString oneLine(const QString& text, bool* changed) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    *changed = *changed || line != text;
    return line;
}

} // namespace

ExchangeRead readAiken(const QString& text) {
    static const QRegularExpression option(QStringLiteral("^([A-Z])\\s*[.)．、）]\\s*(.*)$"));
    static const QRegularExpression answer(QStringLiteral("^ANSWER\\s*[:：]\\s*(.*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    ExchangeRead read;
    Pending pending;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch isAnswer = answer.match(line);
        const QRegularExpressionMatch isOption = option.match(line);
        if (isAnswer.hasMatch() && pending.started()) {
            const QString letter = isAnswer.captured(1);
            read.questions << pending.finish(&letter);
            pending = {};
        } else if (isOption.hasMatch() && pending.started() &&
                   (!pending.options.isEmpty() || isOption.captured(1) == QStringLiteral("A"))) {
            pending.options << isOption.captured(2).trimmed();
        } else {
            if (!pending.options.isEmpty()) {
                read.questions << pending.finish(nullptr);
                pending = {};
            }
            if (!pending.started())
                pending.question.position = i + 1;
            pending.stem << line;
        }
    }
    if (pending.started())
        read.questions << pending.finish(nullptr);
    return read;
}

ExchangeWrite writeAiken(const QList<ExchangeQuestion>& questions) {
    ExchangeWrite written;
    QString text;
    for (int i = 0; i < questions.size(); ++i) {
        const ExchangeQuestion& question = questions[i];
        if (question.type != kChoice) {
            written.notes << exportNote(
                i, question, QStringLiteral("Aiken 只能写选择题，%1未导出").arg(question.type));
            continue;
        }
        if (const QString wrong = unexportableAnswer(question); !wrong.isEmpty()) {
            written.notes << exportNote(i, question, wrong);
            continue;
        }
        bool joined = false;
        text += oneLine(question.stem, &joined) + u'\n';
        const QStringList options = offeredOptions(question);
        for (int k = 0; k < options.size(); ++k)
            text += QStringLiteral("%1. %2\n").arg(optionLetter(k), oneLine(options[k], &joined));
        text += QStringLiteral("ANSWER: %1\n\n").arg(question.answer);
        ++written.written;
        if (joined)
            written.notes << exportNote(i, question,
                                        QStringLiteral("Aiken 每项只占一行，换行已改为空格"));
    }
    written.data = text.toUtf8();
    return written;
}

} // namespace juanzi
