#pragma once
#include "omr/sheetreader.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

#include <functional>

namespace juanzi {

class CancelToken;

// One page of a batch of scanned files, read or refused.
struct BatchPage {
    QString file;
    int filePage = 1;       // 1… within its file
    QByteArray fingerprint; // SHA-256 of the decoded page's pixels: the same scan read again
                            // has the same one
    PageReading reading;
    int geometry = 0; // which of the geometries it was read by
    // With keepPages: the rectified page as JPEG (its pixels, not kept, would hold megabytes
    // per page of a large batch) and its size in pixels.
    QByteArray pageJpeg;
    QSize pageSize;
};

struct BatchOptions {
    int jobs = 0; // pages read at once; 0: one per core
    int pdfDpi = 200;
    bool keepPages = false; // keep each rectified page as JPEG (for cut-outs and storing)
    const CancelToken* cancel = nullptr;
    std::function<void(int done, int total)> progress; // called from the calling thread
};

// Reads every page of `files` (images, multi-page TIFF, PDF) as sheets of exam `examId`
// laid out by one of `geometries` (an A4 and an A3 layout of one paper: each is tried in
// turn while the page's locators do not fit it).
// A file or page that cannot be read is listed with its reason and the others go on. A
// page equal to an earlier one is refused as a duplicate; a second page with the same
// 考号 and page number gets a 重号 check. Pages come back in the files' order.
QVector<BatchPage> readSheetFiles(const QStringList& files,
                                  const QVector<SheetGeometry>& geometries, int examId,
                                  const BatchOptions& options = {});

} // namespace juanzi
