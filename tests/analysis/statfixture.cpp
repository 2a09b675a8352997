/*
 * Builds one small exam twice over: in memory as a StatInput, and as rows in a database.
 * addSmallExam takes its data from smallExam, so figures computed from either describe the same
 * exam. Scores and responses are flat lists, student after student with four entries each, and
 * their order must match that of the students and items. The rows are written in the order of
 * their links: questions before the paper rows that name them, the exam and each student before
 * the roster and the answers.
 */
#include "statfixture.h"

#include "core/currentdb.h"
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
        // The points are given in one text: "函数,导数" becomes the two entries 函数 and 导数.
        i.points = points.split(u',');
        i.optionCount = options;
        return i;
    };
    // Each knowledge point belongs to two questions: 函数 to 1 and 2, 导数 to 1 and 4, 几何 to 3 and 4.
    // The full marks add up to 4, or to 7 when weighted.
    in.items = {item(1, kChoice, 1, QStringLiteral("A"), QStringLiteral("函数,导数"), 4),
                item(2, kChoice, 1, QStringLiteral("B"), QStringLiteral("函数"), 4),
                item(3, kTrueFalse, 1, QStringLiteral("对"), QStringLiteral("几何"), 2),
                weighted ? item(4, kShortAnswer, 4, {}, QStringLiteral("导数,几何"), 0)
                         : item(4, kFillIn, 1, {}, QStringLiteral("导数,几何"), 0)};
    const QString one = QStringLiteral("一班");
    const QString two = QStringLiteral("二班");
    // The sixth student alone sets the last field, absent. 一班 therefore lists three students of
    // whom two sat the exam, and 二班 lists three who all did.
    in.students = {{QStringLiteral("S01"), QStringLiteral("甲"), one},
                   {QStringLiteral("S02"), QStringLiteral("乙"), one},
                   {QStringLiteral("S03"), QStringLiteral("丙"), two},
                   {QStringLiteral("S04"), QStringLiteral("丁"), two},
                   {QStringLiteral("S05"), QStringLiteral("戊"), two},
                   {QStringLiteral("S06"), QStringLiteral("己"), one, true}};
    const double q4[] = {4, 2.5, 1, 3, 0, 0};
    // The score of student s on question i, both from 0, is at s * 4 + i: S03 on question 4 is at
    // 2 * 4 + 3 = 11, a 1. The absent S06 still fills four places.
    in.scores = {1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    // Only the fourth entry of each student changes, so the totals of S01 to S05 become 6, 2.5, 2,
    // 5 and 1.
    if (weighted)
        for (size_t s = 0; s < 6; ++s)
            in.scores[s * 4 + 3] = q4[s];
    // Laid out like the scores. Question 1 gets a right answer, a double mark "AB", a "C", a
    // lower-case "c" and a blank, so each way of counting a choice occurs. Question 3 has "×"
    // beside "错" as a wrong answer. Question 4 has no recorded response.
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

void addSmallExam(clsCurrentDb& db, bool weighted) {
    const StatInput in = smallExam(weighted);
    const QString course = QStringLiteral("数学");
    const QString paper = QStringLiteral("期中卷");
    for (const StatItem& item : in.items) {
        QStringList columns{QStringLiteral("题目"), QStringLiteral("课程"),
                            QStringLiteral("难易度"), QStringLiteral("知识点")};
        QVariantList values{QStringLiteral("第%1题").arg(item.number), course,
                            QStringLiteral("一般"), item.points.join(u'、')};
        // A fill-in question is inserted without the 答案 column.
        if (item.type != kFillIn) {
            columns << QStringLiteral("答案");
            values << item.key;
        }
        // The count alone does not decide: the true/false question has an optionCount of 2, so its
        // type is asked as well.
        for (int o = 0; o < item.optionCount && hasOptions(item.type); ++o) {
            columns << QString(optionLetter(o));
            values << QStringLiteral("选项%1").arg(optionLetter(o));
        }
        // The question goes into the table named after its type. The paper row therefore stores
        // the type beside the returned ID, which says which table the ID belongs to.
        const QVariant id = db.insertRow(item.type, columns, values);
        db.insertRow(QStringLiteral("试卷"),
                     {QStringLiteral("试卷名称"), QStringLiteral("题目类型"),
                      QStringLiteral("题目编号"), QStringLiteral("题目分值"),
                      QStringLiteral("课程")},
                     {paper, item.type, id, item.full, course});
    }
    const QVariant exam = db.insertRow(
        QStringLiteral("考试"),
        {QStringLiteral("名称"), QStringLiteral("试卷"), QStringLiteral("日期"),
         QStringLiteral("课程"), QStringLiteral("考试形式"), QStringLiteral("任课教师")},
        {QStringLiteral("期中考试"), paper, QStringLiteral("2027-01-04"), course,
         QStringLiteral("闭卷"), QStringLiteral("张老师")});
    const size_t k = in.items.size();
    for (size_t s = 0; s < in.students.size(); ++s) {
        const StatStudent& st = in.students[s];
        const QVariant student =
            db.insertRow(QStringLiteral("学生"),
                         {QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("班级")},
                         {st.id, st.name, st.className});
        db.insertRow(QStringLiteral("考试学生"),
                     {QStringLiteral("考试"), QStringLiteral("学生"), QStringLiteral("缺考")},
                     {exam, student, st.absent ? 1 : 0});
        // An absent student is on the roster with 缺考 set to 1 but gets no rows in 作答.
        if (st.absent)
            continue;
        // 题号 counts from 1 while i counts from 0. The first question of S02 (s = 1) takes response
        // 1 * 4 + 0 = 4, the "AB".
        for (size_t i = 0; i < k; ++i)
            db.insertRow(QStringLiteral("作答"),
                         {QStringLiteral("考试"), QStringLiteral("学生"), QStringLiteral("题号"),
                          QStringLiteral("作答"), QStringLiteral("得分"), QStringLiteral("来源")},
                         {exam, student, int(i) + 1, in.responses[s * k + i], in.score(s, i),
                          QStringLiteral("手工")});
    }
}
