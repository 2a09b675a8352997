/*
 * Rebuilds the automatic list numbers of a Word document, which its paragraphs refer to but do not
 * contain as text. The constructor turns the numbering XML into lists, each with its own copy of
 * the level definitions and its own counters. next() then looks up a paragraph's list and level,
 * advances the counter and fills in the level's text. Since the counters carry over between calls,
 * paragraphs must be passed once each and in document order.
 */
#include "wordnumbering.h"

#include "wordxml.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>

namespace juanzi {

namespace {

using wordxml::child;
using wordxml::isOneOf;
using wordxml::value;

constexpr int kLevels = 9; // w:ilvl 0–8

int number(const char* text, int fallback) {
    bool ok = false;
    const int n = QByteArray(text).toInt(&ok);
    return ok ? n : fallback;
}

// `n` written as a list level's format shows it; a bullet shows no number.
QString formatted(int n, const std::string& format) {
    static const QStringList chinese{"零", "一", "二", "三", "四", "五",
                                     "六", "七", "八", "九", "十"};
    if (format == "upperLetter" || format == "lowerLetter") {
        // Letters repeat after Z: 28 gives the letter at 27 % 26 = 1, "B", written 1 + 27 / 26 = 2
        // times, "BB". `n` must be at least 1, which next() ensures.
        const QChar letter(char16_t((format == "upperLetter" ? u'A' : u'a') + (n - 1) % 26));
        return QString(1 + (n - 1) / 26, letter);
    }
    if (format.rfind("chinese", 0) == 0 || format.rfind("ideograph", 0) == 0) {
        if (n >= 0 && n <= 10)
            return chinese.at(n);
        // 15 becomes "十五" and 23 "二十三"; from 100 on, the number falls through to plain digits.
        if (n < 100)
            return (n >= 20 ? chinese.at(n / 10) : QString()) + chinese.at(10) +
                   (n % 10 ? chinese.at(n % 10) : QString());
    }
    if (format == "decimalEnclosedParen")
        return QStringLiteral("(%1)").arg(n);
    return QString::number(n);
}

} // namespace

ListNumbering::ListNumbering(const std::string& numberingXml) {
    pugi::xml_document doc;
    // Without usable XML there are no lists, and next() returns an empty text for any paragraph.
    if (numberingXml.empty() || !doc.load_buffer(numberingXml.data(), numberingXml.size()))
        return;
    std::map<std::string, std::vector<Level>> abstracts;
    for (pugi::xml_node abstract : doc.document_element().children()) {
        if (!isOneOf(abstract, {"abstractNum"}))
            continue;
        std::vector<Level>& levels = abstracts[value(abstract, "abstractNumId")];
        levels.resize(kLevels);
        for (pugi::xml_node lvl : abstract.children()) {
            const int ilvl = number(value(lvl, "ilvl"), -1);
            if (!isOneOf(lvl, {"lvl"}) || ilvl < 0 || ilvl >= kLevels)
                continue;
            Level& level = levels[size_t(ilvl)];
            if (const pugi::xml_node format = child(lvl, "numFmt"))
                level.format = value(format, "val");
            level.text = QString::fromUtf8(value(child(lvl, "lvlText"), "val"));
            level.start = number(value(child(lvl, "start"), "val"), 1);
        }
    }
    // A second pass, so that a list finds its abstract definition wherever that stands in the XML.
    for (pugi::xml_node num : doc.document_element().children()) {
        if (!isOneOf(num, {"num"}))
            continue;
        const auto abstract = abstracts.find(value(child(num, "abstractNumId"), "val"));
        if (abstract == abstracts.end())
            continue;
        List& list = lists_[value(num, "numId")];
        list.levels = abstract->second;
        // Zero marks a level not counted yet; next() then takes the start value instead of adding
        // one.
        list.counts.assign(kLevels, 0);
        for (pugi::xml_node changed : num.children())
            if (isOneOf(changed, {"lvlOverride"}) && child(changed, "startOverride"))
                list.startAgain[number(value(changed, "ilvl"), 0)] =
                    number(value(child(changed, "startOverride"), "val"), 1);
    }
}

QString ListNumbering::next(const pugi::xml_node& paragraph) {
    const pugi::xml_node numPr = child(child(paragraph, "pPr"), "numPr");
    const auto found = lists_.find(value(child(numPr, "numId"), "val"));
    const int ilvl = number(value(child(numPr, "ilvl"), "val"), 0);
    if (!numPr || found == lists_.end() || ilvl < 0 || ilvl >= kLevels)
        return {};
    List& list = found->second;
    const Level& level = list.levels[size_t(ilvl)];
    // Returning before the counters are touched keeps bullets from advancing or resetting numbered
    // levels.
    if (level.format == "bullet" || level.format == "none")
        return {};
    int& count = list.counts[size_t(ilvl)];
    const auto again = list.startAgain.find(ilvl);
    count = count ? count + 1 : (again != list.startAgain.end() ? again->second : level.start);
    // Deeper levels begin afresh under a new item: after 1, 1.1, 1.2 and 2 comes 2.1.
    std::fill(list.counts.begin() + ilvl + 1, list.counts.end(), 0);
    QString text = level.text;
    // "%%1" with arg(2) yields the placeholder "%2", so "%1.%2" with counts 2 and 3 becomes "2.3".
    // An outer level not counted yet is shown as 1.
    for (int l = 0; l <= ilvl; ++l)
        text.replace(QStringLiteral("%%1").arg(l + 1),
                     formatted(std::max(list.counts[size_t(l)], 1), list.levels[size_t(l)].format));
    return text;
}

} // namespace juanzi
