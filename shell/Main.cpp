// The kinscroll program: the browser on the Qt desktop.
#include "platform/qt/QtBackend.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    QtBackend desktop(argc, argv);
    return KinscrollMain(argc, argv);
}
