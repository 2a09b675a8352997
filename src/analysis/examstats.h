#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace juanzi {

// The statistics of an exam, computed from plain data: who sat it, its questions, and a
// score and an answer per student per question. No database, no widgets.

// One student on the exam's roster.
struct StatStudent {
    QString id; // 考号
    QString name;
    QString className;
    bool absent = false; // 缺考: counted apart, left out of every statistic
};

// One question (小题) of the paper, numbered through the paper.
struct StatItem {
    int number = 0;
    QString section;    // 大题: the question's section on the paper ("选择题" …)
    QString type;       // its question type
    double full = 0;    // 满分
    QString key;        // the right answer of an objective question ("A", "AC", "对")
    QStringList points; // 知识点
    int optionCount = 0; // options offered by a 选择题/多选题 (A… up to F); 2 for a 判断题
    bool objective() const { return optionCount > 0; }
};

// The input: `scores` and `responses` hold students × items, row by row (student s,
// item i at s * items.size() + i); a response is the letters marked, "对"/"错" for a
// 判断题, empty when unanswered.
struct StatInput {
    std::vector<StatStudent> students;
    std::vector<StatItem> items;
    std::vector<double> scores;
    std::vector<QString> responses; // may be empty: no option counts then
    double passPercent = 60;        // 及格线, % of 满分
    double excellentPercent = 85;   // 优秀线, % of 满分
    double score(size_t student, size_t item) const {
        return scores[student * items.size() + item];
    }
};

inline constexpr int kGradeCount = 5;    // 优秀, 良好, 中等, 及格, 不及格
inline constexpr int kBandCount = 10;    // 0–10, …, 90–100 on the score scaled to 100
inline constexpr int kOptionColumns = 6; // A–F
const QStringList& gradeNames();
// "0–9", …, "90–100": the bands' labels.
QString bandLabel(int band);

// The score totals of a group of students.
struct TotalStats {
    int present = 0; // 实考
    int absent = 0;  // 缺考
    double full = 0; // 满分
    double mean = 0;
    double sd = 0; // population: divided by N
    double median = 0;
    double max = 0;
    double min = 0;
    int fullCount = 0; // 满分人数
    int zeroCount = 0; // 零分人数
    double passRate = 0;
    double excellentRate = 0;
    std::array<int, kGradeCount> grades{};
    std::array<int, kBandCount> bands{};
    double alpha = 0;     // Cronbach's α (KR-20 when every item is 0/1); NaN when undefined
    bool kr20 = false;    // every item scored 0 or 1
    double splitHalf = 0; // odd against even question numbers, Spearman–Brown corrected
    double sem = 0;       // SD × √(1 − α)
};

// What an item's figures say about it.
enum ItemFlag : unsigned {
    FlagHard = 1,        // P < 0.3
    FlagEasy = 2,        // P > 0.9
    FlagLowD = 4,        // D < 0.2
    FlagReversed = 8,    // D < 0 or r < 0: check the key
    FlagDeadOption = 16, // a distractor nobody chose
};

struct ItemStats {
    double full = 0;
    double mean = 0;
    double p = 0; // 难度 = 得分率 = mean / full
    double d = 0; // 区分度: (upper group mean − lower group mean) / full; NaN without groups
    double r = 0; // corrected point-biserial; NaN when a variance is zero
    std::array<int, kOptionColumns> options{}; // students marking A…F
    int blank = 0;                             // 未答
    int multi = 0;                             // 多涂: several letters on a one-answer question
    unsigned flags = 0;
    QString deadOptions; // the distractors nobody chose ("DE")
};
// The flags in words, joined by "；".
QString flagText(const ItemStats& item);

struct SectionStats {
    QString name;
    double full = 0;
    double mean = 0;
    double p = 0;
    double d = 0;
};

struct PointStats {
    QString point;
    int count = 0; // questions
    double full = 0;
    double rate = 0; // 得分率: the points scored over the points possible
};

// Every statistic of one group: the whole exam or one class.
struct GroupStats {
    QString className; // empty for the whole exam
    TotalStats totals;
    std::vector<ItemStats> items; // in the input's item order
    std::vector<SectionStats> sections;
    std::vector<PointStats> points;
};

// A student's result.
struct StudentResult {
    double total = 0;
    int rank = 0; // 1 for the best; equal totals share a rank; 0 when absent
};

struct ExamStats {
    GroupStats whole;
    std::vector<GroupStats> classes;     // in the order of the class names
    std::vector<StudentResult> students; // in the input's order
};

// The statistics of the students in `members` (indexes into input.students; absent ones
// are counted as absent only).
GroupStats groupStats(const StatInput& input, const std::vector<size_t>& members);
// The whole exam, each class, and every student's total and rank.
ExamStats examStats(const StatInput& input);

} // namespace juanzi
