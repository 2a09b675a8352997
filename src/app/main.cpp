#include "core/currentdb.h"
#include "core/dialogmessageservice.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    juanzi::SetMessageService(std::make_unique<juanzi::DialogMessageService>());
    juanzi::StartUp();
    const int result = app.exec();
    juanzi::CloseCurrentDb();
    return result;
}
