/*
 * Reads Moodle XML into exchange questions and writes such questions as Moodle XML. Reading goes
 * question by question: embedded pictures are taken out of the parsed tree, the texts are turned
 * into the bank's form, a reader for the Moodle type fills in options, blanks or answer, and the
 * tags and then the current category are applied. A question that cannot be taken stays in the
 * result with its reason in skipped. Writing checks each question with notWritable, then builds a
 * new tree in which a category element marks a change of course. Questions refused there are named
 * in the notes.
 */
#include "moodlexml.h"
#include "core/answerforms.h"
#include "core/questiontypes.h"
#include "htmltext.h"
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

namespace juanzi {
namespace {

// These labels are part of the file format: documentNote writes them into the texts and removeNote
// searches for the same wording, so after a change the notes in files written earlier are no
// longer recognised.
const QString kQuestionDocumentNote = QStringLiteral("题目文档");
const QString kFormulaDocumentNote = QStringLiteral("公式文档");
const QString kAnswerDocumentNote = QStringLiteral("答案文档");

// The line a named document adds to a text: "\n（题目文档：电路.docx）".
QString documentNote(const QString& label, const QString& name) {
    return name.isEmpty() ? QString() : QStringLiteral("\n（%1：%2）").arg(label, name);
}

// The text of a Moodle text element (<questiontext>, <answer>, …) in the bank's form.
QString textOf(const pugi::xml_node& node) {
    const QString text = QString::fromUtf8(node.child("text").text().get());
    const QString format = QString::fromUtf8(node.attribute("format").value());
    if (format == QStringLiteral("html"))
        return htmlToText(text);
    // Moodle's own format: HTML whose line breaks are kept.
    if (format == QStringLiteral("moodle_auto_format"))
        return htmlToText(QString(text).replace(u'\n', QStringLiteral("<br>")));
    if (format == QStringLiteral("markdown"))
        return markdownToText(text);
    return mathToMarkup(text).trimmed();
}

// Whether a text element shows a picture: an <img> or a file of its own.
bool showsPicture(const pugi::xml_node& node) {
    // Asked after takeEmbeddedPictures, which has removed the files it took and their img tags, so
    // what is found here is a picture that was left out.
    return node.child("file") || holdsPicture(QString::fromUtf8(node.child("text").text().get()));
}

// Whether the question text or one of its answers shows a picture.
bool questionShowsPicture(const pugi::xml_node& question) {
    if (showsPicture(question.child("questiontext")))
        return true;
    for (const pugi::xml_node& answer : question.children("answer"))
        if (showsPicture(answer))
            return true;
    return false;
}

QString unescapeCloze(const QString& text) {
    QString plain;
    // A backslash yields the character after it; one at the very end of the text stays as it is.
    for (int i = 0; i < text.size(); ++i)
        plain += text[i] == u'\\' && i + 1 < text.size() ? text[++i] : text[i];
    return plain;
}

QString escapeCloze(const QString& text) {
    // The backslash itself is among them, so that unescapeCloze gives back the same text: a/b
    // becomes a\/b and is read as a/b.
    static const QString special = QStringLiteral("\\}~#/\"");
    QString escaped;
    for (const QChar c : text)
        escaped += special.contains(c) ? QString(u'\\') + c : QString(c);
    return escaped;
}

// A cloze field's answers ("=北京#对~%50%上海") with their credit, without feedback.
QList<OfferedOption> clozeOptions(const QString& list) {
    // Splits, reads the credit, cuts the feedback and only then unescapes; unescaping earlier
    // would turn an escaped ~ or # into a separator. For =北京#对~%50%上海 the result is 北京 with 100
    // and 上海 with 50. An answer with neither = nor a weight gets 0.
    static const QRegularExpression unescapedTilde(QStringLiteral("(?<!\\\\)~"));
    static const QRegularExpression feedback(QStringLiteral("(?<!\\\\)#.*$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression weight(QStringLiteral("^%(-?[0-9.]+)%"));
    QList<OfferedOption> options;
    for (QString answer : list.split(unescapedTilde)) {
        double percent = 0;
        if (answer.startsWith(u'=')) {
            percent = 100;
            answer.remove(0, 1);
        } else if (const QRegularExpressionMatch match = weight.match(answer); match.hasMatch()) {
            percent = match.captured(1).toDouble();
            answer.remove(0, match.capturedLength());
        }
        options << OfferedOption{unescapeCloze(answer.remove(feedback)).trimmed(), percent};
    }
    return options;
}

// The right answer of one cloze field's answer list ("=北京#对~%0%上海"): the first
// of full credit, without its feedback; the first of all when none is.
QString clozeAnswer(const QString& list) {
    // Splitting even an empty list gives one entry, so first() below has something to return.
    const QList<OfferedOption> options = clozeOptions(list);
    const auto right = std::find_if(options.cbegin(), options.cend(),
                                    [](const OfferedOption& o) { return o.percent >= 100; });
    return right == options.cend() ? options.first().text : right->text;
}

// A choice field's kind: one right option (MULTICHOICE, MC, MCV, …) or several
// (MULTIRESPONSE, MR, …); none for another field.
std::optional<RightOptions> clozeChoice(const QString& kind) {
    static const QRegularExpression one(QStringLiteral("^(MULTICHOICE|MC)(_?[VHS]+)?$"));
    static const QRegularExpression several(QStringLiteral("^(MULTIRESPONSE|MR)(_?[HS]+)?$"));
    if (one.match(kind).hasMatch())
        return RightOptions::One;
    if (several.match(kind).hasMatch())
        return RightOptions::Several;
    return std::nullopt;
}

// A cloze text: short-answer and numerical fields are the blanks of a 填空题; a text whose
// one field is a choice is a 选择题 (多选题 of a multiple-response field) with the field as
// its blank.
void readCloze(ExchangeQuestion& question) {
    // The leading number is the field's weight and is ignored; the answers run to the first brace
    // that no backslash escapes, so an escaped } stays inside them.
    static const QRegularExpression field(
        QStringLiteral("\\{\\d*:([A-Z_]+):((?:\\\\.|[^}\\\\])*)\\}"));
    static const QRegularExpression blankKind(
        QStringLiteral("^(SHORTANSWER|SA|MW|NUMERICAL|NM)(_C|C)?$"));
    // The new stem is built apart from question.stem, since the match positions refer to the old
    // one and the early returns below leave that untouched. 首都是{1:SA:=北京}。 becomes 首都是, the blank
    // mark and 。, with 北京 as the blank.
    QString stem;
    int last = 0;
    QList<QList<OfferedOption>> choices;
    RightOptions choiceRight = RightOptions::One;
    for (auto it = field.globalMatch(question.stem); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString kind = match.captured(1);
        if (const auto right = clozeChoice(kind)) {
            choices << clozeOptions(match.captured(2));
            choiceRight = *right;
        } else if (blankKind.match(kind).hasMatch()) {
            QString right = clozeAnswer(match.captured(2));
            // A numerical answer may carry a tolerance: 2006:1 gives 2006.
            if (kind.startsWith(u'N'))
                right = right.section(u':', 0, 0).trimmed();
            question.blanks << right;
        } else {
            // One field of an unsupported kind refuses the whole question; the blanks gathered so
            // far are dropped so that no partial answer remains.
            question.skipped =
                QStringLiteral("完形填空中有%1小题，只能导入简答、数值空或单独一个选择空")
                    .arg(kind);
            question.blanks.clear();
            return;
        }
        stem += question.stem.mid(last, match.capturedStart() - last) + kBlankMark;
        last = match.capturedEnd();
    }
    stem += question.stem.mid(last);
    // A choice is taken only when it is the sole field: two choices, or a choice beside a blank,
    // are refused.
    if (!choices.isEmpty() && (choices.size() > 1 || !question.blanks.isEmpty())) {
        question.skipped =
            QStringLiteral("完形填空中有选择空（MULTICHOICE）和别的空，只能导入单独一个选择空");
        question.blanks.clear();
        return;
    }
    question.stem = stem;
    if (!choices.isEmpty())
        takeChoiceOptions(choices.first(), choiceRight,
                          QStringLiteral("选择空中没有标出正确的选项，不知正确答案"), question);
    else if (question.blanks.size() > kMaxBlanks) {
        // The type is left unset here and in the next branch; only a stem with 1 to kMaxBlanks
        // blanks becomes a 填空题.
        question.skipped = tooManyBlanks(question.blanks.size());
    } else if (question.blanks.isEmpty()) {
        question.skipped = QStringLiteral("完形填空中没有空");
    } else {
        question.type = kFillIn;
    }
}

void readMultichoice(const pugi::xml_node& node, ExchangeQuestion& question) {
    const QString single = QString::fromUtf8(node.child("single").text().get()).trimmed();
    RightOptions right = RightOptions::Unsaid;
    if (single == QStringLiteral("false") || single == QStringLiteral("0"))
        right = RightOptions::Several;
    else if (single == QStringLiteral("true") || single == QStringLiteral("1"))
        right = RightOptions::One;
    QList<OfferedOption> options;
    for (const pugi::xml_node& answer : node.children("answer"))
        options << OfferedOption{textOf(answer), answer.attribute("fraction").as_double()};
    takeChoiceOptions(options, right,
                      right == RightOptions::Several
                          ? QStringLiteral("没有得分（fraction 大于 0）的选项，不知正确答案")
                          : QStringLiteral("没有满分（fraction=\"100\"）的选项，不知正确答案"),
                      question);
}

// A truefalse's answer is the text of its answer of full credit: "true" or "false".
void readTrueFalse(const pugi::xml_node& node, ExchangeQuestion& question) {
    // Without an answer of full credit, or with one trueFalseAnswer does not know, the answer
    // stays empty here; previewImport refuses a 判断题 with an empty answer.
    question.type = kTrueFalse;
    for (const pugi::xml_node& answer : node.children("answer"))
        if (answer.attribute("fraction").as_double() >= 100) {
            question.answer = trueFalseAnswer(textOf(answer));
            break;
        }
}

void readShortAnswer(const pugi::xml_node& node, ExchangeQuestion& question) {
    QStringList right;
    for (const pugi::xml_node& answer : node.children("answer")) {
        // Only answers of full credit count: with credits 100, 100 and 50 the first becomes the
        // blank, the second goes to otherAnswersDropped, and the third leaves no trace.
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

// A numerical's answers: a value with its tolerance ("2006:1"), by credit.
void readNumerical(const pugi::xml_node& node, ExchangeQuestion& question) {
    QList<OfferedOption> answers;
    for (const pugi::xml_node& answer : node.children("answer")) {
        QString value = textOf(answer);
        const QString tolerance =
            QString::fromUtf8(answer.child("tolerance").text().get()).trimmed();
        if (tolerance.toDouble() != 0)
            value += u':' + tolerance;
        answers << OfferedOption{value, answer.attribute("fraction").as_double()};
    }
    takeNumerical(answers, question);
}

void removeNote(QString& text, const QString& label, const QString& name) {
    // Only the exact wording at the very end is cut; a note that was changed, or is followed by
    // other text, stays in the text.
    const QString note = documentNote(label, name);
    if (!note.isEmpty() && text.endsWith(note))
        text.chop(note.size());
}

// The files a text element of the question carries (<file encoding="base64">) that its
// HTML shows (<img src="@@PLUGINFILE@@/名称">): each such <img> becomes "[图:名称]" and
// its file one of the question's pictures, its <file> element then left out. Files shown
// by no text stay and count as pictures left out.
void takeEmbeddedPictures(const pugi::xml_node& question, ExchangeQuestion& into) {
    // The captured part is the path after @@PLUGINFILE@@/, up to the closing quotation mark.
    // Images with another source do not match and are not touched here.
    static const QRegularExpression image(
        QStringLiteral("<img\\b[^>]*\\bsrc\\s*=\\s*[\"']@@PLUGINFILE@@/([^\"']+)[\"'][^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    // This edits the parsed tree itself: a pugixml node is a handle, so the const on the parameter
    // does not keep its children from changing.
    for (pugi::xml_node element = question.first_child(); element;
         element = element.next_sibling()) {
        const auto takeFrom = [&](pugi::xml_node holder) {
            if (!holder.child("file"))
                return;
            pugi::xml_node text = holder.child("text");
            QString html = QString::fromUtf8(text.text().get());
            QSet<QString> shown;
            for (pugi::xml_node file = holder.child("file"); file;) {
                // Fetched first, because once the file is removed below its siblings can no longer
                // be reached from it.
                const pugi::xml_node next = file.next_sibling("file");
                const QString name = QString::fromUtf8(file.attribute("name").value());
                bool used = false;
                QString rewritten;
                qsizetype from = 0;
                // Each file goes over the whole text once more; the tags replaced for earlier
                // files no longer match.
                for (const QRegularExpressionMatch& m : image.globalMatch(html)) {
                    rewritten += html.mid(from, m.capturedStart() - from);
                    from = m.capturedEnd();
                    // The link is percent-encoded and may hold folders; only its last part is
                    // compared, so a/%E5%9B%BE.png is the file 图.png.
                    const QString source =
                        QUrl::fromPercentEncoding(m.captured(1).toUtf8()).section(u'/', -1);
                    if (source == name &&
                        file.attribute("encoding").value() == std::string("base64")) {
                        rewritten += QStringLiteral("[图:%1]").arg(suggestedPictureName(name));
                        used = true;
                    } else {
                        rewritten += m.captured(0);
                    }
                }
                rewritten += html.mid(from);
                if (used) {
                    html = rewritten;
                    if (!shown.contains(name)) {
                        shown.insert(name);
                        // The content is decoded before remove_child below, which frees the node
                        // it is read from.
                        into.pictures << ExchangePicture{suggestedPictureName(name),
                                                         QByteArray::fromBase64(file.text().get())};
                    }
                    holder.remove_child(file);
                }
                file = next;
            }
            text.text().set(html.toUtf8().constData());
        };
        takeFrom(element);
        // An answer carries its feedback as a child with files of its own, one level below the
        // elements walked here.
        for (pugi::xml_node feedback : element.children("feedback"))
            takeFrom(feedback);
    }
}

ExchangeQuestion readQuestion(const pugi::xml_node& node) {
    ExchangeQuestion question;
    const QString type = QString::fromUtf8(node.attribute("type").value());
    // Must come before any textOf: the pictures are found by their img tags, and textOf turns the
    // HTML into text.
    takeEmbeddedPictures(node, question);
    // Read before the type is looked at, since readCloze takes its fields out of this stem.
    question.stem = textOf(node.child("questiontext"));
    if (type == QStringLiteral("multichoice")) {
        readMultichoice(node, question);
    } else if (type == QStringLiteral("shortanswer")) {
        readShortAnswer(node, question);
    } else if (type == QStringLiteral("multianswer") || type == QStringLiteral("cloze")) {
        readCloze(question);
    } else if (type == QStringLiteral("essay")) {
        question.type = kShortAnswer;
        // The notes for the grader serve as the model answer; addTypeParts puts the answer of a
        // question it writes as an essay in the same place.
        question.answer = textOf(node.child("graderinfo"));
    } else if (type == QStringLiteral("truefalse")) {
        readTrueFalse(node, question);
    } else if (type == QStringLiteral("numerical")) {
        readNumerical(node, question);
    } else {
        question.skipped = unsupportedKind(foreignKind(type));
    }
    question.analysis = textOf(node.child("generalfeedback"));
    if (questionShowsPicture(node))
        question.problems << pictureNotImported();
    // The tags are collected into a question of their own, and applyCarried brings them together
    // with the real one. It runs before removeNote, which compares with the document names the
    // question holds by then.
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
    // Tab, line feed and carriage return are the only characters below the space that XML 1.0
    // allows; any other would make the file unreadable for a parser.
    text.removeIf([](QChar c) { return c < u' ' && c != u'\t' && c != u'\n' && c != u'\r'; });
    node.text().set(text.toUtf8().constData());
}

// The file name a picture of the bank takes in Moodle: its name and the extension of
// its format (a JPEG's or a PNG's, as the bank keeps them).
QString pictureFileName(const ExchangePicture& picture) {
    return picture.name +
           (picture.file.startsWith("\xFF\xD8") ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

// A text of the bank as Moodle shows it: formulas as "\\(x^2\\)". A text placing pictures
// of `pictures` is HTML, each picture an <img> of a file the element carries.
void addText(pugi::xml_node parent, const char* name, const QString& text,
             const QList<ExchangePicture>& pictures = {}) {
    // The name ends at a comma or the bracket, and whatever stands between the comma and the
    // bracket is passed over: [图:电路,宽] names 电路.
    static const QRegularExpression reference(QStringLiteral("\\[图[:：]([^\\],，]+)[^\\]]*\\]"));
    pugi::xml_node node = parent.append_child(name);
    const QString shown = markupToMath(text);
    QString html;
    QList<const ExchangePicture*> carried;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : reference.globalMatch(shown)) {
        const auto picture =
            std::find_if(pictures.cbegin(), pictures.cend(), [&](const ExchangePicture& p) {
                return p.name.compare(m.captured(1).trimmed(), Qt::CaseInsensitive) == 0;
            });
        // The position in from is not moved on, so a reference to an unknown picture stays in the
        // text as written.
        if (picture == pictures.cend())
            continue;
        // Text is escaped piece by piece, because escaping the whole at the end would also destroy
        // the img tags put in between.
        html += shown.mid(from, m.capturedStart() - from).toHtmlEscaped();
        html += QStringLiteral("<img src=\"@@PLUGINFILE@@/%1\" alt=\"%2\">")
                    .arg(QString::fromUtf8(QUrl::toPercentEncoding(pictureFileName(*picture))),
                         picture->name.toHtmlEscaped());
        from = m.capturedEnd();
        // A picture placed twice gets two tags but one file. The pointers lead into pictures,
        // which outlives this list.
        if (!carried.contains(&*picture))
            carried << &*picture;
    }
    // Without a picture the text goes out unescaped as plain text; a < in it is escaped by pugixml
    // on saving.
    if (carried.isEmpty()) {
        node.append_attribute("format") = "plain_text";
        setText(node.append_child("text"), shown);
        return;
    }
    html += shown.mid(from).toHtmlEscaped();
    node.append_attribute("format") = "html";
    setText(node.append_child("text"), html.replace(u'\n', QStringLiteral("<br>")));
    for (const ExchangePicture* picture : carried) {
        pugi::xml_node file = node.append_child("file");
        file.append_attribute("name") = pictureFileName(*picture).toUtf8().constData();
        file.append_attribute("path") = "/";
        file.append_attribute("encoding") = "base64";
        file.text().set(picture->file.toBase64().constData());
    }
}

void addValue(pugi::xml_node parent, const char* name, const char* value) {
    parent.append_child(name).text().set(value);
}

void addAnswer(pugi::xml_node parent, const QString& text, const QString& fraction,
               const QList<ExchangePicture>& pictures = {}) {
    addText(parent, "answer", text, pictures);
    // addText returns no node; the element it appended is the parent's last child.
    pugi::xml_node answer = parent.last_child();
    answer.prepend_attribute("fraction") = fraction.toUtf8().constData();
    addText(answer, "feedback", QString());
}

// The stem with each blank mark ("__" or longer) in turn replaced by a cloze field; fields
// left over go to the end.
QString clozeStem(const ExchangeQuestion& question) {
    // Stem A__B__ with blanks x, y and z gives A{1:SHORTANSWER:=x}B{1:SHORTANSWER:=y}
    // {1:SHORTANSWER:=z}. With more marks than blanks the surplus marks stay as underscores.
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

// The choice here must agree with addTypeParts and addQuestion, which test the same conditions to
// write the matching children and the cloze stem. A 填空题 without blanks does not get this far, as
// notWritable refuses it.
const char* moodleType(const ExchangeQuestion& question) {
    if (hasOptions(question.type))
        return "multichoice";
    if (question.type == kTrueFalse)
        return "truefalse";
    if (question.type == kFillIn)
        return question.blanks.size() == 1 ? "shortanswer" : "multianswer";
    return "essay";
}

void addTypeParts(pugi::xml_node node, const ExchangeQuestion& question) {
    const QString full = QStringLiteral("100");
    const QString none = QStringLiteral("0");
    if (hasOptions(question.type)) {
        const bool single = question.type == kChoice;
        addValue(node, "single", single ? "true" : "false");
        addValue(node, "shuffleanswers", "false");
        addValue(node, "answernumbering", "ABCD");
        // A multiple-answer question's right options share the credit; a wrong one costs
        // it all, as any wrong letter scores nothing here.
        const QString share = shareOfCredit(question.answer.size());
        const QStringList options = offeredOptions(question);
        for (int i = 0; i < options.size(); ++i) {
            // With answer AC of four options, A and C each get the share and B and D get -100; in
            // a 选择题 the right option gets 100 and the others 0.
            const bool right = question.answer.contains(optionLetter(i));
            addAnswer(node, options[i],
                      right ? (single ? full : share) : (single ? none : QStringLiteral("-100")),
                      question.pictures);
        }
    } else if (question.type == kTrueFalse) {
        const bool isTrue = question.answer == kTrue;
        addAnswer(node, QStringLiteral("true"), isTrue ? full : none);
        addAnswer(node, QStringLiteral("false"), isTrue ? none : full);
    } else if (question.type == kFillIn && question.blanks.size() == 1) {
        // 0 tells Moodle to ignore upper and lower case when it compares answers.
        addValue(node, "usecase", "0");
        addAnswer(node, question.blanks.first(), full);
    } else if (question.type != kFillIn) {
        // A 填空题 of several blanks enters no branch: its answers already stand in the stem
        // clozeStem built.
        addValue(node, "responseformat", "editor");
        addValue(node, "responserequired", "1");
        addValue(node, "responsefieldlines", "15");
        addValue(node, "attachments", "0");
        addValue(node, "attachmentsrequired", "0");
        addText(node, "graderinfo",
                question.answer + documentNote(kAnswerDocumentNote, question.answerDocument),
                question.pictures);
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
                documentNote(kFormulaDocumentNote, question.formulaDocument),
            question.pictures);
    addText(node, "generalfeedback", question.analysis, question.pictures);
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

// In Moodle XML a category is a question element of its own type; it covers the questions after it
// until the next one.
void addCategory(pugi::xml_node quiz, const QString& path) {
    pugi::xml_node node = quiz.append_child("question");
    node.append_attribute("type") = "category";
    setText(node.append_child("category").append_child("text"), path);
    pugi::xml_node info = node.append_child("info");
    info.append_attribute("format") = "html";
    info.append_child("text");
    node.append_child("idnumber");
}

// Why a question cannot be written; empty when it can.
QString notWritable(const ExchangeQuestion& question) {
    // The answer's own problem is reported first. Of several empty blanks only the first is named:
    // x, nothing, z gives 第2空.
    if (const QString wrong = unexportableAnswer(question); !wrong.isEmpty())
        return wrong;
    if (question.type == kFillIn && question.blanks.isEmpty())
        return QStringLiteral("填空题没有答案（K1），未导出");
    for (int i = 0; i < question.blanks.size(); ++i)
        if (question.blanks[i].trimmed().isEmpty())
            return QStringLiteral("第%1空没有答案，Moodle 不接受空的答案，未导出").arg(i + 1);
    return {};
}

} // namespace

Result<ExchangeRead> readMoodleXml(const QByteArray& bytes) {
    pugi::xml_document document;
    // load_buffer works on a copy and detects the encoding itself, so the bytes need no decodeText
    // before.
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
    QString category;
    for (const pugi::xml_node& node : quiz.children("question")) {
        if (QString::fromUtf8(node.attribute("type").value()) == QStringLiteral("category")) {
            category = QString::fromUtf8(node.child("category").child("text").text().get());
            // notes holds nothing else at this point, so testing it keeps the remark to one,
            // however many categories there are.
            if (!category.trimmed().isEmpty() && read.notes.isEmpty())
                read.notes << categoryNote();
            continue;
        }
        ExchangeQuestion question = readQuestion(node);
        // Counts from 1, the refused questions included, but not the category elements between
        // them.
        question.position = ++number;
        // The question's own labels name its course and 知识点 before its category does.
        applyCategory(category, question);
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
    // Starts empty, so questions without a course at the top get no category element. Courses
    // none, 甲, 甲, none give a category before the second question and another, $course$, before
    // the fourth.
    QString category;
    for (int i = 0; i < questions.size(); ++i) {
        // A refused question is left out before its course is looked at, so it cannot start a
        // category.
        const QString problem = notWritable(questions[i]);
        if (problem.isEmpty()) {
            // Moodle files the questions after a category under it, in the course imported to.
            // A question of no course after one of a course goes to the course's default.
            const QString course = questions[i].course.simplified();
            if (course != category) {
                category = course;
                addCategory(quiz,
                            course.isEmpty() ? QStringLiteral("$course$") : courseCategory(course));
            }
            addQuestion(quiz, questions[i]);
            ++written.written;
        } else {
            written.notes << exportNote(i, questions[i], problem);
        }
    }
    std::ostringstream stream;
    // The encoding must stay the one the declaration above names.
    document.save(stream, "  ", pugi::format_default, pugi::encoding_utf8);
    written.data = QByteArray::fromStdString(stream.str());
    return written;
}

} // namespace juanzi
