#include "markup/markuptext.h"

namespace juanzi {

QString plainTextOf(const MarkupDocument& document) {
    QString plain;
    for (const auto& segment : document.segments)
        if (segment.kind != SegmentKind::Picture)
            plain += segment.text;
    return plain;
}

} // namespace juanzi
