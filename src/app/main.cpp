#include "core/currentdb.h"
#include "core/writerturn.h"
#include "gui/app/startup.h"
#include "gui/common/qttranslation.h"
#include "gui/common/slowwork.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    juanzi::installQtTranslation();
    // A write waiting for another copy of the program shows it, and may be cancelled.
    juanzi::setWriteWaitRunner(juanzi::activeWindowSlowRunner());
    juanzi::startUp();
    const int result = app.exec();
    juanzi::closeCurrentDb();
    return result;
}
