// The program's resource tables, found by id, and the string and message loads.
#include "platform/win/Resources.h"

#include <cstring>

namespace {

// Answers lookups by numeric id from one installed set of tables. Only a pointer to that set is
// kept, and the finders return pointers into it, so their results last no longer than the caller's
// tables. With no set installed, the finders give null and the text loads return 0.
const ResourceSet* Program = nullptr;

// Searches from the front, so the first of two tables with the same id wins.
template <typename Table> const Table* FindById(const std::vector<Table>& tables, USHORT id)
{
    for (const Table& table : tables)
        if (table.id == id)
            return &table;
    return nullptr;
}

LONG LoadText(const std::vector<StringEntry>* table, ULONG id, LONG size, char* buffer)
{
    // Even an empty text needs one byte for its terminator, so a size of 0 must stop here.
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (table == nullptr)
        return 0;
    for (const StringEntry& entry : *table) {
        // An entry with null text is passed over, so a later entry with the same id can still
        // match.
        if (entry.id != id || entry.text == nullptr)
            continue;
        size_t length = std::strlen(entry.text);
        // One byte is kept for the terminator: with size 4, "Hello" is cut to 3 characters and
        // arrives as "Hel".
        if (length > size_t(size - 1))
            length = size_t(size - 1);
        std::memcpy(buffer, entry.text, length);
        buffer[length] = '\0';
        return LONG(length);
    }
    return 0;
}

} // namespace

void WinSetResources(const ResourceSet* resources)
{
    Program = resources;
}
const ResourceSet* WinQueryResources()
{
    return Program;
}

const MenuTemplate* FindMenuTemplate(USHORT id)
{
    return Program ? FindById(Program->menus, id) : nullptr;
}

const AcceleratorTable* FindAcceleratorTable(USHORT id)
{
    return Program ? FindById(Program->accelerators, id) : nullptr;
}

const DialogTemplate* FindDialogTemplate(USHORT id)
{
    return Program ? FindById(Program->dialogs, id) : nullptr;
}
const HelpTable* FindHelpTable(USHORT id)
{
    return Program ? FindById(Program->helpTables, id) : nullptr;
}

const HelpSubtable* FindHelpSubtable(USHORT id)
{
    return Program ? FindById(Program->helpSubtables, id) : nullptr;
}

const IconResource* FindIcon(USHORT id)
{
    return Program ? FindById(Program->icons, id) : nullptr;
}

LONG WinLoadString(HAB, HMODULE, ULONG id, LONG size, char* buffer)
{
    return LoadText(Program ? &Program->strings : nullptr, id, size, buffer);
}

LONG WinLoadMessage(HAB, HMODULE, ULONG id, LONG size, char* buffer)
{
    return LoadText(Program ? &Program->messages : nullptr, id, size, buffer);
}
