/*
 * Works out how large bank pictures print and supplies them to a document as inline drawings.
 * bankPictures returns a callback that looks a picture up through the paper, adds its image on
 * first use and sizes it with printedPictureSize. printedMarkupWidth uses the same sizing to
 * measure markup, so measured and printed widths agree when given the same room.
 */
#include "inlinepictures.h"

#include "choicelayout.h"
#include "paperreading.h"

#include "bank/picturestore.h"
#include "markup/markuptext.h"
#include "ooxml/docxdocument.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <memory>

namespace juanzi {

namespace {

constexpr double kTwipsPerMillimetre = 1440 / 25.4;
constexpr int kTwipsPerPixel = 15; // at 96 dpi
constexpr long long kEmuPerTwip = 635;
constexpr int kUnitTwips = 105; // half a CJK character at 五号

// The characters a formula shows: the symbols of its tree, each counted once.
int shownCharacters(const MathNode& node) {
    int count = int(node.text.size());
    for (const MathNode& child : node.children)
        count += shownCharacters(child);
    return count;
}

} // namespace

PictureSize printedPictureSize(int widthPixels, int heightPixels, std::optional<double> widthMm,
                               int roomTwips) {
    // A picture of unknown width counts as square, which avoids dividing by zero.
    const double aspect = widthPixels > 0 ? double(std::max(heightPixels, 1)) / widthPixels : 1;
    double width = widthMm ? *widthMm * kTwipsPerMillimetre : double(widthPixels) * kTwipsPerPixel;
    if (roomTwips > 0)
        width = std::min(width, double(roomTwips));
    double height = width * aspect;
    // The room limit comes first, then the height cap. 800 × 600 pixels in a room of 9000 twips
    // goes from 12000 wide to 9000 × 6750, then to 4536 × 3402.
    if (!widthMm && height > kDefaultPictureHeightTwips) {
        height = kDefaultPictureHeightTwips;
        width = height / aspect;
    }
    // Rounding may give 0 for a very thin picture, so each side is kept to at least one twip.
    return {std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height)))};
}

PictureSource bankPictures(DocxDocument& document, PaperReading& paper) {
    // Each picture's image part, added once however often it is printed.
    auto parts = std::make_shared<QHash<QString, std::string>>();
    // The callback keeps references, so document and paper must outlive it. Its copies share one
    // cache through the shared pointer.
    return [&document, &paper, parts](const MarkupSegment& segment,
                                      int roomTwips) -> std::optional<InlinePicture> {
        const Picture* found = paper.picture(segment.pictureName);
        if (!found)
            return std::nullopt;
        // Names differing only in case share one image part.
        const QString key = found->name.toCaseFolded();
        auto part = parts->find(key);
        if (part == parts->end())
            part = parts->insert(key, document.addImage(found->content, found->type));
        const PictureSize size =
            printedPictureSize(found->width, found->height, segment.pictureWidthMm, roomTwips);
        // Each printing gets its own drawing id even when the image part is reused.
        return InlinePicture{*part, document.newDrawingId(), size.widthTwips * kEmuPerTwip,
                             size.heightTwips * kEmuPerTwip};
    };
}

int printedMarkupWidth(const QString& text, PaperReading& paper, int roomTwips) {
    int width = 0;
    for (const MarkupSegment& segment : parseMarkup(text).segments) {
        switch (segment.kind) {
        case SegmentKind::Formula:
            width += shownCharacters(segment.formula);
            break;
        case SegmentKind::Picture:
            // Rounded up to whole units: 4536 twips give 44, not 43. A missing picture counts as
            // wide as its placeholder text.
            if (const Picture* found = paper.picture(segment.pictureName))
                width += (printedPictureSize(found->width, found->height, segment.pictureWidthMm,
                                             roomTwips)
                              .widthTwips +
                          kUnitTwips - 1) /
                         kUnitTwips;
            else
                width += printedWidth(QStringLiteral("[图:%1]").arg(segment.pictureName));
            break;
        case SegmentKind::Text:
        case SegmentKind::Unparsed:
            width += printedWidth(segment.text);
            break;
        }
    }
    return width;
}

} // namespace juanzi
