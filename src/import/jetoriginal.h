#pragma once
#include <QString>

namespace juanzi {

// The name an Access file is kept under once a new bank takes its place: "<path>.jet", or
// "<path>.1.jet", "<path>.2.jet" … the first one no file holds.
QString freeJetName(const QString& path);

// An Access file moved aside, so that a new bank can be written at its path.
struct KeptOriginal {
    QString keptAs; // where the original now lies; empty when it was not moved
    QString error;  // why it could not be moved, for the user
};

// Renames the file at `path` to freeJetName(path), never over an existing file; its content
// is not touched.
KeptOriginal keepOriginalAside(const QString& path);

// Renames the kept original back to `path`; empty on success, else why not, naming both.
QString putOriginalBack(const KeptOriginal& kept, const QString& path);

} // namespace juanzi
