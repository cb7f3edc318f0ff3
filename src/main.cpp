#include "app/startup.h"
#include "platform/accessibility.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::registerOnAccessibilityBus();
    QApplication application(argc, argv);
    return app::runProgram(application);
}
