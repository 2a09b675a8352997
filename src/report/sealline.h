#pragma once
#include <string>

namespace juanzi {

// The left margin, in twips, of a page that carries the 密封线: the seal fits in it with
// room to spare before the text.
inline constexpr int kSealMarginTwips = 2268;

// The namespaces of the prefixes the seal is written with: w:, r:, wp:, a:, wps:, mc:.
inline constexpr const char* kSealNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// The runs (w:r) of the 密封线, anchored to the page behind the text between `top` and
// `pageHeight - bottom`: the fields 学校, 班级, 姓名, 考号 near the page edge, then a dashed
// line with "密 封 线 内 不 要 答 题" across its middle, all reading bottom to top.
// `fields`: the fields' line in place of the default one.
std::string sealRuns(int pageHeight, int top, int bottom, const std::string& fields = {});

// The run of a thin solid line `x` twips from the page's left edge, anchored to the page
// behind the text from `top` to `pageHeight - bottom`: the rule between the columns of a
// folded sheet, as long on a page whose columns end early as on a full one.
std::string columnRuleRuns(int x, int top, int bottom, int pageHeight, int drawingId);

} // namespace juanzi
