#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace juanzi {

// Font sizes in half points, named for their use on a paper; the Chinese size name beside each.
inline constexpr int kSizeBody = 21;     // 五号, 10.5 pt
inline constexpr int kSizeSubtitle = 24; // 小四, 12 pt
inline constexpr int kSizeTitle = 36;    // 小二, 18 pt

// How a run of text is printed: 宋体 (Times New Roman for Latin letters), or 黑体 for
// headings, always marked Simplified Chinese so that CJK glyphs come from an SC face.
struct TextStyle {
    int size = kSizeBody;
    bool bold = false;
    bool sans = false; // 黑体 in place of 宋体
    // Marks of a blank and of an answer printed in place.
    bool underline = false;
    bool red = false;
};

enum class Align { Left, Center };

struct ParagraphFormat {
    Align align = Align::Left;
    int indent = 0;           // left indent in twips
    std::vector<int> tabs;    // left tab stops in twips from the column's left edge
    int spaceBefore = 0;      // in twips
    bool keepNext = false;    // on the same page as the next paragraph
    int markSize = kSizeBody; // the size of the paragraph mark: the height of an empty line
    int exactLine = 0;        // every line exactly this high in twips; 0: the document's pitch
};

// One row of a simple table: a centred paragraph of text per cell.
struct TableRow {
    QStringList cells;
    int height = 0; // least height in twips; 0: as the text needs
};

struct MarkupSegment;

// A picture of a markup text placed inline: the relationship id of its image part, its
// drawing id (unique in the document) and its printed size in EMU.
struct InlinePicture {
    std::string relationshipId;
    unsigned drawingId = 0;
    long long widthEmu = 0;
    long long heightEmu = 0;
};
// Gives the inline picture of a Picture segment at most `roomTwips` wide, adding its image
// to the package; nullopt when the picture cannot be had.
using PictureSource =
    std::function<std::optional<InlinePicture>(const MarkupSegment& segment, int roomTwips)>;

// Writes block-level WordprocessingML with the prefix "w:" for DocxDocument::insertBlocks.
// Text is escaped; a line end (CR LF, LF CR, lone CR or LF counting once) or character 11
// becomes a line break, a tab a tab, and characters XML cannot carry are dropped.
class OoxmlBlocks {
public:
    void beginParagraph(const ParagraphFormat& format = {});
    void text(const QString& text, const TextStyle& style = {});
    // A markup text (markup/markuptext.h) in the current paragraph: plain text as runs of
    // `style`, each formula as Office Math at the style's size, each picture inline from the
    // picture source, no wider than the picture room. A picture the source cannot give, or
    // any picture without a source, prints as its "[图:名称]"; a text that does not parse
    // prints as typed.
    void markup(const QString& text, const TextStyle& style = {});
    // A paragraph of one markup text.
    void markupParagraph(const QString& text, const TextStyle& style = {},
                         const ParagraphFormat& format = {});
    void setPictures(PictureSource source, int roomTwips) {
        pictures_ = std::move(source);
        pictureRoom_ = roomTwips;
    }
    void setPictureRoom(int roomTwips) { pictureRoom_ = roomTwips; }
    int pictureRoom() const { return pictureRoom_; }
    void tab();
    void endParagraph();
    // A paragraph of one run.
    void paragraph(const QString& text, const TextStyle& style = {},
                   const ParagraphFormat& format = {});
    // A table (centred unless `align` says left) whose columns are `widths` twips wide, with
    // single borders or none. Its rows never split and stay on one page together;
    // `keepWithNext` keeps the table on the page of what follows it (a 得分 box with its
    // section's first question).
    void table(const std::vector<int>& widths, const std::vector<TableRow>& rows, bool bordered,
               const TextStyle& style = {}, bool keepWithNext = false, Align align = Align::Center);

    bool empty() const { return xml_.empty(); }
    // The blocks written so far, taken out of the writer.
    std::string take();

    // An inline picture in the current paragraph (a chart drawn for a report).
    void picture(const InlinePicture& picture);

private:
    std::string xml_;
    bool inParagraph_ = false;
    PictureSource pictures_;
    int pictureRoom_ = 0;
};

} // namespace juanzi
