#include "moodlexml.h"
#include "core/questiontypes.h"
#include <QRegularExpression>
#include <pugixml.hpp>
#include <sstream>

namespace juanzi {
namespace {

const QString kQuestionDocumentNote = QStringLiteral("题目文档");
const QString kFormulaDocumentNote = QStringLiteral("公式文档");
const QString kAnswerDocumentNote = QStringLiteral("答案文档");

// The line a named document adds to a text: "\n（题目文档：电路.docx）".
QString documentNote(const QString& label, const QString& name) {
    return name.isEmpty() ? QString() : QStringLiteral("\n（%1：%2）").arg(label, name);
}

QString decodeEntity(const QString& entity) {
    static const QHash<QString, QString> named{{QStringLiteral("lt"), QStringLiteral("<")},
                                               {QStringLiteral("gt"), QStringLiteral(">")},
                                               {QStringLiteral("amp"), QStringLiteral("&")},
                                               {QStringLiteral("quot"), QStringLiteral("\"")},
                                               {QStringLiteral("apos"), QStringLiteral("'")},
                                               {QStringLiteral("nbsp"), QStringLiteral(" ")}};
    if (entity.startsWith(u'#')) {
        bool ok = false;
        const uint code = entity.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                              ? entity.mid(2).toUInt(&ok, 16)
                              : entity.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF)
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    }
    return named.value(entity, u'&' + entity + u';');
}

QString htmlToText(QString html) {
    static const QRegularExpression sourceBreak(QStringLiteral("\\s*\\n\\s*"));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>|</(p|div|li|h[1-6])>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(
        QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    html.replace(sourceBreak, QStringLiteral(" "));
    html.replace(lineBreak, QStringLiteral("\n"));
    html.remove(tag);
    QString text;
    int last = 0;
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += html.mid(last, match.capturedStart() - last) + decodeEntity(match.captured(1));
        last = match.capturedEnd();
    }
    text += html.mid(last);
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(u'\n').trimmed();
}

// The text of a Moodle text element (<questiontext>, <answer>, …), plain.
QString textOf(const pugi::xml_node& node) {
    const QString text = QString::fromUtf8(node.child("text").text().get());
    return QString::fromUtf8(node.attribute("format").value()) == QStringLiteral("html")
               ? htmlToText(text)
               : text.trimmed();
}

QString unescapeCloze(const QString& text) {
    QString plain;
    for (int i = 0; i < text.size(); ++i)
        plain += text[i] == u'\\' && i + 1 < text.size() ? text[++i] : text[i];
    return plain;
}

QString escapeCloze(const QString& text) {
    static const QString special = QStringLiteral("\\}~#/\"");
    QString escaped;
    for (const QChar c : text)
        escaped += special.contains(c) ? QString(u'\\') + c : QString(c);
    return escaped;
}

// The right answer of one cloze field's answer list ("=北京#对~%0%上海"): the first
// marked "=" or "%100%", without its feedback.
QString clozeAnswer(const QString& list) {
    static const QRegularExpression unescapedTilde(QStringLiteral("(?<!\\\\)~"));
    static const QRegularExpression feedback(QStringLiteral("(?<!\\\\)#.*$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QStringList answers = list.split(unescapedTilde);
    QString right = answers.first();
    for (const QString& answer : answers) {
        if (answer.startsWith(u'=') || answer.startsWith(QStringLiteral("%100%"))) {
            right = answer.mid(answer.startsWith(u'=') ? 1 : 5);
            break;
        }
    }
    return unescapeCloze(right.remove(feedback)).trimmed();
}

void readCloze(ExchangeQuestion& question) {
    static const QRegularExpression field(
        QStringLiteral("\\{\\d*:([A-Z_]+):((?:\\\\.|[^}\\\\])*)\\}"));
    static const QStringList shortAnswer{
        QStringLiteral("SHORTANSWER"),   QStringLiteral("SA"),  QStringLiteral("MW"),
        QStringLiteral("SHORTANSWER_C"), QStringLiteral("SAC"), QStringLiteral("MWC")};
    QString stem;
    int last = 0;
    for (auto it = field.globalMatch(question.stem); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!shortAnswer.contains(match.captured(1))) {
            question.skipped = QStringLiteral("完形填空中有%1小题，只能导入简答（SHORTANSWER）空")
                                   .arg(match.captured(1));
            question.blanks.clear();
            return;
        }
        question.blanks << clozeAnswer(match.captured(2));
        stem += question.stem.mid(last, match.capturedStart() - last) + kBlankMark;
        last = match.capturedEnd();
    }
    stem += question.stem.mid(last);
    question.stem = stem;
    if (question.blanks.size() > kMaxBlanks)
        question.skipped = tooManyBlanks(question.blanks.size());
    else if (question.blanks.isEmpty())
        question.skipped = QStringLiteral("完形填空中没有空");
    else
        question.type = kFillIn;
}

void readMultichoice(const pugi::xml_node& node, ExchangeQuestion& question) {
    const QString single = QString::fromUtf8(node.child("single").text().get()).trimmed();
    if (single == QStringLiteral("false") || single == QStringLiteral("0")) {
        question.skipped = unsupportedKind(QStringLiteral("多选题"));
        return;
    }
    QList<OfferedOption> options;
    for (const pugi::xml_node& answer : node.children("answer"))
        options << OfferedOption{textOf(answer), answer.attribute("fraction").as_double()};
    takeChoiceOptions(options, QStringLiteral("没有满分（fraction=\"100\"）的选项，不知正确答案"),
                      question);
}

void readShortAnswer(const pugi::xml_node& node, ExchangeQuestion& question) {
    QStringList right;
    for (const pugi::xml_node& answer : node.children("answer")) {
        if (answer.attribute("fraction").as_double() >= 100)
            right << textOf(answer);
    }
    if (right.isEmpty()) {
        question.skipped = QStringLiteral("简答题（shortanswer）没有满分答案");
        return;
    }
    question.type = kFillIn;
    question.blanks << right.takeFirst();
    if (!right.isEmpty())
        question.problems << otherAnswersDropped(right);
}

void removeNote(QString& text, const QString& label, const QString& name) {
    const QString note = documentNote(label, name);
    if (!note.isEmpty() && text.endsWith(note))
        text.chop(note.size());
}

ExchangeQuestion readQuestion(const pugi::xml_node& node) {
    ExchangeQuestion question;
    const QString type = QString::fromUtf8(node.attribute("type").value());
    question.stem = textOf(node.child("questiontext"));
    if (type == QStringLiteral("multichoice")) {
        readMultichoice(node, question);
    } else if (type == QStringLiteral("shortanswer")) {
        readShortAnswer(node, question);
    } else if (type == QStringLiteral("multianswer")) {
        readCloze(question);
    } else if (type == QStringLiteral("essay")) {
        question.type = kShortAnswer;
        question.answer = textOf(node.child("graderinfo"));
    } else if (type == QStringLiteral("truefalse")) {
        question.skipped = unsupportedKind(QStringLiteral("判断题"));
    } else if (type == QStringLiteral("matching")) {
        question.skipped = unsupportedKind(QStringLiteral("匹配题"));
    } else if (type == QStringLiteral("numerical")) {
        question.skipped = unsupportedKind(QStringLiteral("数值题"));
    } else {
        question.skipped = unsupportedKind(QStringLiteral("Moodle 题型“%1”").arg(type));
    }
    ExchangeQuestion carried;
    for (const pugi::xml_node& tag : node.child("tags").children("tag"))
        takeCarriedField(QString::fromUtf8(tag.child("text").text().get()), carried);
    applyCarried(carried, question);
    removeNote(question.stem, kQuestionDocumentNote, question.questionDocument);
    removeNote(question.stem, kFormulaDocumentNote, question.formulaDocument);
    removeNote(question.answer, kAnswerDocumentNote, question.answerDocument);
    return question;
}

// Writing.

// Sets an element's text without the control characters XML 1.0 cannot hold.
void setText(pugi::xml_node node, QString text) {
    text.removeIf([](QChar c) { return c < u' ' && c != u'\t' && c != u'\n' && c != u'\r'; });
    node.text().set(text.toUtf8().constData());
}

void addText(pugi::xml_node parent, const char* name, const QString& text) {
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("format") = "plain_text";
    setText(node.append_child("text"), text);
}

void addValue(pugi::xml_node parent, const char* name, const char* value) {
    parent.append_child(name).text().set(value);
}

void addAnswer(pugi::xml_node parent, const QString& text, bool right) {
    pugi::xml_node answer = parent.append_child("answer");
    answer.append_attribute("fraction") = right ? "100" : "0";
    answer.append_attribute("format") = "plain_text";
    setText(answer.append_child("text"), text);
    addText(answer, "feedback", QString());
}

// The stem with each blank mark ("__" or longer) in turn replaced by a cloze field; fields
// left over go to the end.
QString clozeStem(const ExchangeQuestion& question) {
    static const QRegularExpression mark(QStringLiteral("_{2,}"));
    const auto field = [&](int i) {
        return QStringLiteral("{1:SHORTANSWER:=%1}").arg(escapeCloze(question.blanks[i]));
    };
    QString text;
    int last = 0;
    int blank = 0;
    for (auto it = mark.globalMatch(question.stem);
         it.hasNext() && blank < question.blanks.size();) {
        const QRegularExpressionMatch match = it.next();
        text += question.stem.mid(last, match.capturedStart() - last) + field(blank++);
        last = match.capturedEnd();
    }
    text += question.stem.mid(last);
    for (; blank < question.blanks.size(); ++blank)
        text += u' ' + field(blank);
    return text;
}

const char* moodleType(const ExchangeQuestion& question) {
    if (question.type == kChoice)
        return "multichoice";
    if (question.type == kFillIn)
        return question.blanks.size() == 1 ? "shortanswer" : "multianswer";
    return "essay";
}

void addTypeParts(pugi::xml_node node, const ExchangeQuestion& question) {
    if (question.type == kChoice) {
        addValue(node, "single", "true");
        addValue(node, "shuffleanswers", "false");
        addValue(node, "answernumbering", "ABCD");
        for (int i = 0; i < 4; ++i)
            addAnswer(node, question.options[i], question.answer == QChar(u'A' + i));
    } else if (question.type == kFillIn && question.blanks.size() == 1) {
        addValue(node, "usecase", "0");
        addAnswer(node, question.blanks.first(), true);
    } else if (question.type != kFillIn) {
        addValue(node, "responseformat", "editor");
        addValue(node, "responserequired", "1");
        addValue(node, "responsefieldlines", "15");
        addValue(node, "attachments", "0");
        addValue(node, "attachmentsrequired", "0");
        addText(node, "graderinfo",
                question.answer + documentNote(kAnswerDocumentNote, question.answerDocument));
        addText(node, "responsetemplate", QString());
    }
}

void addQuestion(pugi::xml_node quiz, const ExchangeQuestion& question) {
    pugi::xml_node node = quiz.append_child("question");
    node.append_attribute("type") = moodleType(question);
    setText(node.append_child("name").append_child("text"), questionTitle(question));
    const QString stem = question.type == kFillIn && question.blanks.size() > 1
                             ? clozeStem(question)
                             : question.stem;
    addText(node, "questiontext",
            stem + documentNote(kQuestionDocumentNote, question.questionDocument) +
                documentNote(kFormulaDocumentNote, question.formulaDocument));
    addText(node, "generalfeedback", QString());
    addValue(node, "defaultgrade", "1");
    addValue(node, "penalty", "0.3333333");
    addValue(node, "hidden", "0");
    addTypeParts(node, question);
    const QStringList tags = carriedFields(question);
    if (tags.isEmpty())
        return;
    pugi::xml_node tagList = node.append_child("tags");
    for (const QString& tag : tags)
        setText(tagList.append_child("tag").append_child("text"), tag);
}

// Why a question cannot be written; empty when it can.
QString notWritable(const ExchangeQuestion& question) {
    if (question.type == kChoice && !isChoiceLetter(question.answer))
        return wrongChoiceAnswer(question.answer);
    if (question.type == kFillIn && question.blanks.isEmpty())
        return QStringLiteral("填空题没有答案（K1），未导出");
    return {};
}

} // namespace

Result<ExchangeRead> readMoodleXml(const QByteArray& bytes) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), bytes.size());
    if (!parsed)
        return fail(QStringLiteral("不是有效的 XML：%1（第 %2 字节处）")
                        .arg(QString::fromUtf8(parsed.description()))
                        .arg(parsed.offset));
    const pugi::xml_node quiz = document.child("quiz");
    if (!quiz)
        return fail(QStringLiteral("不是 Moodle XML 题目文件：缺少根元素 <quiz>"));
    ExchangeRead read;
    int number = 0;
    for (const pugi::xml_node& node : quiz.children("question")) {
        if (QString::fromUtf8(node.attribute("type").value()) == QStringLiteral("category"))
            continue;
        ExchangeQuestion question = readQuestion(node);
        question.position = ++number;
        read.questions << question;
    }
    return read;
}

ExchangeWrite writeMoodleXml(const QList<ExchangeQuestion>& questions) {
    ExchangeWrite written;
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node quiz = document.append_child("quiz");
    for (int i = 0; i < questions.size(); ++i) {
        const QString problem = notWritable(questions[i]);
        if (problem.isEmpty()) {
            addQuestion(quiz, questions[i]);
            ++written.written;
        } else {
            written.notes << exportNote(i, questions[i], problem);
        }
    }
    std::ostringstream stream;
    document.save(stream, "  ", pugi::format_default, pugi::encoding_utf8);
    written.data = QByteArray::fromStdString(stream.str());
    return written;
}

} // namespace juanzi
