// Help instances, the help table lookups, and the HM_ messages.
#include "platform/win/HelpManager.h"

#include <climits>
#include <unistd.h>
#include <unordered_map>

#include "platform/win/HelpLibrary.h"
#include "platform/win/WindowTable.h"

namespace {

// What one help instance holds. The library is its own, while `table` only points at a help table
// that must outlive it. `associated` is the frame last tied to it, or 0.
struct HelpInstance {
    HelpLibrary library;
    const HelpTable* table = nullptr;
    std::string title;
    HWND associated = 0;
};

// Keyed by the handle of the instance's own window. Pointers to the entries stay valid when others
// are added, but not once their own entry is erased.
std::unordered_map<HWND_HELP, HelpInstance> Instances;
std::string HelpFolder;
std::string LastError;

// Asks the system for the program's path and cuts off the last part: "/opt/app/bin/prog" gives
// "/opt/app/bin". When the path cannot be read, the current folder serves instead.
std::string ExecutableFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    // readlink writes no closing zero, so the string is built from the returned length.
    std::string full(path, size_t(length));
    size_t slash = full.rfind('/');
    return slash == std::string::npos ? "." : full.substr(0, slash);
}

// A name with a slash anywhere is used as it stands; another is looked for in the folder that was
// set, or next to the executable when none was.
std::string LibraryPath(const char* name)
{
    std::string file = name ? name : "";
    if (file.find('/') != std::string::npos)
        return file;
    return (HelpFolder.empty() ? ExecutableFolder() : HelpFolder) + "/" + file;
}

HelpInstance* FindInstance(HWND_HELP instance)
{
    auto found = Instances.find(instance);
    return found == Instances.end() ? nullptr : &found->second;
}

// The instance that serves a window: the one tied to it or to a window around
// it, following a dialog to its owner.
HWND_HELP InstanceFor(HWND hwnd)
{
    // The limit of 64 steps ends the walk even if parents and owners should form a ring.
    for (int steps = 0; hwnd != 0 && hwnd != HWND_DESKTOP && steps < 64; ++steps) {
        Window* window = FindWindowRecord(hwnd);
        if (window == nullptr)
            return 0;
        // A window can still hold the handle of a destroyed instance. Such a handle is passed over
        // and the search goes on outwards.
        if (window->helpInstance != 0 && FindInstance(window->helpInstance))
            return window->helpInstance;
        hwnd = window->view.parent != HWND_DESKTOP ? window->view.parent : window->view.owner;
    }
    return 0;
}

const HelpTableEntry* EntryFor(const HelpInstance& instance, USHORT windowId)
{
    if (instance.table == nullptr)
        return nullptr;
    for (const HelpTableEntry& entry : instance.table->entries)
        if (entry.windowId == windowId)
            return &entry;
    return nullptr;
}

// Panel 0 stands for the built-in panel on using help; other numbers are looked up in the library.
// The result tells whether the panel exists, so it is HMERR_NO_ERROR even when no backend is there
// to show it.
ULONG DisplayPanel(HWND_HELP handle, USHORT panelId)
{
    HelpInstance* instance = FindInstance(handle);
    if (instance == nullptr)
        return HMERR_NO_ASSOCIATION;
    const HelpPanel* panel = panelId == 0 ? &UsingHelpPanel() : instance->library.Find(panelId);
    if (panel == nullptr)
        return HMERR_PANEL_NOT_FOUND;
    if (WinBackend* backend = WinCurrentBackend())
        backend->ShowHelpPanel(handle, instance->title, instance->library, *panel);
    return HMERR_NO_ERROR;
}

// The help of `itemId` in the window nearest `hwnd` that the help table knows.
void HelpForItem(HWND hwnd, USHORT itemId)
{
    // The instance must be found first, since the loop below moves `hwnd` outwards.
    HWND_HELP handle = InstanceFor(hwnd);
    HelpInstance* instance = FindInstance(handle);
    if (instance == nullptr)
        return;
    const HelpTableEntry* entry = nullptr;
    for (int steps = 0; entry == nullptr && hwnd != 0 && hwnd != HWND_DESKTOP && steps < 64; ++steps) {
        Window* window = FindWindowRecord(hwnd);
        if (window == nullptr)
            return;
        // When the table does not know a window, that window's id becomes the item to look for in
        // the next one out. With F1 on control 20 in dialog 300 and only 300 in the table, the
        // entry of 300 is found and its subtable is searched for 20.
        entry = EntryFor(*instance, window->view.id);
        if (entry == nullptr) {
            itemId = window->view.id;
            hwnd = window->view.parent != HWND_DESKTOP ? window->view.parent : window->view.owner;
        }
    }
    if (entry == nullptr)
        return;
    // The extended help is the fallback, used when there is no subtable or it has no row for the
    // item.
    USHORT panel = entry->extendedHelpPanel;
    if (const HelpSubtable* subtable = FindHelpSubtable(entry->subtableId))
        for (const HelpSubtableEntry& row : subtable->entries)
            if (row.itemId == itemId) {
                panel = row.panel;
                break;
            }
    DisplayPanel(handle, panel);
}

// The fallback to the associated frame gives extended and keys help a window to ask about when
// none is active.
HWND ActiveWindowOf(const HelpInstance& instance)
{
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    return active != 0 ? active : instance.associated;
}

// Window procedure of an instance, reached through WinSendMsg with the instance handle as `hwnd`.
// It looks the instance up for each message, because the entry is erased before the window is
// destroyed.
MRESULT HelpInstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HelpInstance* instance = FindInstance(hwnd);
    if (instance == nullptr)
        return HMERR_NO_ASSOCIATION;
    switch (msg) {
    case HM_DISPLAY_HELP:
        // Panels can be asked for by number only. An `mp1` of 0 passes whatever `mp2` says and
        // leads to the using-help panel.
        if (mp1 != 0 && mp2 != HM_RESOURCEID)
            return HMERR_PANEL_NOT_FOUND;
        return DisplayPanel(hwnd, SHORT1FROMMP(mp1));
    case HM_EXT_HELP: {
        HWND active = ActiveWindowOf(*instance);
        const HelpTableEntry* entry = EntryFor(*instance, WinQueryWindowUShort(active, QWS_ID));
        if (entry == nullptr || entry->extendedHelpPanel == 0)
            return HMERR_PANEL_NOT_FOUND;
        return DisplayPanel(hwnd, entry->extendedHelpPanel);
    }
    case HM_KEYS_HELP: {
        HWND active = ActiveWindowOf(*instance);
        HWND client = FrameChild(active, FID_CLIENT);
        // The program names its keys panel in its reply; the client is asked before the frame, and
        // a reply of 0 means there is none. The program's code runs in this call, so `instance` is
        // not used afterwards: DisplayPanel looks it up again.
        USHORT panel = SHORT1FROMMR(WinSendMsg(client ? client : active, HM_QUERY_KEYS_HELP, 0, 0));
        if (panel == 0)
            return HMERR_PANEL_NOT_FOUND;
        return DisplayPanel(hwnd, panel);
    }
    case HM_HELP_INDEX:
        if (WinBackend* backend = WinCurrentBackend())
            backend->ShowHelpIndex(hwnd, instance->title, instance->library);
        return HMERR_NO_ERROR;
    case HM_DISMISS_WINDOW:
        if (WinBackend* backend = WinCurrentBackend())
            backend->CloseHelp(hwnd);
        return HMERR_NO_ERROR;
    default:
        return 0;
    }
}

} // namespace

void WinSetHelpFolder(const std::string& folder)
{
    HelpFolder = folder;
}
std::string WinLastHelpError()
{
    return LastError;
}

// Checks the help table, then the file, then its contents, and makes the window record only when
// all of them are good. A failure therefore leaves nothing to undo, only the code in `init` and
// the words in LastError.
HWND_HELP WinCreateHelpInstance(HAB, HELPINIT* init)
{
    if (init == nullptr)
        return 0;
    init->ulReturnCode = HMERR_NO_ERROR;
    const HelpTable* table = nullptr;
    if (init->phtHelpTable != 0) {
        // A high word of 0xFFFF marks a resource id in the low word: 0xFFFF0064 asks for table
        // 100. Other non-zero values are refused as a missing table.
        table = (init->phtHelpTable & 0xFFFF0000u) == 0xFFFF0000u
            ? FindHelpTable(USHORT(init->phtHelpTable & 0xFFFF))
            : nullptr;
        if (table == nullptr) {
            init->ulReturnCode = HMERR_NO_HELP_TABLE;
            LastError = "no help table " + std::to_string(init->phtHelpTable & 0xFFFF);
            return 0;
        }
    }
    HelpInstance instance;
    std::string path = LibraryPath(init->pszHelpLibraryName);
    // Tested before loading so that a missing or unreadable file gets HMERR_OPEN_LIB, and one with
    // wrong contents HMERR_LOAD_LIB.
    if (access(path.c_str(), R_OK) != 0) {
        init->ulReturnCode = HMERR_OPEN_LIB;
        LastError = path + ": cannot be opened";
        return 0;
    }
    if (!LoadHelpLibrary(path, instance.library, LastError)) {
        init->ulReturnCode = HMERR_LOAD_LIB;
        return 0;
    }
    instance.table = table;
    instance.title = init->pszHelpWindowTitle ? init->pszHelpWindowTitle : "Help";
    // The instance is a window of its own, so that the HM_ messages reach it
    // with WinSendMsg; the desktop never sees it.
    Window& window = NewWindowRecord(WinKind::Client, HWND_DESKTOP, 0, 0);
    window.internal = true;
    window.proc = HelpInstanceProc;
    Instances[window.view.hwnd] = std::move(instance);
    LastError.clear();
    return window.view.hwnd;
}

// Ties both ways: InstanceFor finds the instance from the frame, and ActiveWindowOf finds the
// frame from the instance. A handle of 0 takes the instance off the frame.
BOOL WinAssociateHelpInstance(HWND_HELP handle, HWND frame)
{
    Window* window = FindWindowRecord(frame);
    if (window == nullptr)
        return FALSE;
    if (handle == 0) {
        window->helpInstance = 0;
        return TRUE;
    }
    HelpInstance* instance = FindInstance(handle);
    if (instance == nullptr)
        return FALSE;
    window->helpInstance = handle;
    instance->associated = frame;
    return TRUE;
}

// The help window is closed while the instance still exists. Then the entry goes before the
// window, so a message sent during WinDestroyWindow finds no instance and does nothing. Frames may
// keep the old handle, which InstanceFor skips.
BOOL WinDestroyHelpInstance(HWND_HELP handle)
{
    if (FindInstance(handle) == nullptr)
        return FALSE;
    if (WinBackend* backend = WinCurrentBackend())
        backend->CloseHelp(handle);
    Instances.erase(handle);
    WinDestroyWindow(handle);
    return TRUE;
}

void HelpForWindow(HWND frameOrDialog, USHORT itemId)
{
    HelpForItem(frameOrDialog, itemId);
}

// A menu has no help entry of its own here: the search starts at the window that owns it, with the
// item's id.
void HelpForMenuItem(HWND menu, USHORT itemId)
{
    Window* window = FindWindowRecord(menu);
    if (window != nullptr)
        HelpForItem(window->view.owner, itemId);
}

// Clears the window from each instance, so ActiveWindowOf cannot fall back to a handle that is no
// longer wanted.
void ForgetHelpAssociations(HWND hwnd)
{
    for (auto& entry : Instances)
        if (entry.second.associated == hwnd)
            entry.second.associated = 0;
}
