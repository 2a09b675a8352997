/*
 * Turns the free text in which questions name their knowledge points into rows of 题目知识点 that tie
 * each question to entries of its course's tree. The text is split into parts, each part is looked
 * up in an index of the whole tree read once per call, and the IDs found are gathered in a flat
 * list that is inserted at the end. Depending on the mode, a part that matches nothing becomes a
 * new entry, which also joins the index so that later parts find it. One entry point handles all
 * unlinked questions, the other replaces the links of a single question.
 */
#include "knowledgelinks.h"

#include "bankwriter.h"
#include "currentdb.h"
#include "engine.h"
#include "questiontypes.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace juanzi {

QStringList splitKnowledgeText(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[；;,，]"));
    QStringList parts;
    for (const QString& part : text.split(separators)) {
        const QString trimmed = part.trimmed();
        // Repeats are dropped, so "a；b,a" gives a and b, and a question counts once per text.
        if (!trimmed.isEmpty() && !parts.contains(trimmed))
            parts << trimmed;
    }
    return parts;
}

QString normalizedPointName(const QString& name) {
    // Compatibility folding comes first, so "Ａ １" becomes "A 1" and then "A1". Letter case is
    // kept.
    QString folded = name.normalized(QString::NormalizationForm_KC);
    folded.removeIf([](QChar c) { return c.isSpace(); });
    return folded;
}

namespace {

const QString kTree = QStringLiteral("知识点");
const QString kLinks = QStringLiteral("题目知识点");

QString courseKey(const QString& course) {
    // Questions and entries must both go through this key, or " Math" and "math" would count as
    // two courses.
    return course.trimmed().toCaseFolded();
}

// The course as an entry stores it: never null, so that a question without a course finds
// the entries of the course "" on either engine.
QString storedCourse(const QString& course) {
    const QString trimmed = course.trimmed();
    return trimmed.isNull() ? QStringLiteral("") : trimmed;
}

// The tree's entries of each course, found by name and by normalised name; entries added
// while linking join it.
class EntryIndex {
public:
    explicit EntryIndex(const clsCurrentDb& db) {
        const Recordset rs = db.OpenRecordset(QStringLiteral(
            "SELECT \"ID\", \"课程\", \"名称\", \"上级\", \"编码\" FROM \"知识点\""));
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const QString course = courseKey(rs.value(r, 1).toString());
            add(course, rs.value(r, 0).toLongLong(), rs.value(r, 2).toString());
            if (const QString code = rs.value(r, 4).toString(); !code.isEmpty())
                byCode_[course][code] << rs.value(r, 0).toLongLong();
            // Only entries without a parent count towards the next free number. A code that is no
            // integer reads as 0, so top codes "1", "3" and "x" give 3, and the next entry gets 4.
            if (rs.value(r, 3).toLongLong() == 0)
                topCodes_[course] =
                    std::max(topCodes_.value(course), rs.value(r, 4).toString().toInt());
        }
    }

    // The entry of that name in the course, and how it was found.
    std::pair<PointMatch, qint64> find(const QString& course, const QString& text,
                                       bool byCode) const {
        const QString key = courseKey(course);
        const QVector<qint64> exact = byName_.value(key).value(text);
        if (exact.size() == 1)
            return {PointMatch::Exact, exact.first()};
        // Several entries of the very name end the search here: a code or a looser match must not
        // pick one of them.
        if (exact.size() > 1)
            return {PointMatch::Ambiguous, 0};
        // A code shared by several entries decides nothing, and the search goes on with the
        // normalised name.
        const QVector<qint64> coded = byCode ? byCode_.value(key).value(text) : QVector<qint64>();
        if (coded.size() == 1)
            return {PointMatch::Code, coded.first()};
        const QVector<qint64> near = byNormal_.value(key).value(normalizedPointName(text));
        if (near.size() == 1)
            return {PointMatch::Normalised, near.first()};
        return {near.isEmpty() ? PointMatch::Unknown : PointMatch::Ambiguous, 0};
    }

    // A new entry at the top of the course's tree, numbered after the entries there.
    qint64 create(clsCurrentDb& db, const QString& course, const QString& text) {
        const QString key = courseKey(course);
        // A course without entries starts from 0, so its first entry gets code 1.
        const int code = ++topCodes_[key];
        const qint64 id = db.insertRow(kTree,
                                       {QStringLiteral("课程"), QStringLiteral("编码"),
                                        QStringLiteral("名称"), QStringLiteral("顺序")},
                                       {storedCourse(course), QString::number(code), text, code})
                              .toLongLong();
        // Without this, a later "函 数" would not find the "函数" just created and would add a second
        // entry.
        add(key, id, text);
        byCode_[key][QString::number(code)] << id;
        return id;
    }

private:
    void add(const QString& course, qint64 id, const QString& name) {
        byName_[course][name] << id;
        byNormal_[course][normalizedPointName(name)] << id;
    }

    // Course key, then name, to IDs: a list, since find must tell one match from several.
    QHash<QString, QHash<QString, QVector<qint64>>> byName_;
    QHash<QString, QHash<QString, QVector<qint64>>> byNormal_;
    QHash<QString, QHash<QString, QVector<qint64>>> byCode_;
    QHash<QString, int> topCodes_;
};

// The entry for one part of a question's text: found, or made when the mode allows.
std::pair<PointMatch, qint64> entryFor(clsCurrentDb& db, EntryIndex& entries, LinkMode mode,
                                       const QString& course, const QString& text) {
    const auto found = entries.find(course, text, mode != LinkMode::CreateMissing);
    // An ambiguous text is returned as it is in every mode; creating another entry would only add
    // to the candidates.
    if (found.first != PointMatch::Unknown || mode == LinkMode::LinkExisting)
        return found;
    return {PointMatch::Created, entries.create(db, course, text)};
}

void appendLink(QVariantList& links, const QString& type, qint64 question, qint64 entry) {
    // Three values per link, in the column order writeLinks names.
    links << type << question << entry;
}

void writeLinks(clsCurrentDb& db, const QVariantList& links) {
    if (!links.isEmpty())
        insertRows(db, kLinks,
                   {QStringLiteral("题型"), QStringLiteral("题目"), QStringLiteral("知识点")},
                   links);
}

} // namespace

QVector<PointMatchRow> linkKnowledgeTexts(clsCurrentDb& db, LinkMode mode) {
    EntryIndex entries(db);
    QMap<std::pair<QString, QString>, PointMatchRow> rows; // by course key and text
    QVariantList links;
    for (const QString& type : questionTypes()) {
        // A question with even one link is skipped whole, so its unmatched parts are not tried
        // again here.
        const Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT \"ID\", \"课程\", \"知识点\" FROM %1 q WHERE \"知识点\" <> '' "
                           "AND NOT EXISTS (SELECT 1 FROM \"题目知识点\" l WHERE l.\"题型\" = ? "
                           "AND l.\"题目\" = q.\"ID\")")
                .arg(quotedName(type)),
            {type});
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const qint64 id = rs.value(r, 0).toLongLong();
            const QString course = rs.value(r, 1).toString();
            QVector<qint64> linked;
            for (const QString& part : splitKnowledgeText(rs.value(r, 2).toString())) {
                PointMatchRow& row = rows[{courseKey(course), part}];
                // A count of 0 marks a row the map has just made. The match is worked out once and
                // reused for every later question with that text, and the assignment sets the
                // count to 1 again.
                if (row.questions++ == 0) {
                    const auto [match, entry] = entryFor(db, entries, mode, course, part);
                    row = {storedCourse(course), part, match, entry, 1};
                }
                // Different parts can lead to one entry, such as "函数" and "函 数"; the question is
                // linked to it once.
                if (row.entry != 0 && !linked.contains(row.entry)) {
                    linked << row.entry;
                    appendLink(links, type, id, row.entry);
                }
            }
        }
    }
    writeLinks(db, links);
    return rows.values().toVector();
}

void relinkQuestion(clsCurrentDb& db, const QString& type, qint64 id, const QString& course,
                    const QString& text) {
    // The old links go first, so empty text leaves the question with none.
    db.ExeSql(QStringLiteral("DELETE FROM \"题目知识点\" WHERE \"题型\" = ? AND \"题目\" = ?"),
              {type, id});
    EntryIndex entries(db);
    QVariantList links;
    QVector<qint64> linked;
    for (const QString& part : splitKnowledgeText(text)) {
        // An ambiguous part yields 0 and gets no link.
        const qint64 entry = entryFor(db, entries, LinkMode::CreateMissing, course, part).second;
        if (entry != 0 && !linked.contains(entry)) {
            linked << entry;
            appendLink(links, type, id, entry);
        }
    }
    writeLinks(db, links);
}

} // namespace juanzi
