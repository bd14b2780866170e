// Scripted answers for boxes shown while a test drives the program.
#include "platform/headless/HeadlessBackend.h"

ULONG HeadlessBackend::ShowMessageBox(const MessageBoxRecord& box)
{
    ULONG answer = answerBox ? answerBox(box) : 0;
    return answer != 0 ? answer : MBID_OK;
}

void HeadlessBackend::WaitForInput()
{
    WinWaitPostedMessage(10);
}

void HeadlessBackend::OpenMessageBox(ULONG box, const MessageBoxRecord& record)
{
    WinInputBoxAnswer(box, ShowMessageBox(record));
}
