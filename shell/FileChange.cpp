// The main window's answer to a GEDCOM file that changed on disk. The index
// holds offsets into the file as it was; once it has changed nothing more is
// read at them: the file is indexed again, or, when it is gone or no longer a
// GEDCOM file, read no more.
#include "shell/FileChange.h"

#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "platform/win/Win.h"
#include "queries/PersonLookup.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

namespace {

// The person to show again once the file has been indexed anew, empty when none.
IdText EarlierPerson;
// The file was opened again and its first index is still to come.
bool Reindexing = false;
// A change is being handled: notices that come meanwhile have nothing to add.
bool Reopening = false;
// The changed file could not be opened again: nothing more is read from it.
bool Dropped = false;

} // namespace

void WatchOpenedFile(const char* path)
{
    Dropped = false;
    Reindexing = false;
    EarlierPerson.Clear();
    WinWatchFile(MainClient, path, UM_FILECHANGED);
}

MRESULT ReopenChangedFile(HWND hwnd)
{
    if (!FileOpen || Reopening || Dropped || GedFileUnchanged(true))
        return 0;
    Reopening = true;
    // Nothing reads the changed file from here on, the indexing thread neither.
    StopIndexThread();
    IdText earlier;
    if (PersonViewValid.load(std::memory_order_acquire))
        earlier = PersonView.id;
    FixedText<256> path = CurrentFilePath;
    WinMessageBox(HWND_DESKTOP, hwnd, "The GEDCOM file has changed on disk and will be indexed again.",
        path.c_str(), 0, MB_INFORMATION);
    if (OpenGedFile(path.c_str()) == 1) {
        AcceptNewFile(path.c_str());
        Reindexing = true;
        EarlierPerson = earlier;
    } else {
        ShowFileError();
        SetMenuState(false);
        WinWatchFile(MainClient, nullptr, 0);
        Dropped = true;
    }
    Reopening = false;
    return 0;
}

void ReturnToEarlierPerson()
{
    if (!Reindexing)
        return;
    Reindexing = false;
    IdText earlier = EarlierPerson;
    EarlierPerson.Clear();
    // Without that id in the new file the first person, loaded by the indexing, stays.
    if (!earlier.empty() && LoadPersonView(SearchThis, earlier.view()) == 1)
        PersonViewValid.store(true, std::memory_order_release);
}
