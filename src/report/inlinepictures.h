#pragma once
#include "ooxml/ooxmlblocks.h"

#include <QString>

namespace juanzi {

class DocxDocument;
class PaperReading;

// The printed size of the bank's pictures: a picture without a width of its own prints at
// its size in pixels at 96 dpi, made smaller (aspect kept) to fit the room it has and at
// most kDefaultPictureHeightTwips high; a picture with a width in millimetres prints at that
// width, made smaller only to fit the room.
inline constexpr int kDefaultPictureHeightTwips = 3402; // 60 mm

struct PictureSize {
    int widthTwips = 0;
    int heightTwips = 0;
};
PictureSize printedPictureSize(int widthPixels, int heightPixels, std::optional<double> widthMm,
                               int roomTwips);

// The picture source of a document: each picture read from the bank once (through `paper`,
// which names the missing ones), its image added to `document` once.
PictureSource bankPictures(DocxDocument& document, PaperReading& paper);

// The printed width of a markup text in half-width units at 五号, for laying out options:
// its text as printedWidth counts it, a formula by the characters it shows, a picture by
// its width in a room of `roomTwips`.
int printedMarkupWidth(const QString& text, PaperReading& paper, int roomTwips);

} // namespace juanzi
