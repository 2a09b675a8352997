#include "core/currentdb.h"
#include "gui/app/startup.h"
#include "gui/common/qttranslation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    juanzi::installQtTranslation();
    juanzi::startUp();
    const int result = app.exec();
    juanzi::closeCurrentDb();
    return result;
}
