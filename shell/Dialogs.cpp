// The dialog procedures. None of them looks anything up: a selection puts an
// id into a key and posts the work to the main window, which does it after the
// dialog has closed.
#include "shell/Dialogs.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/win/Win.h"
#include "queries/PersonLookup.h"
#include "resources/Pmkins.h"
#include "shell/DisplayText.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "trace/TraceChannel.h"

namespace {

bool IsCommand(ULONG msg, MPARAM mp1, USHORT id)
{
    return msg == WM_COMMAND && SHORT1FROMMP(mp1) == id;
}

// What makes one selection list differ from another.
struct SelectionList {
    USHORT listBox;
    // The index the rows come from, and its length.
    const ULONG* index;
    ULONG count;
    // Appends the row shown for an entry.
    void (*appendRow)(std::string& rows, const IndexEntry& entry);
    void (*choose)(const IndexEntry& entry);
};

// The lists show labels in the file's own letters, as the other windows show its text.
void LabelRow(std::string& rows, const IndexEntry& entry)
{
    AppendForDisplay(rows, entry.label.view(), CurrentDisplayEncoding);
}

// The record's tag, a blank and its label, cut to 45 bytes of the file's text.
void TagAndLabelRow(std::string& rows, const IndexEntry& entry)
{
    constexpr std::size_t width = 45;
    char row[width];
    std::size_t used = 0;
    auto add = [&](std::string_view text) {
        std::size_t length = std::min(text.size(), width - used);
        std::memcpy(row + used, text.data(), length);
        used += length;
    };
    add(RecordTag(entry));
    add(" ");
    add(entry.label.view());
    AppendForDisplay(rows, std::string_view(row, used), CurrentDisplayEncoding);
}

void ChoosePerson(const IndexEntry& entry)
{
    SearchKey = entry.id;
    SearchDirection = SearchThis;
    WinPostMsg(MainClient, UM_FINDPERSON, 0, 0);
}

void ChooseFamily(const IndexEntry& entry)
{
    FamilyKey = entry.id;
    WinPostMsg(MainClient, UM_FAMILYDETAILS, 0, 0);
}

void ChooseRecord(const IndexEntry& entry)
{
    OtherKey = entry.id;
    WinPostMsg(MainClient, UM_RECORDDETAILS, 0, 0);
}

// Takes the selected row's entry and closes the list. An empty list has no
// selected row: there is nothing to take.
MRESULT TakeSelection(const SelectionList& list, HWND hwnd)
{
    HWND listBox = WinWindowFromID(hwnd, list.listBox);
    // Row numbers are 32-bit: a list may hold a million names.
    LONG row = LONG(ULONG(WinSendMsg(listBox, LM_QUERYSELECTION, MPFROMLONG(ULONG(LONG(LIT_FIRST))), 0)));
    if (row >= 0 && ULONG(row) < list.count)
        list.choose(RecordTable[list.index[row]]);
    WinDismissDlg(hwnd, FALSE);
    return 0;
}

// The rows of some entries of a list, one after the other, each ended by a
// zero, and where each begins.
struct RowBatch {
    ULONG first = 0;
    ULONG end = 0;
    std::string texts;
    std::vector<std::size_t> starts;
    std::vector<PCSZ> rows;
};

// Writes the batch's rows. The entries are read in the list's order, which
// jumps about the table, so each is fetched some rows before it is needed.
void WriteRows(const SelectionList& list, RowBatch& batch)
{
    constexpr ULONG ahead = 16;
    batch.texts.clear();
    batch.starts.clear();
    for (ULONG n = batch.first; n < batch.end; ++n) {
        if (n + ahead < batch.end)
            __builtin_prefetch(&RecordTable[list.index[n + ahead]].tag);
        batch.starts.push_back(batch.texts.size());
        list.appendRow(batch.texts, RecordTable[list.index[n]]);
        batch.texts.push_back('\0');
    }
    // The buffer has stopped growing: its rows can be pointed at now.
    batch.rows.clear();
    for (std::size_t start : batch.starts)
        batch.rows.push_back(batch.texts.data() + start);
}

// Batches written ahead of the list box, on threads of their own: reading a
// million entries scattered over the table waits on memory far more than it
// computes. The main thread takes the batches in order, each as soon as it is
// written, while the threads write the next ones; no more than a few batches
// wait at any time, so the rows cost their memory once, in the list box. The
// table does not change while a list is open: the index is complete.
class RowWriters {
public:
    RowWriters(const SelectionList& list, ULONG batchRows, ULONG threads)
        : list(list)
        , batchRows(batchRows)
        , batchCount((list.count + batchRows - 1) / batchRows)
        , slots(std::max(2 * threads, 1u))
        , ready(slots.size(), false)
    {
        // Without a thread of its own, the list is written where it is taken.
        try {
            for (ULONG t = 0; t < threads; ++t)
                writers.emplace_back([this] { Write(); });
        } catch (const std::system_error&) {
        }
    }

    ~RowWriters()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& writer : writers)
            writer.join();
    }

    ULONG Count() const { return batchCount; }

    // Waits for batch b, the one after the last taken.
    const RowBatch& Take(ULONG b)
    {
        if (writers.empty()) {
            WriteBatch(b);
            return slots[b % slots.size()];
        }
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return ready[b % slots.size()]; });
        return slots[b % slots.size()];
    }

    // Batch b, taken, is in the list box: its slot is free for another.
    void Done(ULONG b)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            ready[b % slots.size()] = false;
            taken = b + 1;
        }
        changed.notify_all();
    }

private:
    void WriteBatch(ULONG b)
    {
        RowBatch& batch = slots[b % slots.size()];
        batch.first = b * batchRows;
        batch.end = std::min(list.count, batch.first + batchRows);
        WriteRows(list, batch);
    }

    void Write()
    {
        for (;;) {
            ULONG b = 0;
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(
                    hold, [&] { return stopping || next >= batchCount || next < taken + slots.size(); });
                if (stopping || next >= batchCount)
                    return;
                b = next++;
            }
            WriteBatch(b);
            {
                std::lock_guard<std::mutex> hold(lock);
                ready[b % slots.size()] = true;
            }
            changed.notify_all();
        }
    }

    const SelectionList& list;
    const ULONG batchRows;
    const ULONG batchCount;
    std::vector<RowBatch> slots;
    std::vector<bool> ready;
    std::mutex lock;
    std::condition_variable changed;
    ULONG next = 0; // the next batch a thread writes
    ULONG taken = 0; // the batches before this one are in the list box
    bool stopping = false;
    std::vector<std::thread> writers;
};

MRESULT FillSelectionList(const SelectionList& list, HWND hwnd)
{
    constexpr ULONG batchRows = 4096;
    HWND listBox = WinWindowFromID(hwnd, list.listBox);
    // The list box takes the rows on this thread alone, at a pace that two
    // writers keep up with; more would only crowd the memory it writes to. A
    // list of one batch is written here, without a thread.
    RowWriters writers(list, batchRows, list.count > batchRows ? 2 : 0);
    for (ULONG b = 0; b < writers.Count(); ++b) {
        const RowBatch& batch = writers.Take(b);
        LBOXINFO where;
        where.lItemIndex = LONG(batch.first);
        where.ulItemCount = batch.end - batch.first;
        WinSendMsg(listBox, LM_INSERTMULTITEMS, MPFROMP(&where), MPFROMP(batch.rows.data()));
        writers.Done(b);
    }
    WinSendMsg(listBox, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    return 0;
}

MRESULT RunSelectionList(const SelectionList& list, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        return FillSelectionList(list, hwnd);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == LN_ENTER)
            return TakeSelection(list, hwnd);
        break;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK)
            return TakeSelection(list, hwnd);
        if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, FALSE);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

} // namespace

MRESULT AboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (IsCommand(msg, mp1, DID_OK) || IsCommand(msg, mp1, DID_CANCEL)) {
        WinDismissDlg(hwnd, TRUE);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT IndexingDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (IsCommand(msg, mp1, DID_OK) || IsCommand(msg, mp1, DID_CANCEL)) {
        CancelIndexing();
        WinDismissDlg(hwnd, TRUE);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void CancelIndexing()
{
    ULONG rc = StopIndexThread();
    if (rc != 0) {
        TracePrintf("Kill thread error %ld \n", long(rc));
        return;
    }
    SetMenuState(false);
    IndexingDone.store(true, std::memory_order_release);
}

MRESULT FindIdDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        WinSetDlgItemText(hwnd, IDC_FINDTEXT, FindText.c_str());
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            WinQueryDlgItemText(hwnd, IDC_FINDTEXT, 40, FindText.data());
            WinDismissDlg(hwnd, FindText.empty() ? FALSE : TRUE);
            return 0;
        }
        if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, FALSE);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT SelectNameDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return RunSelectionList(
        { IDC_NAMELIST, PersonIndex, PersonIndexCount, LabelRow, ChoosePerson }, hwnd, msg, mp1, mp2);
}

MRESULT SelectFamilyDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return RunSelectionList(
        { IDC_FAMILYSELECTLIST, FamilyIndex, FamilyIndexCount, LabelRow, ChooseFamily }, hwnd, msg, mp1, mp2);
}

MRESULT SelectRecordDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return RunSelectionList(
        { IDC_RECORDLIST, OtherIndex, OtherIndexCount, TagAndLabelRow, ChooseRecord }, hwnd, msg, mp1, mp2);
}

MRESULT FileDialogHook(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_HELP) {
        ShowHelpPanel(PANEL_FILEDIALOG);
        return 0;
    }
    return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}
