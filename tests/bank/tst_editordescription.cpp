// The editors' inputs, derived from the table declaration: label, field and kind of box of
// each input, in the order that numbers their controls, and the rows showing them.
#include "bank/editordescription.h"

#include <QtTest>

using namespace juanzi;

namespace {

// "label field kind", the kind with its lines for a multi-line box.
QStringList layoutOf(const EditorDescription& d) {
    // Each input becomes one string, so a failed comparison shows the first input that differs in
    // readable form. The label brings its own colon: label "题目:", field "题目" and a multi-line box
    // of 3 lines give "题目: 题目 multi3".
    QStringList list;
    for (const EditorInput& input : d.inputs) {
        QString kind;
        // A kind without a case here leaves the word empty, so its row in the test fails until a
        // case is added.
        switch (input.kind) {
        case EditorInput::Line:
            kind = QStringLiteral("line");
            break;
        case EditorInput::MultiLine:
            kind = QStringLiteral("multi%1").arg(input.lines);
            break;
        case EditorInput::IdBox:
            kind = QStringLiteral("id");
            break;
        case EditorInput::Document:
            kind = QStringLiteral("doc");
            break;
        case EditorInput::Course:
            kind = QStringLiteral("course");
            break;
        case EditorInput::Difficulty:
            kind = QStringLiteral("difficulty");
            break;
        case EditorInput::Point:
            kind = QStringLiteral("point");
            break;
        case EditorInput::Level:
            kind = QStringLiteral("level");
            break;
        case EditorInput::Letters:
            kind = QStringLiteral("letters");
            break;
        case EditorInput::TrueFalse:
            kind = QStringLiteral("truefalse");
            break;
        }
        // All three texts are filled in at one go, so a percent sign in a label could not be taken
        // for a placeholder.
        list << QStringLiteral("%1 %2 %3").arg(input.label, input.field, kind);
    }
    return list;
}

// These shared pieces are joined to the lists below in the order of the numbering, so 解析 and 认知层次
// come after the course group although 解析 is shown above it.
const QString kAnalysis = QStringLiteral("解析: 解析 multi3");
// The newest input of every question editor: numbered and shown last.
const QString kLevel = QStringLiteral("认知层次: 认知层次 level");
// The label 所属课程 differs from its field 课程, so exchanging the two would be noticed here.
const QStringList kCourseAndDifficulty{"所属课程: 课程 course", "难易度: 难易度 difficulty",
                                       "知识点: 知识点 point"};

} // namespace

class tst_EditorDescription : public QObject {
    Q_OBJECT
private slots:
    void inputsFollowTheTable_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("layout");
        // Options E and F came later: numbered after the others, shown after D. So came
        // 解析 on every question table: numbered last, shown before the course.
        QTest::newRow("选择题") << "frm选择题"
                                << QStringList{"题目: 题目 multi3", "答案: 答案 multi3",
                                               "A: A line",         "B: B line",
                                               "C: C line",         "D: D line",
                                               "ID: ID id"} +
                                       kCourseAndDifficulty +
                                       QStringList{"E: E line", "F: F line", kAnalysis, kLevel};
        // Here E and F are numbered right after D, unlike in 选择题, and the answer is a box for
        // letters instead of free text.
        QTest::newRow("多选题") << "frm多选题"
                                << QStringList{"ID: ID id",          "题目: 题目 multi3",
                                               "A: A line",          "B: B line",
                                               "C: C line",          "D: D line",
                                               "E: E line",          "F: F line",
                                               "答案: 答案 letters", "题目文档名: 题目文档名 doc"} +
                                       kCourseAndDifficulty + QStringList{kAnalysis, kLevel};
        QTest::newRow("判断题") << "frm判断题"
                                << QStringList{"ID: ID id", "题目: 题目 multi4",
                                               "答案: 答案 truefalse",
                                               "题目文档名: 题目文档名 doc"} +
                                       kCourseAndDifficulty + QStringList{kAnalysis, kLevel};
        // Has no 答案 input: the answers stand in K1 to K5, next to the number of blanks really to
        // be filled.
        QTest::newRow("填空题")
            << "frm填空题"
            << QStringList{"ID: ID id",   "题目: 题目 multi6", "实际应填空数: 实际应填空数 line",
                           "K1: K1 line", "K2: K2 line",       "K3: K3 line",
                           "K4: K4 line", "K5: K5 line"} +
                   kCourseAndDifficulty + QStringList{kAnalysis, kLevel};
        QTest::newRow("计算题") << "frm计算题"
                                << QStringList{"题目: 题目 multi3", "答案: 答案 multi4",
                                               "公式文档名: 公式文档名 doc", "ID: ID id"} +
                                       kCourseAndDifficulty + QStringList{kAnalysis, kLevel};
        QTest::newRow("简答题") << "frm简答题"
                                << QStringList{"ID: ID id", "题目: 题目 multi3",
                                               "答案: 答案 multi6"} +
                                       kCourseAndDifficulty + QStringList{kAnalysis, kLevel};
        QTest::newRow("设计题") << "frm设计题"
                                << QStringList{"ID: ID id", "题目: 题目 multi3",
                                               "答案: 答案 multi6", "答案文档名: 答案文档名 doc",
                                               "题目文档名: 题目文档名 doc"} +
                                       kCourseAndDifficulty + QStringList{kAnalysis, kLevel};
        // The course table is no question table, so it has none of the shared inputs. The row
        // checks further down must allow for that.
        QTest::newRow("课程") << "frm课程" << QStringList{"ID: ID id", "课程名称: 课程名称 line"};
    }
    void inputsFollowTheTable() {
        QFETCH(QString, window);
        QFETCH(QStringList, layout);
        const EditorDescription* d = findEditorDescription(window);
        // An unknown window gives a null pointer; the check ends the test before it is
        // dereferenced.
        QVERIFY(d);
        QCOMPARE(layoutOf(*d), layout);
    }

    // On screen the inputs stand in the table's order: 选择题's E and F right after D.
    void rowsFollowTheTable() {
        QStringList shown;
        const EditorDescription* choice = findEditorDescription("frm选择题");
        // shownOrder() lists indices into inputs from the top row down. In 选择题 E and F have the
        // indices 10 and 11 and ID has 6, so the order runs 0 to 5, 10, 11, 6, then 12 for 解析, 7
        // to 9 for the course group, and 13.
        for (const int i : choice->shownOrder())
            shown << choice->inputs.at(i).field;
        QCOMPARE(shown, (QStringList{"题目", "答案", "A", "B", "C", "D", "E", "F", "ID", "解析",
                                     "课程", "难易度", "知识点", "认知层次"}));
        // Elsewhere only 解析, numbered last, stands above the course, the difficulty and
        // the knowledge point.
        for (const EditorDescription& d : editorDescriptions()) {
            // 选择题 also moves E and F, so the simpler rule below does not fit it; its order is
            // checked in full above.
            if (d.windowName == choice->windowName)
                continue;
            // -1 for 课程, which has no 解析.
            const int analysis = d.fields().indexOf("解析");
            if (d.fields().contains("认知层次"))
                QCOMPARE(d.inputs.constLast().row, int(d.inputs.size()) - 1);
            // Leaves out 认知层次, whose row has just been checked, so that 解析 is the last input
            // counted.
            const int shownBefore = d.inputs.size() - (d.fields().contains("认知层次") ? 1 : 0);
            for (int i = 0; i < shownBefore; ++i) {
                // The last four inputs counted are the three of the course group and 解析, so this
                // is the index where the group begins and the row 解析 moves to.
                const int course = shownBefore - 4;
                // 简答题 has 8 inputs, so 7 are counted and course is 3. Inputs 0 to 2 keep their
                // rows, 3 to 5 move down to rows 4 to 6, and 解析, index 6, takes row 3. For 课程
                // analysis is negative, so every input keeps its own index and the value of
                // course, -2 there, has no effect.
                const int row = analysis < 0 || i < course ? i : i == analysis ? course : i + 1;
                QCOMPARE(d.inputs.at(i).row, row);
            }
        }
    }

    void everyQuestionTableHasItsEditor() {
        QStringList windows;
        for (const EditorDescription& d : editorDescriptions())
            windows << d.windowName;
        // The names are written out, not taken from the question types, so adding, dropping or
        // reordering an editor means changing this list too.
        QCOMPARE(windows, (QStringList{"frm选择题", "frm多选题", "frm判断题", "frm填空题",
                                       "frm计算题", "frm简答题", "frm设计题", "frm课程"}));
    }
};

// Only descriptions are read and no widget is made, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_EditorDescription)
#include "tst_editordescription.moc"
