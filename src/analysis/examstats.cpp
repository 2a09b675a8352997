/*
 * Turns a StatInput into the figures of an exam. groupStats separates absent from present
 * students, lays the scores out as one column per item plus a total per student, and ranks the
 * present students once; reliability, items, sections and knowledge points are then worked out
 * from those columns and that ranking. examStats runs it for the whole roster and for each class,
 * then adds each student's total and rank. A figure that cannot be computed is kNaN, so code that
 * sets flags or derives further figures tests for it first.
 */
#include "examstats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include "core/questiontypes.h"

namespace juanzi {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Scores are sums of halves at most; this absorbs the rounding of a scaled score.
constexpr double kTiny = 1e-9;

// The 0.0 start value makes accumulate add in double; an int 0 would truncate at each step. An
// empty list gives 0, not NaN.
double meanOf(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Population variance.
double varianceOf(const std::vector<double>& v) {
    if (v.empty())
        return 0;
    const double m = meanOf(v);
    double s = 0;
    for (const double x : v)
        s += (x - m) * (x - m);
    return s / double(v.size());
}

// Pearson's correlation; NaN when either side does not vary.
double pearson(const std::vector<double>& x, const std::vector<double>& y) {
    // x and y must be equally long, as the loop runs by x alone. Empty lists leave all sums at 0
    // and so end in NaN.
    const double mx = meanOf(x);
    const double my = meanOf(y);
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // The sums are not divided by the number of pairs, since that factor cancels in the quotient.
    // This test also keeps the division below from meeting a zero.
    if (sxx <= kTiny || syy <= kTiny)
        return kNaN;
    return sxy / std::sqrt(sxx * syy);
}

// Takes a copy because it sorts: the caller's totals must stay aligned with its list of present
// students. For 1, 2, 4, 9 the result is (2 + 4) / 2 = 3.
double medianOf(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The marks of a response: for each option letter A–F whether it is marked, and whether
// anything is. A 判断题 marks A for 对 and B for 错.
struct Marks {
    std::array<bool, kOptionColumns> letters{};
    int count = 0;
};

Marks marksOf(const StatItem& item, const QString& response) {
    Marks m;
    const auto mark = [&m](int i) {
        // A letter given twice counts once, so "AA" is one mark and not a multiple answer.
        if (!m.letters[size_t(i)]) {
            m.letters[size_t(i)] = true;
            ++m.count;
        }
    };
    const bool trueFalse = item.type == kTrueFalse;
    for (const QChar c : response) {
        if (trueFalse) {
            // These letters are read as true or false here, so "F" means 错 and marks B, not option
            // F. A response holding both signs gets a count of 2.
            if (c == u'对' || c == u'T' || c == u't' || c == u'√' || c == u'A' || c == u'a')
                mark(0);
            else if (c == u'错' || c == u'F' || c == u'f' || c == u'×' || c == u'X' || c == u'x' ||
                     c == u'B' || c == u'b')
                mark(1);
            continue;
        }
        // Characters outside A–F are skipped, so "a,c" marks A and C with a count of 2.
        const QChar u = c.toUpper();
        if (u >= u'A' && u < QChar(u'A' + kOptionColumns))
            mark(u.unicode() - u'A');
    }
    return m;
}

// The key as letters A–F.
Marks keyMarks(const StatItem& item) {
    return marksOf(item, item.key);
}

// The group's present students ordered for the upper and lower groups: total descending,
// then 考号 ascending.
std::vector<size_t> rankedOrder(const StatInput& input, const std::vector<size_t>& present,
                                const std::vector<double>& totals) {
    // The order holds positions in `present`, not indexes into input.students; totals and item
    // columns are indexed the same way.
    std::vector<size_t> order(present.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Totals that differ only by rounding are ties and fall through to the 考号, which is
        // compared as text: "10" comes before "9".
        if (std::abs(totals[a] - totals[b]) > kTiny)
            return totals[a] > totals[b];
        return input.students[present[a]].id < input.students[present[b]].id;
    });
    return order;
}

// (upper group mean − lower group mean) / full of the values given per present student.
double discrimination(const std::vector<double>& values, const std::vector<size_t>& order, size_t g,
                      double full) {
    // A group too small to form an upper and a lower part, or values without full marks, would
    // divide by zero below.
    if (g == 0 || full <= 0)
        return kNaN;
    double upper = 0;
    double lower = 0;
    // Takes g students from each end of the order. With full 2, g 3, an upper sum of 6 and a lower
    // sum of 3, the result is (6 − 3) / 3 / 2 = 0.5.
    for (size_t i = 0; i < g; ++i) {
        upper += values[order[i]];
        lower += values[order[order.size() - 1 - i]];
    }
    return (upper - lower) / double(g) / full;
}

// `totals` covers present students, so `absent` is left at 0 for the caller to fill in.
TotalStats totalsOf(const StatInput& input, const std::vector<double>& totals, double full) {
    TotalStats t;
    t.present = int(totals.size());
    t.full = full;
    // Must come before max_element and min_element, whose results may not be dereferenced for an
    // empty list.
    if (totals.empty())
        return t;
    t.mean = meanOf(totals);
    t.sd = std::sqrt(varianceOf(totals));
    t.median = medianOf(totals);
    t.max = *std::max_element(totals.begin(), totals.end());
    t.min = *std::min_element(totals.begin(), totals.end());
    // With lines at 60 and 85, 良好 starts at 75 and 中等 at 70. The max keeps both from dropping
    // below the pass line: with 65 for excellent both become 60, and 中等 and 及格 stay empty.
    const double good = std::max(input.passPercent, input.excellentPercent - 10);
    const double fair = std::max(input.passPercent, input.excellentPercent - 15);
    int pass = 0;
    int excellent = 0;
    for (const double total : totals) {
        if (total >= full - kTiny)
            ++t.fullCount;
        if (total <= kTiny)
            ++t.zeroCount;
        // kTiny lets a total that rounding left just under a line still reach it. Without full
        // marks the score scales to 0.
        const double scaled = full > 0 ? total / full * 100 + kTiny : 0;
        pass += scaled >= input.passPercent;
        excellent += scaled >= input.excellentPercent;
        // Tested from the highest line down, so the first match wins; the number is the index into
        // gradeNames().
        const int grade = scaled >= input.excellentPercent ? 0
                          : scaled >= good                 ? 1
                          : scaled >= fair                 ? 2
                          : scaled >= input.passPercent    ? 3
                                                           : 4;
        ++t.grades[size_t(grade)];
        // 85 goes to band 8. A full score gives 10, which the clamp puts into the last band, 9,
        // instead of past the array's end.
        ++t.bands[size_t(std::clamp(int(std::floor(scaled / 10)), 0, kBandCount - 1))];
    }
    t.passRate = double(pass) / double(totals.size());
    t.excellentRate = double(excellent) / double(totals.size());
    return t;
}

} // namespace

const QStringList& gradeNames() {
    // The order must match the grade numbers totalsOf assigns, 0 for 优秀 to 4 for 不及格.
    static const QStringList names{QStringLiteral("优秀"), QStringLiteral("良好"),
                                   QStringLiteral("中等"), QStringLiteral("及格"),
                                   QStringLiteral("不及格")};
    return names;
}

QString bandLabel(int band) {
    // Band 8 reads "80–90". A score of exactly 90 is counted in the next band, while 100 belongs
    // to band 9.
    return QStringLiteral("%1–%2").arg(band * 10).arg(band * 10 + 10);
}

QString flagText(const ItemStats& item) {
    // Several flags can apply at once: a negative D sets both 区分度低 and 反向. No flags give an empty
    // text.
    QStringList words;
    if (item.flags & FlagHard)
        words << QStringLiteral("偏难");
    if (item.flags & FlagEasy)
        words << QStringLiteral("偏易");
    if (item.flags & FlagLowD)
        words << QStringLiteral("区分度低");
    if (item.flags & FlagReversed)
        words << QStringLiteral("反向：请核对答案");
    if (item.flags & FlagDeadOption)
        words << QStringLiteral("干扰项%1无人选").arg(item.deadOptions);
    return words.join(QStringLiteral("；"));
}

GroupStats groupStats(const StatInput& input, const std::vector<size_t>& members) {
    GroupStats g;
    const size_t k = input.items.size();
    std::vector<size_t> present;
    for (const size_t s : members) {
        if (input.students[s].absent)
            ++g.totals.absent;
        else
            present.push_back(s);
    }
    const size_t n = present.size();
    // Item scores column by column, over the present students.
    std::vector<std::vector<double>> columns(k, std::vector<double>(n));
    std::vector<double> totals(n, 0.0);
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < k; ++i) {
            // j counts present students and present[j] is the row in the input; columns and totals
            // use j from here on.
            const double x = input.score(present[j], i);
            columns[i][j] = x;
            totals[j] += x;
        }
    double full = 0;
    for (const StatItem& item : input.items)
        full += item.full;
    // totalsOf returns a fresh TotalStats with absent at 0, so the count made above is carried
    // over the assignment.
    const int absent = g.totals.absent;
    g.totals = totalsOf(input, totals, full);
    g.totals.absent = absent;

    const std::vector<size_t> order = rankedOrder(input, present, totals);
    // 27% of the present students, rounded to nearest: 10 give 3 and 2 give 1, while a single one
    // gives 0 and leaves D undefined.
    const auto groupSize = size_t(std::floor(0.27 * double(n) + 0.5));

    // Reliability.
    const double totalVariance = varianceOf(totals);
    // Stays true only while each item is worth 1 and each score is 0 or 1. For such items the α
    // formula below is KR-20, so one computation serves both.
    bool binary = k > 0;
    double itemVariances = 0;
    std::vector<double> odd(n, 0.0);
    std::vector<double> even(n, 0.0);
    for (size_t i = 0; i < k; ++i) {
        itemVariances += varianceOf(columns[i]);
        if (input.items[i].full != 1)
            binary = false;
        for (size_t j = 0; j < n; ++j) {
            const double x = columns[i][j];
            if (x != 0 && x != 1)
                binary = false;
            (input.items[i].number % 2 ? odd : even)[j] += x;
        }
    }
    g.totals.kr20 = binary;
    // One item would divide by k − 1 = 0, and equal totals by a zero variance. With 2 items, item
    // variances summing to 0.5 and a total variance of 0.75, α is 2 × (1 − 0.667) = 0.667.
    g.totals.alpha = k >= 2 && totalVariance > kTiny
                         ? double(k) / double(k - 1) * (1 - itemVariances / totalVariance)
                         : kNaN;
    // The halves go by the question's number, not its place in the list. A correlation of 0.6 is
    // corrected to 1.2 / 1.6 = 0.75.
    const double halves = pearson(odd, even);
    g.totals.splitHalf = std::isnan(halves) ? kNaN : 2 * halves / (1 + halves);
    // NaN is tested first because std::max(0.0, NaN) yields 0, which would pass for a perfect SEM.
    // The max itself keeps rounding from putting a negative number under the root.
    g.totals.sem = std::isnan(g.totals.alpha)
                       ? kNaN
                       : g.totals.sd * std::sqrt(std::max(0.0, 1 - g.totals.alpha));

    // Items.
    const bool withResponses = !input.responses.empty();
    std::vector<double> rest(n);
    g.items.resize(k);
    for (size_t i = 0; i < k; ++i) {
        const StatItem& item = input.items[i];
        ItemStats& st = g.items[i];
        st.full = item.full;
        st.mean = meanOf(columns[i]);
        st.p = item.full > 0 ? st.mean / item.full : kNaN;
        st.d = discrimination(columns[i], order, groupSize, item.full);
        // The item's own score is taken out of the total; left in, it would correlate with itself
        // and raise r.
        for (size_t j = 0; j < n; ++j)
            rest[j] = totals[j] - columns[i][j];
        st.r = pearson(columns[i], rest);
        // With nobody present the mean, and so P, is 0, which would flag the item as hard.
        if (n > 0 && !std::isnan(st.p)) {
            if (st.p < 0.3)
                st.flags |= FlagHard;
            if (st.p > 0.9)
                st.flags |= FlagEasy;
        }
        if (!std::isnan(st.d) && st.d < 0.2)
            st.flags |= FlagLowD;
        if ((!std::isnan(st.d) && st.d < 0) || (!std::isnan(st.r) && st.r < 0))
            st.flags |= FlagReversed;
        // From here on only option counts follow; for items without options, or without responses,
        // they stay at 0.
        if (!item.objective() || !withResponses)
            continue;
        const bool oneAnswer = item.type != kMultiChoice;
        for (const size_t s : present) {
            // Responses are laid out by the student's index in the input, hence s and not a
            // position in `present`. Each student counts as blank, as multiple, or under the
            // options marked; a multiple answer adds to no option.
            const Marks m = marksOf(item, input.responses[s * k + i]);
            if (m.count == 0)
                ++st.blank;
            else if (m.count > 1 && oneAnswer)
                ++st.multi;
            else
                for (int o = 0; o < kOptionColumns; ++o)
                    st.options[size_t(o)] += m.letters[size_t(o)];
        }
        const Marks key = keyMarks(item);
        // With 4 options, key B and marks on A and B alone, the dead options are "CD". Without the
        // n > 0 test an empty group would report all its distractors.
        for (int o = 0; o < std::min(item.optionCount, kOptionColumns) && n > 0; ++o)
            if (!key.letters[size_t(o)] && st.options[size_t(o)] == 0)
                st.deadOptions += optionLetter(o);
        if (!st.deadOptions.isEmpty())
            st.flags |= FlagDeadOption;
    }

    // Sections, in the order they first come on the paper.
    std::vector<QString> sectionNames;
    std::vector<std::vector<size_t>> sectionItems;
    for (size_t i = 0; i < k; ++i) {
        // Items of one section are gathered even when they are not adjacent on the paper.
        const auto at = std::find(sectionNames.begin(), sectionNames.end(), input.items[i].section);
        if (at == sectionNames.end()) {
            sectionNames.push_back(input.items[i].section);
            sectionItems.push_back({i});
        } else {
            sectionItems[size_t(at - sectionNames.begin())].push_back(i);
        }
    }
    std::vector<double> sums(n);
    for (size_t sec = 0; sec < sectionNames.size(); ++sec) {
        SectionStats st;
        st.name = sectionNames[sec];
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const size_t i : sectionItems[sec]) {
            st.full += input.items[i].full;
            for (size_t j = 0; j < n; ++j)
                sums[j] += columns[i][j];
        }
        st.mean = meanOf(sums);
        st.p = st.full > 0 ? st.mean / st.full : kNaN;
        // Uses the same upper and lower students as the items, so section and item values of D are
        // comparable.
        st.d = discrimination(sums, order, groupSize, st.full);
        g.sections.push_back(st);
    }

    // Knowledge points, in the order they first come.
    std::map<QString, size_t> pointAt;
    std::vector<double> earned;
    for (size_t i = 0; i < k; ++i)
        for (const QString& point : input.items[i].points) {
            // A new point gets the next free index in g.points; for a known one the size passed is
            // ignored and its index kept.
            auto [at, added] = pointAt.try_emplace(point, g.points.size());
            if (added) {
                g.points.push_back({point});
                earned.push_back(0);
            }
            // Taken after the push_back, which may move the vector's elements and leave an earlier
            // reference dangling.
            PointStats& st = g.points[at->second];
            ++st.count;
            st.full += input.items[i].full;
            // An item counts in full for each of its points, so the points' full marks can add up
            // to more than the paper's. Items of 2 and 3 with means 1 and 2 give a rate of 3 / 5 =
            // 0.6.
            earned[at->second] += g.items[i].mean;
        }
    for (size_t p = 0; p < g.points.size(); ++p)
        g.points[p].rate = g.points[p].full > 0 ? earned[p] / g.points[p].full : kNaN;
    return g;
}

ExamStats examStats(const StatInput& input) {
    ExamStats stats;
    std::vector<size_t> everyone(input.students.size());
    std::iota(everyone.begin(), everyone.end(), size_t(0));
    stats.whole = groupStats(input, everyone);

    // The map sorts by class name, which sets the order of stats.classes.
    std::map<QString, std::vector<size_t>> byClass;
    for (size_t s = 0; s < input.students.size(); ++s)
        byClass[input.students[s].className].push_back(s);
    for (const auto& [name, members] : byClass) {
        GroupStats g = groupStats(input, members);
        g.className = name;
        stats.classes.push_back(std::move(g));
    }

    const size_t k = input.items.size();
    stats.students.resize(input.students.size());
    std::vector<double> presentTotals;
    for (size_t s = 0; s < input.students.size(); ++s) {
        double total = 0;
        // Absent students get a total too, but it stays out of presentTotals and their rank stays
        // 0.
        for (size_t i = 0; i < k; ++i)
            total += input.score(s, i);
        stats.students[s].total = total;
        if (!input.students[s].absent)
            presentTotals.push_back(total);
    }
    std::sort(presentTotals.begin(), presentTotals.end(), std::greater<>());
    for (size_t s = 0; s < input.students.size(); ++s) {
        if (input.students[s].absent)
            continue;
        const double total = stats.students[s].total;
        // Finds the first total that is not better by more than kTiny, so its position is the
        // number of better students. Totals 90, 85, 85, 70 rank 1, 2, 2, 4.
        const auto better = std::lower_bound(presentTotals.begin(), presentTotals.end(),
                                             total + kTiny, std::greater<>());
        stats.students[s].rank = int(better - presentTotals.begin()) + 1;
    }
    return stats;
}

} // namespace juanzi
