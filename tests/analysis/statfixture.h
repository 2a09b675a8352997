#pragma once
#include "analysis/examstats.h"

// The small exam the statistics are checked on, by hand: five students sat four
// questions and a sixth was absent. Scores (S01…S05): 1101, 0001, 0101, 0111, 0100, so the
// totals 3, 1, 2, 3, 1 tie at both ends of the order that picks the upper and lower groups
// (one student each). `weighted`: question 4 is a 简答题 of 4 points scored 4, 2.5, 1, 3, 0.
juanzi::StatInput smallExam(bool weighted = false);

namespace juanzi {
class clsCurrentDb;
}

// Writes smallExam(weighted) into the bank: its four questions (course 数学), the paper
// "期中卷" holding them, the exam "期中考试" of that paper, the six students and every
// present student's results in 作答.
void addSmallExam(juanzi::clsCurrentDb& db, bool weighted = false);
