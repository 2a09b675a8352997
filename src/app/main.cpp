#include "core/currentdb.h"
#include "gui/common/dialogmessageservice.h"
#include "gui/app/startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    juanzi::SetMessageService(std::make_unique<juanzi::DialogMessageService>());
    juanzi::StartUp();
    const int result = app.exec();
    juanzi::CloseCurrentDb();
    return result;
}
