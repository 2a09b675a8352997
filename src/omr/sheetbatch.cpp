/*
 * Lists the pages of all files, reads them on several threads, then compares the results with one
 * another. The list is complete before the first thread starts, and an atomic index deals out its
 * entries, so they may be filled in any order yet stay in file order. The calling thread meanwhile
 * reports progress. The comparison waits until the threads are joined, so that which of two equal
 * pages counts as the earlier depends on file order, not on reading speed.
 */
#include "sheetbatch.h"

#include "core/cancel.h"
#include "omr/sheetimages.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace juanzi {

namespace {

// The dimensions go in first because the same bytes could form 100x200 or 200x100 pixels. Each row
// adds its width only, without QImage's padding: at width 1654 a row occupies 1656 bytes, and the
// last 2 are not pixels.
QByteArray fingerprintOf(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(grey.width()) + "x" + QByteArray::number(grey.height()));
    for (int y = 0; y < grey.height(); ++y)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width()));
    return hash.result().toHex();
}

void readOne(BatchPage& page, const QVector<SheetGeometry>& geometries, int examId,
             const BatchOptions& options) {
    const Result<QImage> image = sheetFilePage(page.file, page.filePage - 1, options.pdfDpi);
    if (!image) {
        page.reading.refusal = PageRefusal::NoImage;
        page.reading.reason = image.message();
        return;
    }
    page.fingerprint = fingerprintOf(*image);
    // The first result other than NoLocators ends the search, even if it is another refusal. When
    // no layout fits, the counter has run past the end, to 2 with two layouts, and is brought back
    // to 1, the one the kept reading came from.
    for (page.geometry = 0; page.geometry < geometries.size(); ++page.geometry) {
        page.reading = readSheetPage(*image, geometries[page.geometry], examId, options.keepPages);
        if (page.reading.refusal != PageRefusal::NoLocators)
            break;
    }
    page.geometry = std::min(page.geometry, static_cast<int>(geometries.size()) - 1);
    if (!page.reading.page.isNull()) {
        QBuffer buffer(&page.pageJpeg);
        buffer.open(QIODevice::WriteOnly);
        page.reading.page.save(&buffer, "JPEG", 80);
        page.pageSize = page.reading.page.size();
        page.reading.page = QImage();
    }
}

} // namespace

QVector<BatchPage> readSheetFiles(const QStringList& files,
                                  const QVector<SheetGeometry>& geometries, int examId,
                                  const BatchOptions& options) {
    QVector<BatchPage> pages;
    for (const QString& file : files) {
        const Result<int> count = sheetFilePageCount(file);
        if (!count) {
            // A non-empty reason makes the workers pass over this entry, though they still count
            // it as done.
            BatchPage p;
            p.file = file;
            p.reading.refusal = PageRefusal::NoImage;
            p.reading.reason = count.message();
            pages << p;
            continue;
        }
        for (int i = 0; i < *count; ++i) {
            BatchPage p;
            p.file = file;
            p.filePage = i + 1;
            p.reading.refusal = PageRefusal::NoImage; // until read
            pages << p;
        }
    }

    // Workers take the next page until none is left or the work is cancelled.
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    // hardware_concurrency may return 0, which the clamp raises to 1; 3 pages on 8 cores get 3
    // threads.
    int jobs =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
    jobs = std::clamp(jobs, 1, std::max(1, static_cast<int>(pages.size())));
    int running = jobs;
    const auto work = [&] {
        for (;;) {
            // Each index goes to one worker, so entries are written without the lock. The list
            // must not be resized or copied meanwhile: a shared copy would make pages[i] detach.
            const int i = next++;
            if (i >= pages.size() || (options.cancel && options.cancel->cancelled()))
                break;
            if (pages[i].reading.reason.isEmpty())
                readOne(pages[i], geometries, examId, options);
            const std::lock_guard lock(mutex);
            ++done;
            changed.notify_all();
        }
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(jobs));
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back(work);
    {
        std::unique_lock lock(mutex);
        int told = -1;
        while (running > 0) {
            if (options.progress && told != done) {
                told = done;
                const int now = done;
                // Workers can go on counting during the callback. A notification sent meanwhile is
                // missed; the 100 ms timeout below covers that.
                lock.unlock();
                options.progress(now, static_cast<int>(pages.size()));
                lock.lock();
            }
            changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    for (auto& w : workers)
        w.join();
    // The loop can end with the last count untold. After a cancel, done may stay below the total.
    if (options.progress)
        options.progress(done, static_cast<int>(pages.size()));
    for (BatchPage& p : pages)
        if (p.reading.refusal == PageRefusal::NoImage && p.reading.reason.isEmpty())
            p.reading.reason = QStringLiteral("已取消");

    // Duplicates and two sheets of one student, in the files' order.
    QHash<QByteArray, int> seen;
    QHash<QString, int> ofStudent;
    for (int i = 0; i < pages.size(); ++i) {
        BatchPage& p = pages[i];
        if (!p.reading.read())
            continue;
        if (seen.contains(p.fingerprint)) {
            const BatchPage& earlier = pages[seen.value(p.fingerprint)];
            p.reading.refusal = PageRefusal::Duplicate;
            p.reading.reason =
                refusalText(PageRefusal::Duplicate) +
                QStringLiteral("：%1 第 %2 页").arg(earlier.file).arg(earlier.filePage);
            continue;
        }
        seen.insert(p.fingerprint, i);
        if (p.reading.studentIdUncertain || p.reading.studentId.isEmpty())
            continue;
        // Pages 1 and 2 of one student get different keys and do not clash.
        const QString key = p.reading.studentId + "/" + QString::number(p.reading.code.page);
        if (ofStudent.contains(key))
            p.reading.checks << SheetCheck{QStringLiteral("重号"), 0, p.reading.studentId, {}};
        else
            ofStudent.insert(key, i);
    }
    return pages;
}

} // namespace juanzi
