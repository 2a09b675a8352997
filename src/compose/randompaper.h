#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/result.h"

namespace juanzi {

class clsCurrentDb;

// The order in which the question supply is checked, and the order in which the types are
// drawn into a new paper.
const QStringList& supplyCheckOrder();
const QStringList& generationOrder();

// "选择题的数据总数只有 " and so on: followed by the number of questions there are.
QString shortSupplyText(const QString& type);

QString nameInUseText(); // "库中,已经含有该名称试卷,请使用其他试卷名称!"
QString composedText(const QString& name); // "成功生成试卷 " + name

// Number of questions of one type and the score of each of them.
struct TypeQuota {
    int count = 0;
    int score = 0;
};

// A count or score as typed: a whole number from 0 to 32767, else nullopt.
std::optional<int> parseQuotaNumber(const QString& text);

// "选择题的题数\"40000\"无效:…": a count or score (`what`) that is not a whole number from 0
// to 32767.
QString quotaOutOfRangeText(const QString& type, const QString& what, const QString& text);

// Reads the count and score texts of one type; refused, saying which, when either is not a
// whole number from 0 to 32767.
Result<TypeQuota> readTypeQuota(const QString& type, const QString& countText,
                                const QString& scoreText);

struct RandomPaperRequest {
    QString name;
    QString course;
    QMap<QString, TypeQuota> quotas; // by question type; a missing type asks for none
};

// Why composing refused; nothing was written. A failure without a reason is the database's
// refusal, told as an error.
enum class ComposeRefusal {
    NameInUse,    // a paper of that name exists
    ShortSupply,  // a type has too few questions in its table or in the course
    Invalid,      // a count or score outside 0…32767, or an unknown type
    NeedsSharing, // versions of a paper would share questions: a question to ask (blueprint.h)
};

// What composing wrote.
struct ComposedPapers {
    QString message; // what to tell the user ("成功生成试卷 …")
    int rowsWritten = 0;
    QStringList papers;      // the names of the papers written
    int sharedQuestions = 0; // questions in more than one version, where allowed
};

// Called after the rows of each type are written, with the number of rows written so far.
using ComposeProgress = std::function<void(int rowsWritten)>;

// Composes a new paper at random: for each type, `count` distinct questions of the course
// (any difficulty), drawn uniformly, each stored with the type's score and the course.
// The name test, the supply checks, every row and the paper's 试卷信息 record (no creator:
// composeBlueprintPapers records one) run in one write transaction, so the paper is written whole
// or not at all and two writers cannot both take one name.
Result<ComposedPapers> composeRandomPaper(clsCurrentDb& db, const RandomPaperRequest& request,
                                          const ComposeProgress& progress = {});

} // namespace juanzi
