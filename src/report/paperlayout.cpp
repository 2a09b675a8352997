/*
 * Keeps the choices for a printed paper in an ini file and builds the path a document is saved
 * under. Reading starts from a default-constructed layout and replaces a coded choice only when
 * its stored text is recognised, so a missing or damaged entry falls back to the default. Enum
 * values pass through tables of texts that reading, writing and the public lookups share. The
 * parts of the paper's head are packed into one "key=value;…" string, and multi-line notes are
 * escaped to fit on one line.
 */
#include "paperlayout.h"

#include "choicelayout.h"

#include "core/settings.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace juanzi {

namespace {

// These key names are the link to values already stored: renaming one makes the old entry unread,
// and the setting goes back to its default.
const QString kStyleKey = QStringLiteral("PaperStyle");
const QString kPageKey = QStringLiteral("PaperPage");
const QString kSealKey = QStringLiteral("PaperSeal");
const QString kSchoolKey = QStringLiteral("PaperSchool");
const QString kTermKey = QStringLiteral("PaperTerm");
const QString kMinutesKey = QStringLiteral("PaperMinutes");
const QString kNotesKey = QStringLiteral("PaperNotes");
// Set once notes were chosen, so that notes emptied on purpose stay empty.
const QString kNotesChosenKey = QStringLiteral("PaperNotesChosen");
const QString kSaveByNameKey = QStringLiteral("PaperSaveByName");
const QString kSaveFolderKey = QStringLiteral("PaperSaveFolder");
const QString kMultiScoringKey = QStringLiteral("PaperMultiScoring");
const QString kDuplexKey = QStringLiteral("PaperDuplex");
const QString kHeadKey = QStringLiteral("PaperHead");

// The match is exact, including case. An empty name, which is what an absent setting reads as,
// matches no row and gives nullopt, so callers can fall back with value_or.
template <typename T, size_t N>
std::optional<T> named(const std::pair<const char*, T> (&names)[N], const QString& name) {
    for (const auto& [text, value] : names)
        if (name == QLatin1String(text))
            return value;
    return std::nullopt;
}

// A value without a row gives an empty string, which named() then rejects on reading. A new enum
// value therefore needs a row in its table to survive being saved.
template <typename T, size_t N>
QString nameOf(const std::pair<const char*, T> (&names)[N], T value) {
    for (const auto& [text, v] : names)
        if (v == value)
            return QString::fromLatin1(text);
    return {};
}

// The texts in these three tables are both the stored form and the names accepted by the lookups
// at the end, so changing one affects both.
const std::pair<const char*, PaperStyle> kStyles[] = {{"classic", PaperStyle::Classic},
                                                      {"standard", PaperStyle::Standard}};
const std::pair<const char*, PageSize> kPages[] = {
    {"a4", PageSize::A4}, {"a3", PageSize::A3}, {"8k", PageSize::K8}, {"16k", PageSize::K16}};
const std::pair<const char*, SealPages> kSeals[] = {
    {"first", SealPages::First}, {"all", SealPages::All}, {"none", SealPages::None}};

// A settings value holds one line: line breaks and backslashes are written as \n and \\.
QString escapedLines(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // The backslash has to be escaped too, otherwise a typed backslash followed by "n" would
        // come back as a line break.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c != QLatin1Char('\r'))
            out += c;
    }
    return out;
}

// Works in one pass from the left so that an escaped backslash is consumed before the character
// after it: the stored \\n gives a backslash and an "n", not a line break. A lone backslash at the
// end is kept.
QString unescapedLines(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            ++i;
            out += text.at(i) == QLatin1Char('n') ? QChar(u'\n') : text.at(i);
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

namespace {

// The parts as stored: a key each, in one order.
struct HeadFlag {
    const char* key;
    // A pointer to member lets stored() and fromStored() loop over the same table, so one new row
    // covers both writing and reading.
    bool PaperHeadParts::*field;
};
const HeadFlag kHeadFlags[] = {
    {"secret", &PaperHeadParts::secretMark}, {"course", &PaperHeadParts::course},
    {"minutes", &PaperHeadParts::minutes},   {"marks", &PaperHeadParts::fullMarks},
    {"scores", &PaperHeadParts::scoreTable}, {"sectionscores", &PaperHeadParts::sectionScoreBoxes},
    {"barcode", &PaperHeadParts::barcode}};
struct HeadNumber {
    const char* key;
    int PaperHeadParts::*field;
    // The largest value accepted on reading, inclusive; the smallest is 0. Writing does not check
    // it.
    int most;
};
const HeadNumber kHeadNumbers[] = {{"digits", &PaperHeadParts::candidateDigits, 20},
                                   {"blankmm", &PaperHeadParts::blankMillimetres, 200},
                                   {"lines", &PaperHeadParts::answerLines, 40},
                                   {"answermm", &PaperHeadParts::answerMillimetres, 250}};
const QStringList kExamForms{QStringLiteral("开卷"), QStringLiteral("闭卷")};

// The fields of a 密封线 as typed: separated by "、", "，" or ","; the stored form's own
// marks (";" and "=") left out.
QStringList sealFieldNames(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[、，,\\s]+"));
    QString clean = text;
    clean.remove(QLatin1Char(';')).remove(QLatin1Char('='));
    // A run of separators counts as one and empty names are dropped, while ";" and "=" vanish
    // without splitting: "学校，, 姓;名" gives 学校 and 姓名.
    return clean.split(separators, Qt::SkipEmptyParts);
}

} // namespace

// The seal names go through sealFieldNames so that no typed ";" or "=" can break the pairs apart
// when fromStored splits them.
QString PaperHeadParts::stored() const {
    QStringList pairs;
    for (const HeadFlag& flag : kHeadFlags)
        pairs
            << QStringLiteral("%1=%2").arg(QLatin1String(flag.key)).arg(this->*flag.field ? 1 : 0);
    for (const HeadNumber& number : kHeadNumbers)
        pairs << QStringLiteral("%1=%2").arg(QLatin1String(number.key)).arg(this->*number.field);
    pairs << QStringLiteral("form=") + examForm;
    pairs << QStringLiteral("seal=") + sealFieldNames(sealFields).join(QStringLiteral("、"));
    return pairs.join(QLatin1Char(';'));
}

// Must stay joined by "、", because sealLine compares its own joined names with this text to
// recognise the default.
QString PaperHeadParts::defaultSealFields() {
    return QStringLiteral("学校、班级、姓名、考号");
}

QString PaperHeadParts::sealLine() const {
    const QStringList names = sealFieldNames(sealFields);
    // Empty tells the page set-up to use its default line. The names are compared after
    // normalising, so the default fields typed with commas count as default too.
    if (names.isEmpty() || names.join(QStringLiteral("、")) == defaultSealFields())
        return {};
    // The default line's length in half-width units; four between two fields.
    constexpr int kSealUnits = 76;
    // With many or long names the blanks stop shrinking here, and the line may then grow beyond
    // kSealUnits.
    constexpr int kLeastLine = 4;
    int used = 4 * int(names.size() - 1);
    for (const QString& name : names)
        used += printedWidth(name);
    // Shares what the names and gaps leave equally among the blanks, rounding down. Two names of
    // width 4 use 4 + 8 = 12, so each gets (76 - 12) / 2 = 32 underscores.
    const int line = std::max(kLeastLine, (kSealUnits - used) / int(names.size()));
    QStringList fields;
    for (const QString& name : names)
        fields << name + QString(line, QLatin1Char('_'));
    return fields.join(QStringLiteral("　　"));
}

// Starts from the defaults and overwrites only what parses and is in range; unknown keys are
// skipped, and of repeated keys the last valid one wins. Empty text thus yields the defaults.
PaperHeadParts PaperHeadParts::fromStored(const QString& text) {
    PaperHeadParts parts;
    for (const QString& pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = pair.section(QLatin1Char('='), 1).trimmed();
        for (const HeadFlag& flag : kHeadFlags)
            if (key == QLatin1String(flag.key) && (value == "0" || value == "1"))
                parts.*flag.field = value == "1";
        // Zero is a valid number here, so ok is needed to tell it from text that toInt could not
        // read.
        bool ok = false;
        const int n = value.toInt(&ok);
        for (const HeadNumber& number : kHeadNumbers)
            if (key == QLatin1String(number.key) && ok && n >= 0 && n <= number.most)
                parts.*number.field = n;
        if (key == QLatin1String("form") && kExamForms.contains(value))
            parts.examForm = value;
        if (key == QLatin1String("seal") && !sealFieldNames(value).isEmpty())
            parts.sealFields = sealFieldNames(value).join(QStringLiteral("、"));
    }
    return parts;
}

QString defaultExamNotes() {
    return QStringLiteral("1．答题前，考生务必将自己的学校、班级、姓名、考号填写在密封线内。\n"
                          "2．请用黑色字迹的钢笔或签字笔将答案写在试卷规定的位置上。\n"
                          "3．考试结束后，将本试卷交回。");
}

PaperLayout readPaperLayout(const QString& iniFile) {
    PaperLayout layout;
    auto read = [&iniFile](const QString& key) { return ReadIniValue(key, {}, iniFile); };
    layout.style = named(kStyles, read(kStyleKey)).value_or(layout.style);
    layout.page = named(kPages, read(kPageKey)).value_or(layout.page);
    layout.seal = named(kSeals, read(kSealKey)).value_or(layout.seal);
    layout.school = read(kSchoolKey);
    layout.term = read(kTermKey);
    bool ok = false;
    const int minutes = read(kMinutesKey).toInt(&ok);
    // Accepts 1 to 1440 minutes, a full day; anything else leaves the default.
    if (ok && minutes > 0 && minutes <= 24 * 60)
        layout.examMinutes = minutes;
    // An empty notes entry alone cannot tell "never set" from "cleared", so the separate flag
    // decides.
    layout.notes = read(kNotesChosenKey) == QLatin1String("1") ? unescapedLines(read(kNotesKey))
                                                               : defaultExamNotes();
    layout.saveByName = read(kSaveByNameKey) == QLatin1String("1");
    layout.saveFolder = read(kSaveFolderKey);
    layout.multiChoiceScoring = MultiChoiceScoring::fromStored(read(kMultiScoringKey));
    layout.duplex = read(kDuplexKey) == QLatin1String("1");
    layout.head = PaperHeadParts::fromStored(read(kHeadKey));
    return layout;
}

// Writes the entries one by one and returns the first failure; entries before it are already
// stored by then. Every save also marks the notes as chosen, so the default notes no longer apply
// afterwards.
Status writePaperLayout(const PaperLayout& layout, const QString& iniFile) {
    const std::pair<QString, QString> values[] = {
        {kStyleKey, nameOf(kStyles, layout.style)},
        {kPageKey, nameOf(kPages, layout.page)},
        {kSealKey, nameOf(kSeals, layout.seal)},
        {kSchoolKey, layout.school.simplified()},
        {kTermKey, layout.term.simplified()},
        {kMinutesKey, QString::number(layout.examMinutes)},
        {kNotesKey, escapedLines(layout.notes)},
        {kNotesChosenKey, QStringLiteral("1")},
        {kSaveByNameKey, layout.saveByName ? QStringLiteral("1") : QStringLiteral("0")},
        {kSaveFolderKey, layout.saveFolder},
        {kMultiScoringKey, layout.multiChoiceScoring.stored()},
        {kDuplexKey, layout.duplex ? QStringLiteral("1") : QStringLiteral("0")},
        {kHeadKey, layout.head.stored()},
    };
    for (const auto& [key, value] : values) {
        if (Status written = WriteIniValue(key, value, iniFile); !written)
            return written;
    }
    return {};
}

std::optional<PaperStyle> paperStyleNamed(const QString& name) {
    return named(kStyles, name);
}

std::optional<PageSize> pageSizeNamed(const QString& name) {
    return named(kPages, name);
}

std::optional<SealPages> sealPagesNamed(const QString& name) {
    return named(kSeals, name);
}

QString namedDocumentPath(const QString& folder, const QString& paper, bool answers,
                          const QString& suffix) {
    return markedDocumentPath(folder, paper, answers ? QStringLiteral("（答案）") : QString(),
                              suffix);
}

// Only the paper's name is cleaned; mark and suffix are appended as given, so the suffix must
// bring its own dot.
QString markedDocumentPath(const QString& folder, const QString& paper, const QString& mark,
                           const QString& suffix) {
    QString base = paper;
    for (QChar& c : base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // Runs after the separators are replaced and changes just the first dot, so the name does not
    // start as a hidden file on Unix: "../a" becomes ".._a" and then "_._a".
    if (base.startsWith(QLatin1Char('.')))
        base.replace(0, 1, QLatin1Char('_'));
    return QDir(folder).filePath(base + mark + suffix);
}

} // namespace juanzi
