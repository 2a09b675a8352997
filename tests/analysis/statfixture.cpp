#include "statfixture.h"

#include "core/questiontypes.h"

using namespace juanzi;

StatInput smallExam(bool weighted) {
    StatInput in;
    const auto item = [](int number, const QString& type, double full, const QString& key,
                         const QString& points, int options) {
        StatItem i;
        i.number = number;
        i.section = type;
        i.type = type;
        i.full = full;
        i.key = key;
        i.points = points.split(u',');
        i.optionCount = options;
        return i;
    };
    in.items = {item(1, kChoice, 1, QStringLiteral("A"), QStringLiteral("函数,导数"), 4),
                item(2, kChoice, 1, QStringLiteral("B"), QStringLiteral("函数"), 4),
                item(3, kTrueFalse, 1, QStringLiteral("对"), QStringLiteral("几何"), 2),
                weighted ? item(4, kShortAnswer, 4, {}, QStringLiteral("导数,几何"), 0)
                         : item(4, kFillIn, 1, {}, QStringLiteral("导数,几何"), 0)};
    const QString one = QStringLiteral("一班");
    const QString two = QStringLiteral("二班");
    in.students = {{QStringLiteral("S01"), QStringLiteral("甲"), one},
                   {QStringLiteral("S02"), QStringLiteral("乙"), one},
                   {QStringLiteral("S03"), QStringLiteral("丙"), two},
                   {QStringLiteral("S04"), QStringLiteral("丁"), two},
                   {QStringLiteral("S05"), QStringLiteral("戊"), two},
                   {QStringLiteral("S06"), QStringLiteral("己"), one, true}};
    const double q4[] = {4, 2.5, 1, 3, 0, 0};
    in.scores = {1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    if (weighted)
        for (size_t s = 0; s < 6; ++s)
            in.scores[s * 4 + 3] = q4[s];
    in.responses = {QStringLiteral("A"),
                    QStringLiteral("B"),
                    QStringLiteral("错"),
                    {},
                    QStringLiteral("AB"),
                    {},
                    QStringLiteral("错"),
                    {},
                    QStringLiteral("C"),
                    QStringLiteral("B"),
                    QStringLiteral("错"),
                    {},
                    QStringLiteral("c"),
                    QStringLiteral("B"),
                    QStringLiteral("对"),
                    {},
                    {},
                    QStringLiteral("B"),
                    QStringLiteral("×"),
                    {},
                    {},
                    {},
                    {},
                    {}};
    return in;
}
