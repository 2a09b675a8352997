#include "editordescription.h"

#include "core/questiontypes.h"

namespace juanzi {

namespace {

using K = EditorInput::Kind;

// Window sizes are given in 1/1440 inch; a pixel is 15 of them.
QSize twips(int width, int height) {
    return QSize(width / 15, height / 15);
}

EditorInput line(const QString& field) {
    return {field + QLatin1Char(':'), field, K::Line, 1};
}
EditorInput multi(const QString& field, int lines) {
    return {field + QLatin1Char(':'), field, K::MultiLine, lines};
}
EditorInput idBox() {
    return {QStringLiteral("ID:"), QStringLiteral("ID"), K::IdBox, 1};
}
EditorInput course() {
    return {QStringLiteral("所属课程:"), QStringLiteral("课程"), K::Course, 1};
}
EditorInput difficulty() {
    return {QStringLiteral("难易度:"), QStringLiteral("难易度"), K::Difficulty, 1};
}

QVector<EditorDescription> build() {
    QVector<EditorDescription> list;
    list.push_back({QStringLiteral("frm选择题"),
                    kChoice,
                    kChoice,
                    {line("题目"), multi("答案", 3), line("A"), line("B"), line("C"), line("D"),
                     idBox(), course(), difficulty()},
                    twips(5955, 6345)});
    list.push_back({QStringLiteral("frm填空题"),
                    kFillIn,
                    kFillIn,
                    {idBox(), multi("题目", 6), line("实际应填空数"), line("K1"), line("K2"),
                     line("K3"), line("K4"), line("K5"), course(), difficulty()},
                    twips(5685, 7260)});
    list.push_back(
        {QStringLiteral("frm计算题"),
         kCalculation,
         kCalculation,
         {line("题目"), multi("答案", 4), line("公式文档名"), idBox(), course(), difficulty()},
         twips(5835, 6510)});
    list.push_back({QStringLiteral("frm简答题"),
                    kShortAnswer,
                    kShortAnswer,
                    {idBox(), line("题目"), multi("答案", 6), course(), difficulty()},
                    twips(6255, 6945)});
    list.push_back({QStringLiteral("frm设计题"),
                    kDesign,
                    kDesign,
                    {idBox(), line("题目"), multi("答案", 6), line("答案文档名"),
                     line("题目文档名"), course(), difficulty()},
                    twips(5850, 6675)});
    list.push_back({QStringLiteral("frm课程"),
                    QStringLiteral("课程"),
                    QStringLiteral("课程"),
                    {idBox(), line("课程名称")},
                    twips(5745, 2685),
                    true,
                    true});
    return list;
}

} // namespace

QStringList EditorDescription::fields() const {
    QStringList list;
    for (const EditorInput& input : inputs)
        list << input.field;
    return list;
}

const QVector<EditorDescription>& EditorDescriptions() {
    static const QVector<EditorDescription> list = build();
    return list;
}

const EditorDescription* FindEditorDescription(const QString& windowName) {
    for (const EditorDescription& d : EditorDescriptions()) {
        if (d.windowName == windowName)
            return &d;
    }
    return nullptr;
}

} // namespace juanzi
