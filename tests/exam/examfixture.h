#pragma once
#include "bank/bankstore.h"
#include "compose/paperinfo.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "exam/examstore.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>

namespace juanzi::test {

// A bank holding the two versions 期中A卷 and 期中B卷 of one paper and the paper 单元测验.
// Each version: 选择题 1 (answer A) and 2 (answer C), 3 points each; 多选题 3 (answer AC,
// 4 points, scored 按个数); 判断题 4 (对, 2 points); 填空题 5 (5 points); 计算题 6 (10 points),
// its row written first. Version B prints 选择题 1 and the 多选题 in the order "BADC".
// 单元测验: one 判断题 (错, 5 points).
struct ExamBank {
    TestEnvironment env;
    const QString location;
    clsCurrentDb& db;

    ExamBank() : location(env.createDatabase()), db(CurrentDb()) {
        db.inWriteTransaction([&] {
            const auto choice = [&](const char* answer, const QString& type) {
                return addQuestion(db, type,
                                   {{"题目", QStringLiteral("%1题").arg(type)},
                                    {"答案", QString::fromUtf8(answer)},
                                    {"A", "甲"},
                                    {"B", "乙"},
                                    {"C", "丙"},
                                    {"D", "丁"},
                                    {"课程", "数学"}});
            };
            const qint64 c1 = choice("A", kChoice);
            const qint64 c2 = choice("C", kChoice);
            const qint64 m = choice("A、C", kMultiChoice);
            const qint64 t = addQuestion(db, kTrueFalse, {{"题目", "判断"}, {"答案", "√"}});
            const qint64 t2 = addQuestion(db, kTrueFalse, {{"题目", "判断二"}, {"答案", "错"}});
            const qint64 f = addQuestion(db, kFillIn, {{"题目", "填空"}, {"K1", "1"}});
            const qint64 k = addQuestion(db, kCalculation, {{"题目", "计算"}, {"答案", "42"}});
            for (const QString version : {"A", "B"}) {
                const QString paper = QStringLiteral("期中%1卷").arg(version);
                const QString order = version == "B" ? "BADC" : "";
                addPaperRow(db, paper, kCalculation, k, 10, "数学");
                addPaperRow(db, paper, kChoice, c1, 3, "数学");
                db.ExeSql("UPDATE \"试卷\" SET \"选项顺序\" = ? WHERE \"题目编号\" = ? AND "
                          "\"题目类型\" = ? AND \"试卷名称\" = ?",
                          {order, c1, kChoice, paper});
                addPaperRow(db, paper, kFillIn, f, 5, "数学");
                addPaperRow(db, paper, kChoice, c2, 3, "数学");
                addPaperRow(db, paper, kTrueFalse, t, 2, "数学");
                addPaperRow(db, paper, kMultiChoice, m, 4, "数学");
                db.ExeSql("UPDATE \"试卷\" SET \"选项顺序\" = ? WHERE \"题目类型\" = ? AND "
                          "\"试卷名称\" = ?",
                          {order, kMultiChoice, paper});
                PaperInfo info;
                info.name = paper;
                info.createdAt = QDateTime::currentDateTime();
                info.course = "数学";
                info.version = version;
                info.multiChoiceScoring = MultiChoiceScoring::fromStored("按个数");
                addPaperInfo(db, info);
            }
            addPaperRow(db, "单元测验", kTrueFalse, t2, 5);
        });
    }

    Exam exam(const QString& name = "期中考试", const QString& paper = "期中A卷") {
        return valueOf(createExam(db, {name, paper, "2026-06-18"}));
    }

    // The students on the exam's roster: 考号 001, 002, … with names 学生1, 学生2, …
    QVector<qint64> roster(const Exam& exam, int students) {
        QVector<RosterEntry> entries;
        for (int i = 1; i <= students; ++i)
            entries.push_back({QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                               QStringLiteral("学生%1").arg(i), "一班"});
        valueOf(importRoster(db, exam.id, entries));
        QVector<qint64> ids;
        for (const ExamStudent& s : examStudents(db, exam.id))
            ids << s.id;
        return ids;
    }

    // A read page of an A4 sheet at 4 pixels per mm (840 × 1188), white with a black
    // 10 × 5 mm box at (50, 100) mm; its student may be 0 (not known).
    qint64 addPage(const Exam& exam, qint64 student) {
        QImage image(840, 1188, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(200, 400, 40, 20, Qt::black);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return db
            .insertRow("答题卡页",
                       {"考试", "学生", "页", "文件", "文件页", "指纹", "图像", "宽", "高", "状态"},
                       {exam.id, student ? QVariant(student) : QVariant(), 1, "scan.pdf", 1,
                        QString::number(qHash(jpeg)), jpeg, 840, 1188, "已读"})
            .toLongLong();
    }

    // An open mark on the page.
    qint64 addMark(const Exam& exam, qint64 student, qint64 page, int question, const QString& item,
                   const QString& proposal, const QString& area = "50,100,10,5") {
        return db
            .insertRow("阅卷标记", {"考试", "学生", "答题卡页", "题号", "项目", "建议", "区域"},
                       {exam.id, student ? QVariant(student) : QVariant(), page, question, item,
                        proposal, area})
            .toLongLong();
    }
};

} // namespace juanzi::test
