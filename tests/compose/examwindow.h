#pragma once
#include "bankfixture.h"
#include "gui/controls/usrtext.h"

#include <QComboBox>
#include <QStringList>

namespace juanzi::test {

// frmExam's count and score boxes, in row order: 选择 填空 设计 简答 计算 多选 判断.
inline const QStringList kCountBoxes{"UsrXZ", "UsrTK",          "UsrSJ",       "UsrJD",
                                     "UsrJS", "UsrMultiChoice", "UsrTrueFalse"};
inline const QStringList kScoreBoxes{"UsrXZValue",       "UsrTKValue", "UsrSJValue",
                                     "UsrJDValue",       "UsrJSValue", "UsrMultiChoiceValue",
                                     "UsrTrueFalseValue"};

// Types a paper's name, counts and scores in row order ("1,0,0,0,0"; an entry may be empty;
// the rows past the list get 0) and course into frmExam.
inline void fillExam(const QWidget* window, const QString& name, const QString& counts,
                     const QString& scores, const QString& course) {
    namedChild<UsrText>(window, "usrExamName")->setText(name);
    const QStringList c = counts.split(','), s = scores.split(',');
    for (int i = 0; i < kCountBoxes.size(); ++i) {
        namedChild<UsrText>(window, kCountBoxes[i])->setText(c.value(i, QStringLiteral("0")));
        namedChild<UsrText>(window, kScoreBoxes[i])->setText(s.value(i, QStringLiteral("0")));
    }
    namedChild<QComboBox>(window, "comSection")->setEditText(course);
}

} // namespace juanzi::test
