#pragma once
#include "multichoicescoring.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace juanzi {

class clsCurrentDb;

// What the bank records about a paper besides its rows (table 试卷信息). Papers composed
// by earlier versions of the program have no such record.
struct PaperInfo {
    QString name;
    QDateTime createdAt; // local time, whole seconds
    QString createdBy;   // the user who composed it; empty when unknown
    QString course;      // empty for a paper picked by hand from every course
    int examMinutes = 0; // 考试时间; 0 when not given
    QString version;     // "A", "B", … for a paper composed with others; else empty
    MultiChoiceScoring multiChoiceScoring = {}; // 多选题评分: how its 多选题 are scored
    // 版式: the parts of the head its standard paper prints and its answer space, in the
    // stored form of the paper layout; empty: as the 试卷版式 dialog says when printed.
    QString headParts = {};
};

// Writes the record of a new paper, inside the caller's write transaction, which has made
// sure that no paper of that name holds rows but its own. A record of that name (ignoring
// letter case) left behind is replaced: an earlier version of the program, which knows no
// records, deleted its paper.
void addPaperInfo(clsCurrentDb& db, const PaperInfo& info);

// The record of the paper of that name (ignoring letter case), if it has one.
std::optional<PaperInfo> readPaperInfo(const clsCurrentDb& db, const QString& name);

// Removes the record of the paper of that name, if any.
void deletePaperInfo(clsCurrentDb& db, const QString& name);

// The stored form of 创建时间: sorts as the times do.
QString storedTime(const QDateTime& time);
// The time a stored 创建时间 says; null for empty text.
QDateTime timeFromStored(const QString& text);

} // namespace juanzi
