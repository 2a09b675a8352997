#include "core/currentdb.h"
#include "core/dialogmessageservice.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    juanzi::SetMessageService(std::make_unique<juanzi::DialogMessageService>());
    juanzi::CurrentDb();
    juanzi::CloseCurrentDb();
    return 0;
}
