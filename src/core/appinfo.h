#pragma once
#include <QString>

namespace juanzi {

// The application title stamped on captions and, twice, on message boxes.
QString AppTitle();
// The short title: caption of plain error boxes and the title in the about box.
QString shortTitle();
// "major.minor.revision" of this build.
QString appVersion();

} // namespace juanzi
