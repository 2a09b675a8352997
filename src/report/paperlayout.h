#pragma once
#include <QString>
#include <optional>

#include "compose/multichoicescoring.h"
#include "core/result.h"

namespace juanzi {

// The two shapes of the paper and answer documents.
enum class PaperStyle {
    Classic,  // "经典版式": the paper as a run of paragraphs under asterisk lines
    Standard, // "标准版式": the printed shape of a Chinese school's exam paper
};

enum class PageSize {
    A4,  // portrait, one column
    A3,  // landscape, two columns with a separating line, folded into two A4 halves
    K8,  // 8开, 390 × 270 mm landscape, two columns folded like A3
    K16, // 16开, 195 × 270 mm portrait, one column
};

// Whether the sheet holds two columns side by side, to be folded between them.
inline bool foldedSheet(PageSize page) {
    return page == PageSize::A3 || page == PageSize::K8;
}

// Which pages of the standard paper carry the 密封线 in their binding margin.
enum class SealPages { First, All, None };

// The parts of a standard paper's head, each printed or not, and the room left for answers.
struct PaperHeadParts {
    bool secretMark = false; // "绝密★启用前" above the title
    bool course = true;      // the paper's 课程 in its title
    bool minutes = true;     // "考试时间：N分钟"
    bool fullMarks = true;   // "满分：M分"
    QString examForm;        // "开卷" or "闭卷" as "考试形式：闭卷"; empty: not printed
    bool scoreTable = true;  // the 得分栏 of the whole paper
    bool sectionScoreBoxes = false; // a 得分/评卷人 box before each section
    bool barcode = false;           // a 条形码粘贴处 frame
    int candidateDigits = 0;        // 考号 boxes, one per digit; 0: none
    int blankMillimetres = 0;       // 填空 blanks that wide; 0: from the answer's length
    int answerLines = 0;            // lines below each written question; 0: by its score
    int answerMillimetres = 0;      // answer space that high instead of by lines; 0: by lines
    // The 密封线's fields in their order and wording, separated by "、".
    QString sealFields = defaultSealFields();

    // As one line of text "key=value;…" (UserDefault.ini); unknown or bad
    // values read as the defaults.
    QString stored() const;
    static PaperHeadParts fromStored(const QString& text);
    static QString defaultSealFields();
    // The 密封线's line: each field with a line to write on, as long as the seal allows;
    // empty for the default fields (the seal's own line).
    QString sealLine() const;
};

// How the user wants papers laid out and kept; remembered in UserDefault.ini.
struct PaperLayout {
    PaperStyle style = PaperStyle::Standard;
    PageSize page = PageSize::A4;
    SealPages seal = SealPages::First;
    QString school;        // the school's name at the top of the standard paper
    QString term;          // 学年学期, e.g. "2026—2027学年第一学期"
    int examMinutes = 120; // 考试时间 of a paper that records none
    QString notes;         // 注意事项, one per line
    // Each paper goes to "<name>.docx" and its answers to "<name>（答案）.docx" in
    // `saveFolder`, instead of the one working temp.docx.
    bool saveByName = false;
    QString saveFolder;
    // How a paper composed from now on scores its 多选题; each paper keeps its own rule.
    MultiChoiceScoring multiChoiceScoring = {};

    // Printing: 双面 mirrors the margins on the back of each sheet, and the 密封线 stays on
    // the front sides.
    bool duplex = false;
    // The parts of the standard paper's head and its answer space (PaperHeadParts).
    PaperHeadParts head;
};

// The three numbered lines of 注意事项 a new user starts with.
QString defaultExamNotes();

// The remembered layout (default: UserDefault.ini in the user folder); defaults for what
// was never chosen or cannot be read.
PaperLayout readPaperLayout(const QString& iniFile = {});
// Remembers every field; a failure is described in Chinese.
Status writePaperLayout(const PaperLayout& layout, const QString& iniFile = {});

// The command line's names: "classic"/"standard", "a4"/"a3"/"8k"/"16k", "first"/"all"/"none".
std::optional<PaperStyle> paperStyleNamed(const QString& name);
std::optional<PageSize> pageSizeNamed(const QString& name);
std::optional<SealPages> sealPagesNamed(const QString& name);

// The file a paper saved by name goes to in `folder`: "<name><suffix>", or
// "<name>（答案）<suffix>" for its answers. Characters a file name cannot hold (path
// separators, control characters) become "_"; `suffix` is ".docx" or ".pdf".
QString namedDocumentPath(const QString& folder, const QString& paper, bool answers,
                          const QString& suffix);
// The same with `mark` after the name: "（答案）", "（教师用卷）" or empty.
QString markedDocumentPath(const QString& folder, const QString& paper, const QString& mark,
                           const QString& suffix);

} // namespace juanzi
