#include "editordescription.h"

#include "core/questiontypes.h"
#include "core/schema.h"

#include <QMap>

#include <algorithm>
#include <optional>

namespace juanzi {

namespace {

using K = EditorInput::Kind;

// Window sizes are given in 1/1440 inch; a pixel is 15 of them.
QSize twips(int width, int height) {
    // Whole-number division: 5955 by 6345 gives 397 by 423 pixels.
    return QSize(width / 15, height / 15);
}

// Lines of an editor's multi-line boxes, by what their column holds; other columns get a
// single-line box.
using MultiLines = QMap<QuestionPart, int>;

// The 解析 of every question: how the answer is reached, a few lines.
constexpr int kAnalysisLines = 3;

EditorInput input(const QString& field, EditorInput::Kind kind, int lines = 1) {
    return {field + QLatin1Char(':'), field, kind, lines};
}

// The answer of a 多选题 is chosen by its letters, that of a 判断题 by 对 or 错.
std::optional<EditorInput::Kind> answerKind(const QString& table) {
    if (table == kMultiChoice)
        return K::Letters;
    if (table == kTrueFalse)
        return K::TrueFalse;
    return std::nullopt;
}

// The inputs shown in `shown` order, put in their naming order: a later column of an older
// table goes after the first ones, each keeping its row (see EditorDescription::inputs).
QVector<EditorInput> inNamingOrder(const SchemaTable& declared, QVector<EditorInput> shown) {
    QVector<EditorInput> first;
    QVector<EditorInput> later;
    for (int row = 0; row < shown.size(); ++row) {
        EditorInput& input = shown[row];
        input.row = row;
        const auto column =
            std::find_if(declared.columns.cbegin(), declared.columns.cend(),
                         [&](const SchemaColumn& c) { return c.name == input.field; });
        const bool laterColumn = column != declared.columns.cend() &&
                                 column->since > declared.since && !input.isComboBox();
        (laterColumn ? later : first) << input;
    }
    return first + later;
}

// One input per column of the table in the table's order, the course, the difficulty and
// the knowledge point last.
QVector<EditorInput> inputsOf(const QString& table, const MultiLines& multiLines) {
    const SchemaTable& declared = schemaTableNamed(table);
    const QVector<QuestionPart> lastParts{QuestionPart::Course, QuestionPart::Difficulty,
                                          QuestionPart::KnowledgePoint,
                                          QuestionPart::CognitiveLevel};
    QVector<EditorInput> inputs;
    for (const SchemaColumn& c : declared.columns) {
        if (c.part == QuestionPart::Analysis)
            inputs << input(c.name, K::MultiLine, kAnalysisLines);
        else if (c.kind == ColumnKind::Key)
            inputs << input(c.name, K::IdBox);
        else if (c.part == QuestionPart::Answer && answerKind(table))
            inputs << input(c.name, *answerKind(table));
        else if (multiLines.contains(c.part))
            inputs << input(c.name, K::MultiLine, multiLines.value(c.part));
        else if (c.part == QuestionPart::QuestionDocument || c.part == QuestionPart::AnswerDocument)
            inputs << input(c.name, K::Document);
        else if (!lastParts.contains(c.part))
            inputs << input(c.name, K::Line);
    }
    for (const QString& course : declared.columnsOf(QuestionPart::Course))
        inputs << EditorInput{QStringLiteral("所属课程:"), course, K::Course, 1};
    for (const QString& difficulty : declared.columnsOf(QuestionPart::Difficulty))
        inputs << input(difficulty, K::Difficulty);
    for (const QString& point : declared.columnsOf(QuestionPart::KnowledgePoint))
        inputs << input(point, K::Point);
    QVector<EditorInput> named = inNamingOrder(declared, inputs);
    // The cognitive level, the newest input, is shown and numbered after all the others.
    for (const QString& level : declared.columnsOf(QuestionPart::CognitiveLevel)) {
        EditorInput levelInput = input(level, K::Level);
        levelInput.row = int(named.size());
        named << levelInput;
    }
    return named;
}

EditorDescription editor(const QString& windowName, const QString& table,
                         const MultiLines& multiLines, QSize size) {
    return {windowName, table, table, inputsOf(table, multiLines), size};
}

QVector<EditorDescription> build() {
    using P = QuestionPart;
    QVector<EditorDescription> list;
    // A question's text may run over several lines in every question editor.
    list.push_back(editor(QStringLiteral("frm选择题"), kChoice, {{P::Question, 3}, {P::Answer, 3}},
                          twips(5955, 6345)));
    list.push_back(
        editor(QStringLiteral("frm多选题"), kMultiChoice, {{P::Question, 3}}, twips(5955, 6345)));
    list.push_back(
        editor(QStringLiteral("frm判断题"), kTrueFalse, {{P::Question, 4}}, twips(5955, 4800)));
    list.push_back(
        editor(QStringLiteral("frm填空题"), kFillIn, {{P::Question, 6}}, twips(5685, 7260)));
    list.push_back(editor(QStringLiteral("frm计算题"), kCalculation,
                          {{P::Question, 3}, {P::Answer, 4}}, twips(5835, 6510)));
    list.push_back(editor(QStringLiteral("frm简答题"), kShortAnswer,
                          {{P::Question, 3}, {P::Answer, 6}}, twips(6255, 6945)));
    list.push_back(editor(QStringLiteral("frm设计题"), kDesign, {{P::Question, 3}, {P::Answer, 6}},
                          twips(5850, 6675)));
    EditorDescription courses =
        editor(QStringLiteral("frm课程"), QStringLiteral("课程"), {}, twips(5745, 2685));
    courses.greyIdLabel = true;
    list.push_back(courses);
    return list;
}

} // namespace

// The columns in the order of the inputs, so an index into one list fits the other.
QStringList EditorDescription::fields() const {
    QStringList list;
    for (const EditorInput& input : inputs)
        list << input.field;
    return list;
}

QVector<int> EditorDescription::shownOrder() const {
    QVector<int> order(inputs.size());
    for (int i = 0; i < inputs.size(); ++i)
        order[inputs.at(i).row] = i;
    return order;
}

const QVector<EditorDescription>& editorDescriptions() {
    // Initialised once, even with several threads calling, and constant afterwards, so references
    // and pointers into it hold until the program ends.
    static const QVector<EditorDescription> list = build();
    return list;
}

// Compares names exactly, including case. The result belongs to the shared list and must not be
// deleted; it is null for an unknown window.
const EditorDescription* findEditorDescription(const QString& windowName) {
    for (const EditorDescription& d : editorDescriptions()) {
        if (d.windowName == windowName)
            return &d;
    }
    return nullptr;
}

} // namespace juanzi
