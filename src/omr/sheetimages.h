#pragma once
#include "core/result.h"

#include <QImage>
#include <QString>

namespace juanzi {

// The pages of a scanned file as images: PNG, JPEG and other single images, TIFF with any
// number of pages (through Qt's image plugins), PDF with every page rendered by poppler.

// How many pages the file holds; a failure when it is no image or PDF that can be read.
Result<int> sheetFilePageCount(const QString& path);

// Page `index` (0…) of the file; a PDF page is rendered at `pdfDpi` in grey.
Result<QImage> sheetFilePage(const QString& path, int index, int pdfDpi = 200);

} // namespace juanzi
