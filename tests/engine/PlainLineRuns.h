// What a run of plain lines passed over in one call must leave: the reader as
// skimming the same lines one at a time leaves it. For the line reader's test and
// its fuzz target.
#pragma once

#include <string>

#include "engine/LineReader.h"

// Skims line after line from position with SkimGedLine, as long as a line is
// one that SkimPlainLines passes over: skimmed, continuing nothing, ending at a
// CR or an LF within the text, with enough readable bytes after its start.
// Returns the position of the line it stopped before.
inline ULONG SkimPlainLinesOneByOne(GedLine& line, ULONG position, const char* bytes, ULONG readable)
{
    ULONG at = 0;
    while (readable - at >= LineTextLength + 1 + 8) {
        GedLine next = line;
        next.offset = position + at;
        ULONG got = readable - at < LineTextLength + 1 ? readable - at : LineTextLength + 1;
        ULONG after = SkimGedLine(next, bytes + at, got, readable - at);
        char end = bytes[at + next.textLength];
        if (!next.skimmed || next.repeated || next.continuesAt != NoPiece || (end != '\r' && end != '\n'))
            break;
        line = next;
        at = after - position;
    }
    return position + at;
}

// A field of two readers' states, by name, and whether the two hold the same in it.
struct FieldSame {
    const char* name;
    bool same;
};

// The name of the first field that differs; empty when none does.
template <std::size_t N> std::string FirstDifferentField(const FieldSame (&fields)[N])
{
    for (const FieldSame& field : fields) {
        if (!field.same)
            return field.name;
    }
    return "";
}

// Takes every line in full from position up to stop, as the reader that skims
// nothing does, for the fields a skimmed line must leave as the full take does.
inline void TakeLinesOneByOne(GedLine& line, ULONG position, const char* bytes, ULONG readable, ULONG stop)
{
    for (ULONG at = 0; position + at < stop;) {
        line.offset = position + at;
        ULONG got = readable - at < LineTextLength + 1 ? readable - at : LineTextLength + 1;
        at = TakeGedLine(line, bytes + at, got, readable - at, true) - position;
    }
}

// The first field that a later line may take from the line before in which a
// skimming reader and a full one differ, by name; empty when none does.
inline std::string CarriedStateDifference(const GedLine& skimmed, const GedLine& full)
{
    const FieldSame fields[] = {
        { "tag", skimmed.tag == full.tag },
        { "level", skimmed.level == full.level },
        { "recordId", skimmed.recordId == full.recordId },
        { "offset", skimmed.offset == full.offset },
        { "words[0]", skimmed.words[0] == full.words[0] },
        { "words[1]", skimmed.words[1] == full.words[1] },
        { "items", skimmed.items == full.items },
        { "wordLengths[0]", skimmed.wordLengths[0] == full.wordLengths[0] },
        { "wordLengths[1]", skimmed.wordLengths[1] == full.wordLengths[1] },
        { "textLength", skimmed.textLength == full.textLength },
        { "firstWordHasAt", skimmed.firstWordHasAt == full.firstWordHasAt },
        { "repeated", skimmed.repeated == full.repeated },
        { "continuesAt", skimmed.continuesAt == full.continuesAt },
        { "pieceAt", skimmed.pieceAt == full.pieceAt },
    };
    return FirstDifferentField(fields);
}

// The first field in which two readers differ, by name; empty when none does.
// Text beyond a field's terminator does not count.
inline std::string LineStateDifference(const GedLine& a, const GedLine& b)
{
    const FieldSame fields[] = {
        { "endOfFile", a.endOfFile == b.endOfFile },
        { "tag", a.tag == b.tag },
        { "level", a.level == b.level },
        { "recordId", a.recordId == b.recordId },
        { "offset", a.offset == b.offset },
        { "value", a.value == b.value },
        { "text", a.text == b.text },
        { "words[0]", a.words[0] == b.words[0] },
        { "words[1]", a.words[1] == b.words[1] },
        { "words[2]", a.words[2] == b.words[2] },
        { "items", a.items == b.items },
        { "wordLengths[0]", a.wordLengths[0] == b.wordLengths[0] },
        { "wordLengths[1]", a.wordLengths[1] == b.wordLengths[1] },
        { "wordLengths[2]", a.wordLengths[2] == b.wordLengths[2] },
        { "textLength", a.textLength == b.textLength },
        { "firstWordHasAt", a.firstWordHasAt == b.firstWordHasAt },
        { "repeated", a.repeated == b.repeated },
        { "continuesAt", a.continuesAt == b.continuesAt },
        { "pieceAt", a.pieceAt == b.pieceAt },
        { "skimmed", a.skimmed == b.skimmed },
    };
    return FirstDifferentField(fields);
}
