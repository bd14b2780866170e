// The kinscroll program: the browser on the Qt desktop.
#include "platform/qt/QtBackend.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    // Answered before Qt starts, which would abort without a display.
    CommandLine line = ReadCommandLine(argc, argv);
    if (int status = AnswerCommandLine(line); status >= 0)
        return status;
    // Qt sees only the program's name, so that a file named like one of its own
    // options (-reverse) still reaches the browser.
    int qtCount = 1;
    char* qtArguments[] = { line.arguments[0], nullptr };
    QtBackend desktop(qtCount, qtArguments);
    return KinscrollMain(static_cast<int>(line.arguments.size()) - 1, line.arguments.data());
}
