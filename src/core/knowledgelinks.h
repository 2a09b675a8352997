#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// The knowledge points a question's 知识点 text names: its parts between "；", ";", "," or
// "，", trimmed, empty ones left out.
QStringList splitKnowledgeText(const QString& text);
// A knowledge point's name as compared after exact comparison failed: full-width letters,
// digits and punctuation in their half-width form, without any white space.
QString normalizedPointName(const QString& name);

// How a question's knowledge-point text found its entry in the course's tree.
enum class PointMatch {
    Exact,      // one entry has that very name
    Code,       // no entry has that name, one has it as its code ("2.3.1")
    Normalised, // one entry has it after normalizedPointName
    Created,    // no entry had it: one was added at the top of the course's tree
    Ambiguous,  // several entries have it: left for the administrator to place
    Unknown,    // no entry has it: left to place
};

// One text as matched, for all questions of a course that carry it.
struct PointMatchRow {
    QString course;
    QString text;
    PointMatch match = PointMatch::Unknown;
    qint64 entry = 0;  // the entry linked; 0 when none was
    int questions = 0; // how many questions carry the text
};

enum class LinkMode {
    LinkExisting,  // only entries already in the tree are linked, also by code
    CreateMissing, // a text no entry has becomes an entry at the top of its course's tree
                   // (questions without a course share the tree of the course ""); codes
                   // are not matched, since the texts of an older bank name no codes
    ImportedTexts, // as CreateMissing, but a text may also name an entry by its code
};

// Links every question that carries 知识点 text but no link yet to the tree's entries of its
// course: by exact name, then by code (where the mode allows), then by a unique normalised
// name. Returns every text met,
// sorted by course and text; texts Ambiguous or Unknown keep their questions unlinked and their
// text untouched. Runs inside the caller's write transaction when there is one.
QVector<PointMatchRow> linkKnowledgeTexts(clsCurrentDb& db, LinkMode mode);

// Links one question anew after its course or 知识点 text changed: its old links go, each
// part of the text is linked as linkKnowledgeTexts would with CreateMissing.
void relinkQuestion(clsCurrentDb& db, const QString& type, qint64 id, const QString& course,
                    const QString& text);

} // namespace juanzi
