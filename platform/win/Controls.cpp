// List box, scroll bar, entry field, static and push button procedures, and
// the user's actions on them.
#include "platform/win/Controls.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/win/WindowTable.h"

namespace {

// Answers the messages sent to controls and tells their owners what the user did. A procedure
// finds the control's Window record, changes the view in it, marks the change with NoteChange, and
// then notifies the owner: list boxes and entry fields through WM_CONTROL, scroll bars and buttons
// through messages of their own. The functions with User in their names are the way in for actions
// on the desktop's widgets; they check the window's kind and share the same helpers. The record
// has to be complete before the owner hears of it, since the owner may query the control at once.
bool KeyDown(MPARAM mp1)
{
    return (SHORT1FROMMP(mp1) & KC_KEYUP) == 0;
}

// The message is sent, not posted, so the owner's handler runs before this returns and may change
// or destroy the control. Callers therefore notify last and do not touch the record afterwards.
void Notify(const Window& control, USHORT code)
{
    WinSendMsg(
        control.view.owner, WM_CONTROL, MPFROM2SHORT(control.view.id, code), MPFROMLONG(control.view.hwnd));
}

// A row index from mp1: a position 0..count, or one of the special LIT_
// codes, given as a 32-bit or a 16-bit value.
LONG RowIndex(MPARAM mp, LONG count)
{
    LONG raw = LONG(ULONG(mp & 0xFFFFFFFFu));
    if (raw >= 0 && raw <= count)
        return raw;
    // In a list of 10 rows 0xFFFF can't be a position and becomes -1; in a list of 70000 rows it
    // is row 65535 and was returned above. Other values out of range are left for the caller to
    // reject.
    if (raw > count && raw <= 0xFFFF)
        return SHORT(USHORT(raw));
    return raw;
}

void SelectRow(Window& list, LONG row)
{
    // The row is not checked here: callers pass a valid one, or LIT_NONE to clear the selection.
    // The owner is told even when the row was selected already.
    list.view.selection = row;
    NoteChange(list, ChangeSelection);
    Notify(list, LN_SELECT);
}

LONG SortedPosition(const ListBoxRows& rows, std::string_view text, bool ascending)
{
    // A binary search that needs rows already in the wanted order. Equal texts count as before, so
    // a new one goes after them: "b" into a, b, b, c ascending gives position 3. The comparison is
    // by bytes, so capitals come before small letters.
    LONG low = 0;
    LONG high = rows.Count();
    while (low < high) {
        LONG middle = (low + high) / 2;
        bool before = ascending ? rows.Text(middle) <= text : rows.Text(middle) >= text;
        if (before)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Where a row given at `at` (a position, LIT_END or a LIT_SORT code) goes;
// LIT_ERROR when the position is past the end.
LONG InsertPosition(const ListBoxRows& rows, LONG at, std::string_view text)
{
    if (at == LIT_END)
        return rows.Count();
    if (at == LIT_SORTASCENDING || at == LIT_SORTDESCENDING)
        return SortedPosition(rows, text, at == LIT_SORTASCENDING);
    if (at < 0 || at > rows.Count())
        return LIT_ERROR;
    return at;
}

void InsertAt(Window& list, LONG at, std::string_view text)
{
    list.view.rows.Insert(at, text);
    // The selection stays with its row, not its number: with row 3 selected, a row inserted at 3
    // makes it 4. Without a selection the negative value is below each position and stays. Noting
    // the change is left to the caller, so that many rows need one note only.
    if (list.view.selection >= at)
        ++list.view.selection;
}

MRESULT InsertRow(Window& list, MPARAM mp1, MPARAM mp2)
{
    const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
    std::string_view value = text ? text : "";
    LONG at = InsertPosition(list.view.rows, RowIndex(mp1, list.view.rows.Count()), value);
    if (at == LIT_ERROR)
        return MRESULT(ULONG(LONG(LIT_ERROR)));
    InsertAt(list, at, value);
    NoteChange(list, ChangeRows);
    return MRESULT(ULONG(at));
}

// Many rows in one message, as LM_INSERTITEM would put them one after the
// other; a list of a million rows is filled without a message for each. A
// missing text, or a missing list of texts, is an empty row. Returns how many
// rows went in: none when the position is past the end.
MRESULT InsertRows(Window& list, MPARAM mp1, MPARAM mp2)
{
    const auto* info = static_cast<const LBOXINFO*>(PVOIDFROMMP(mp1));
    const auto* texts = static_cast<const PCSZ*>(PVOIDFROMMP(mp2));
    if (info == nullptr)
        return 0;
    LONG given = info->lItemIndex;
    bool sorted = given == LIT_SORTASCENDING || given == LIT_SORTDESCENDING;
    LONG at = 0;
    ULONG inserted = 0;
    for (; inserted < info->ulItemCount; ++inserted) {
        // The text is only viewed here; the row is added before the next one is looked at.
        std::string_view value = texts && texts[inserted] ? texts[inserted] : "";
        // Unsorted rows keep their order: each goes after the one before it.
        if (sorted || inserted == 0)
            at = InsertPosition(list.view.rows, given, value);
        else
            ++at;
        // Only the first row can fail: later ones follow a row just added, and sorted ones get
        // their position from the search.
        if (at == LIT_ERROR)
            break;
        InsertAt(list, at, value);
    }
    if (inserted > 0)
        NoteChange(list, ChangeRows);
    return MRESULT(inserted);
}

void MoveSelection(Window& list, USHORT virtualKey)
{
    LONG count = list.view.rows.Count();
    if (count == 0)
        return;
    LONG row = list.view.selection;
    LONG page = 10;
    switch (virtualKey) {
    case VK_UP:
        // Without a selection, Up and Down both start at row 0.
        row = row <= 0 ? 0 : row - 1;
        break;
    case VK_DOWN:
        row = row < 0 ? 0 : std::min(row + 1, count - 1);
        break;
    case VK_PAGEUP:
        row = std::max<LONG>(row - page, 0);
        break;
    case VK_PAGEDOWN:
        // A missing selection counts as row 0, so the first Page Down goes to row 10. In a list of
        // 25 rows, Page Down from row 20 stops at 24.
        row = std::min(std::max<LONG>(row, 0) + page, count - 1);
        break;
    case VK_HOME:
        row = 0;
        break;
    case VK_END:
        row = count - 1;
        break;
    default:
        return;
    }
    SelectRow(list, row);
}

// Type-ahead: the letters typed into a list box in quick succession, and
// when the last one came.
struct TypedAhead {
    HWND list = 0;
    std::string typed;
    std::chrono::steady_clock::time_point at {};
};
// One record serves all list boxes. The handle in it tells whose letters these are, so typing in
// another list begins a new search.
TypedAhead Typed;

void AppendUtf8(std::string& text, USHORT code)
{
    // A 16-bit code needs three bytes at most. 0xE9 takes the middle branch and becomes the bytes
    // C3 A9.
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

char Folded(char c)
{
    // Only the letters A to Z are folded. Bytes of longer UTF-8 characters pass unchanged, so
    // accented letters match in their own case only.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool BeginsWith(std::string_view row, std::string_view typed)
{
    if (row.size() < typed.size())
        return false;
    for (size_t i = 0; i < typed.size(); ++i)
        if (Folded(row[i]) != Folded(typed[i]))
            return false;
    return true;
}

// The first row from `from` on, going round past the end, that begins with
// `typed`; LIT_NONE when none does.
LONG FindBeginning(const ListBoxRows& rows, LONG from, std::string_view typed)
{
    LONG count = rows.Count();
    for (LONG n = 0; n < count; ++n) {
        // `from` must not be negative. With 5 rows and a start at 3 the order is 3, 4, 0, 1, 2, so
        // the starting row itself is tried first.
        LONG row = (from + n) % count;
        if (BeginsWith(rows.Text(row), typed))
            return row;
    }
    return LIT_NONE;
}

bool AllSame(std::string_view text)
{
    // Compares bytes, so a repeated character of several bytes does not count as the same. An
    // empty text gives true without front() being called.
    return std::all_of(text.begin(), text.end(), [&](char c) { return Folded(c) == Folded(text.front()); });
}

// A character typed into the list moves the selection to the next row that
// begins with it; characters typed in quick succession match a longer
// beginning, without regard to letter case. The same letter typed again
// steps through the rows that begin with it.
void TypeAhead(Window& list, USHORT character)
{
    LONG count = list.view.rows.Count();
    if (count == 0)
        return;
    auto now = std::chrono::steady_clock::now();
    WinBackend* backend = WinCurrentBackend();
    auto pause = std::chrono::milliseconds(backend ? backend->QueryTypingInterval() : 1000);
    // Letters join the earlier ones only in the same list and within the pause since the last
    // letter, not since the first.
    bool goesOn = Typed.list == list.view.hwnd && !Typed.typed.empty() && now - Typed.at <= pause;
    if (!goesOn) {
        // Within a running search a blank is taken like any other character, so that beginnings of
        // two words can be typed.
        if (character == ' ')
            return; // a blank begins no search
        Typed.typed.clear();
    }
    Typed.list = list.view.hwnd;
    Typed.at = now;
    AppendUtf8(Typed.typed, character);
    LONG selected = std::max<LONG>(list.view.selection, 0);
    // A new search starts after the selected row; a longer beginning may
    // still be the selected row's own.
    LONG from = goesOn ? selected : (list.view.selection < 0 ? 0 : (selected + 1) % count);
    LONG row = FindBeginning(list.view.rows, from, Typed.typed);
    // With Ada, Ben and Bob, "b" selects Ben. A second "b" in time makes "bb", which no row begins
    // with, so the search for "b" alone goes on after Ben and finds Bob. A row that does begin
    // with "bb" would have been taken above.
    if (row == LIT_NONE && goesOn && AllSame(Typed.typed))
        row = FindBeginning(list.view.rows, (selected + 1) % count, Typed.typed.substr(0, 1));
    // Landing on the selected row again sends the owner nothing.
    if (row != LIT_NONE && row != list.view.selection)
        SelectRow(list, row);
}

SHORT Clamp(SHORT position, const ScrollBarView& bar)
{
    // The range may run backwards, while std::clamp needs its lower bound first: first 10, last 0
    // and position 12 give 10.
    SHORT low = std::min(bar.first, bar.last);
    SHORT high = std::max(bar.first, bar.last);
    return std::clamp(position, low, high);
}

void SendScroll(const Window& bar, USHORT command, SHORT position)
{
    // Only the request goes out. The bar's own position stays until an SBM_SETPOS or
    // SBM_SETSCROLLBAR sets it.
    ULONG msg = (bar.view.style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    WinSendMsg(bar.view.owner, msg, MPFROMSHORT(bar.view.id), MPFROM2SHORT(USHORT(position), command));
}

// Cuts an entry's text at its limit, never inside a character.
void CutToLimit(std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return;
    size_t cut = limit;
    // text[cut] is the first byte to go. If it continues a character, the cut moves back to that
    // character's first byte: "a" followed by C3 A9 with limit 2 leaves "a".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

} // namespace

MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return 0;
    WindowView& view = window->view;
    // Taken before the message acts, which is why LM_DELETEITEM answers with count - 1.
    LONG count = view.rows.Count();
    switch (msg) {
    case LM_INSERTITEM:
        return InsertRow(*window, mp1, mp2);
    case LM_INSERTMULTITEMS:
        return InsertRows(*window, mp1, mp2);
    case LM_QUERYITEMCOUNT:
        return MRESULT(ULONG(count));
    case LM_SELECTITEM: {
        LONG row = RowIndex(mp1, count);
        if (row == LIT_NONE) {
            // Clearing a selection that is already empty succeeds without telling the owner.
            if (view.selection != LIT_NONE)
                SelectRow(*window, LIT_NONE);
            return TRUE;
        }
        if (row < 0 || row >= count)
            return FALSE;
        // With mp2 FALSE a row is deselected only if it is the selected one; for another valid row
        // nothing changes and the answer is still TRUE.
        if (mp2 != FALSE)
            SelectRow(*window, row);
        else if (view.selection == row)
            SelectRow(*window, LIT_NONE);
        return TRUE;
    }
    case LM_QUERYSELECTION:
        // A single-selection list has one selected row at most, wherever the
        // search starts.
        return MRESULT(ULONG(view.selection));
    case LM_QUERYITEMTEXTLENGTH: {
        LONG row = RowIndex(mp1, count);
        return row >= 0 && row < count ? MRESULT(view.rows.Text(row).size())
                                       : MRESULT(ULONG(LONG(LIT_ERROR)));
    }
    case LM_QUERYITEMTEXT: {
        // mp1 holds both row and buffer size here, so the row has 16 bits, is never negative and
        // takes no special codes. Rows past 65535 can't be asked for this way.
        LONG row = SHORT1FROMMP(mp1);
        LONG size = SHORT2FROMMP(mp1);
        char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
        if (buffer == nullptr || size <= 0 || row >= count)
            return 0;
        std::string_view text = view.rows.Text(row);
        // One byte is kept for the closing zero, which the result does not count: 10 bytes of text
        // into a buffer of 5 copy 4 and return 4.
        size_t length = std::min(text.size(), size_t(size - 1));
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
        return MRESULT(length);
    }
    case LM_DELETEITEM: {
        LONG row = RowIndex(mp1, count);
        if (row < 0 || row >= count)
            return MRESULT(ULONG(count));
        view.rows.Remove(row);
        // Deleting row 3 moves a selection at 5 to 4; deleting the selected row leaves none. The
        // owner gets no LN_SELECT for either.
        if (view.selection == row)
            view.selection = LIT_NONE;
        else if (view.selection > row)
            --view.selection;
        NoteChange(*window, ChangeRows | ChangeSelection);
        return MRESULT(ULONG(count - 1));
    }
    case LM_DELETEALL:
        view.rows.Clear();
        view.selection = LIT_NONE;
        view.topRow = 0;
        NoteChange(*window, ChangeRows | ChangeSelection);
        return TRUE;
    case LM_SETTOPINDEX:
        // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs
        // bounds in order.
        view.topRow = std::clamp<LONG>(RowIndex(mp1, count), 0, std::max<LONG>(count - 1, 0));
        NoteChange(*window, ChangeSelection);
        return TRUE;
    case LM_QUERYTOPINDEX:
        return MRESULT(ULONG(count == 0 ? LONG(LIT_NONE) : view.topRow));
    case WM_CHAR: {
        USHORT key = SHORT2FROMMP(mp2);
        if (KeyDown(mp1) && (key == VK_ENTER || key == VK_NEWLINE)) {
            Notify(*window, LN_ENTER);
            return TRUE;
        }
        if (key == VK_UP || key == VK_DOWN || key == VK_PAGEUP || key == VK_PAGEDOWN || key == VK_HOME
            || key == VK_END) {
            // The release is taken as well, without effect, so the default procedure sees neither
            // half of the keystroke.
            if (KeyDown(mp1))
                MoveSelection(*window, key);
            return TRUE;
        }
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT character = SHORT1FROMMP(mp2);
        // Combinations with Ctrl or Alt and control codes are no type-ahead and go on to the
        // default procedure.
        if ((flags & KC_CHAR) && !(flags & (KC_CTRL | KC_ALT)) && character >= 0x20 && character != 0x7F) {
            if (KeyDown(mp1))
                TypeAhead(*window, character);
            return TRUE;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void ListBoxUserSelect(HWND listBox, LONG row)
{
    Window* window = FindWindowRecord(listBox);
    if (window == nullptr || window->view.kind != WinKind::ListBox)
        return;
    // The row comes from outside and is checked against the rows as they are now, because
    // SelectRow itself does not check.
    if (row < 0 || row >= window->view.rows.Count())
        return;
    SelectRow(*window, row);
}

void ListBoxUserEnter(HWND listBox)
{
    Window* window = FindWindowRecord(listBox);
    if (window != nullptr && window->view.kind == WinKind::ListBox)
        Notify(*window, LN_ENTER);
}

MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return 0;
    ScrollBarView& bar = window->view.scroll;
    switch (msg) {
    case SBM_SETSCROLLBAR:
        // The range has to be stored before the position, because Clamp reads it from the bar.
        bar.first = SHORT(SHORT1FROMMP(mp2));
        bar.last = SHORT(SHORT2FROMMP(mp2));
        bar.position = Clamp(SHORT(SHORT1FROMMP(mp1)), bar);
        NoteChange(*window, ChangeScroll);
        return TRUE;
    case SBM_SETPOS:
        bar.position = Clamp(SHORT(SHORT1FROMMP(mp1)), bar);
        NoteChange(*window, ChangeScroll);
        return TRUE;
    case SBM_SETTHUMBSIZE:
        bar.visible = SHORT(SHORT1FROMMP(mp1));
        bar.total = SHORT(SHORT2FROMMP(mp1));
        NoteChange(*window, ChangeScroll);
        return TRUE;
    case SBM_QUERYPOS:
        return MRFROMSHORT(USHORT(bar.position));
    case SBM_QUERYRANGE:
        return MRFROM2SHORT(USHORT(bar.first), USHORT(bar.last));
    case WM_CHAR: {
        USHORT command = 0;
        switch (SHORT2FROMMP(mp2)) {
        case VK_UP:
            command = SB_LINEUP;
            break;
        case VK_DOWN:
            command = SB_LINEDOWN;
            break;
        case VK_PAGEUP:
            command = SB_PAGEUP;
            break;
        case VK_PAGEDOWN:
            command = SB_PAGEDOWN;
            break;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        // A key turns into one scroll when pressed, not again when released.
        if (KeyDown(mp1))
            SendScroll(*window, command, bar.position);
        return TRUE;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void ScrollBarUserScroll(HWND scrollBar, USHORT command, SHORT position)
{
    Window* window = FindWindowRecord(scrollBar);
    if (window == nullptr || window->view.kind != WinKind::ScrollBar)
        return;
    // Only the slider commands use the caller's position, clamped to the range. For lines and
    // pages the argument is ignored and the bar's present position goes out.
    bool slider = command == SB_SLIDERTRACK || command == SB_SLIDERPOSITION;
    SendScroll(
        *window, command, slider ? Clamp(position, window->view.scroll) : window->view.scroll.position);
}

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return 0;
    WindowView& view = window->view;
    switch (msg) {
    case EM_SETTEXTLIMIT:
        view.textLimit = SHORT1FROMMP(mp1);
        // The limit counts bytes, not characters. Lowering it shortens the text at once, and the
        // owner gets no EN_CHANGE.
        CutToLimit(view.text, view.textLimit);
        NoteChange(*window, ChangeText);
        return TRUE;
    case WM_CHAR: {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT character = SHORT1FROMMP(mp2);
        USHORT key = SHORT2FROMMP(mp2);
        if (!KeyDown(mp1))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (key == VK_BACKSPACE) {
            if (!view.text.empty()) {
                // Steps back over continuation bytes so that Backspace removes a whole character:
                // for C3 A9 the cut goes from 1 to 0.
                size_t cut = view.text.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(view.text[cut]) & 0xC0) == 0x80)
                    --cut;
                view.text.resize(cut);
                NoteChange(*window, ChangeText);
                Notify(*window, EN_CHANGE);
            }
            return TRUE;
        }
        // Only ASCII is typed in here, one byte each, so the limit test below can't split a
        // character. At the limit the key is taken without effect.
        bool typed
            = (flags & KC_CHAR) && character >= 0x20 && character < 0x7F && !(flags & (KC_CTRL | KC_ALT));
        if (!typed)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (view.text.size() < view.textLimit) {
            view.text.push_back(char(character));
            NoteChange(*window, ChangeText);
            Notify(*window, EN_CHANGE);
        }
        return TRUE;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void EntryFieldUserText(HWND entryField, std::string_view text)
{
    Window* window = FindWindowRecord(entryField);
    if (window == nullptr || window->view.kind != WinKind::EntryField)
        return;
    std::string value(text);
    CutToLimit(value, window->view.textLimit);
    // Compared after the cut, so a text that differs only past the limit is no change, and neither
    // is the present text coming back.
    if (value == window->view.text)
        return;
    window->view.text = value;
    NoteChange(*window, ChangeText);
    Notify(*window, EN_CHANGE);
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr)
        return 0;
    switch (msg) {
    case BM_CLICK:
        // Posted, so the owner acts after this call has returned, whereas the space key below
        // sends and waits. A disabled button takes the click and posts nothing.
        if (window->view.enabled)
            WinPostMsg(window->view.owner, WM_COMMAND, MPFROMSHORT(window->view.id),
                MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        return TRUE;
    case BM_SETDEFAULT:
        // Only the BS_DEFAULT bit changes; the other style bits stay.
        window->view.style = mp1 ? (window->view.style | BS_DEFAULT) : (window->view.style & ~BS_DEFAULT);
        NoteChange(*window, ChangeText);
        return TRUE;
    case WM_CHAR:
        if (KeyDown(mp1) && SHORT2FROMMP(mp2) == VK_SPACE) {
            WinSendMsg(window->view.owner, WM_COMMAND, MPFROMSHORT(window->view.id),
                MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            return TRUE;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
