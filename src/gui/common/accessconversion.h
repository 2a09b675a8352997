#pragma once
#include <QString>

namespace juanzi {

// Offers to convert the Access bank found at the database location `path` into a bank of
// ours written at the same path, the original kept beside it as <path>.jet. True when the
// location may be opened now: it holds no Access file, or it was converted (the summary
// shown). False when the program is to end: the user said No, or the conversion failed
// (the reason shown, the original back at its name).
bool convertAccessBankAtStart(const QString& path);

// Writes a bank of ours at `target` (no file there yet) from the Access bank `source`, which
// stays as it is, under a progress bar; the .doc files of `oldDocFolder` and the old
// template `oldTemplate` come along when given (empty: those the program finds itself).
// True when converted (the summary shown); else the reason is shown and nothing is left at
// `target`.
bool importAccessBank(const QString& source, const QString& target,
                      const QString& oldDocFolder = {}, const QString& oldTemplate = {});

} // namespace juanzi
