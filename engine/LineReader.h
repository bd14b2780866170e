// The line reader: the one place that takes bytes from the open GEDCOM file, and
// CurrentLine, the shared description of the line it read last.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"

// The longest text one read delivers; a longer line comes in pieces of this size.
constexpr ULONG LineTextLength = 132;
// Ids are kept in 23 characters of text wherever an id is stored.
constexpr std::size_t IdLength = 23;
using IdText = FixedText<IdLength + 1>;
// Tags are kept whole up to 31 characters, and compared whole.
constexpr std::size_t TagLength = 31;
using TagText = FixedText<TagLength + 1>;
// Whether a tag is word, one of at most seven letters: the letters and the zero
// after them are compared in one go, as the tag's text compares with word.
template <std::size_t N> inline bool TagIs(const TagText& tag, const char (&word)[N])
{
    static_assert(N >= 2 && N <= 8, "a short word and its zero");
    return std::memcmp(tag.c_str(), word, N) == 0;
}
// No read continues at this position: a file under 4 GiB never reaches it.
constexpr ULONG NoPiece = 0xFFFFFFFFu;

struct GedLine {
    bool endOfFile = false;
    TagText tag;
    LONG level = 0;
    FixedText<256> recordId;
    ULONG offset = 0;
    FixedText<256> value;
    FixedText<LineTextLength + 1> text;
    // The second, third and fourth items of the line; they carry over from line to line.
    FixedText<256> words[3];
    // How many items the last parse stored: -1 for a line of white space only (and
    // for a piece of a longer line, which is not parsed), 0 for one that does not
    // begin with a number, then 1 to 4.
    int items = 0;
    // The lengths of words and text, kept beside them so the parse never measures.
    ULONG wordLengths[3] = {};
    ULONG textLength = 0;
    bool firstWordHasAt = false;
    // True when the line has no level of its own and repeats the previous line:
    // a piece that continues a line longer than the text, or a line that does not
    // begin with a level number (blank, white space only, or text).
    bool repeated = false;
    // Where the next read continues this line: the position after a text that
    // filled the field without meeting the line's end; NoPiece otherwise.
    ULONG continuesAt = NoPiece;
    // The offset of this line when it is such a continuing piece, so that the
    // piece read again from its offset is the same piece; NoPiece otherwise.
    ULONG pieceAt = NoPiece;
    // True when the line was skimmed: text does not hold it, value was not looked
    // for and the third word was not stored; everything a later line takes from
    // it (level, id, tag, the first two words) is there.
    bool skimmed = false;
};

extern GedLine CurrentLine;

bool ReadGedLine();
void ParseGedLine();
// The step of ReadGedLine after the read, for readers with bytes of their own:
// takes the line at line.offset from bytes (got of them, at most 133, and the
// parse may look at bytes up to readable) into line and returns the position of
// the next line. Without everyValue the value of a line whose level is not 0 is
// left empty, for readers that look only at level-0 values.
ULONG TakeGedLine(GedLine& line, const char* bytes, ULONG got, ULONG readable, bool everyValue);
// TakeGedLine for a line whose own text and value nobody reads: a plain line
// below level 0 ("1 BIRT", "2 DATE 1900") is only skimmed, every other line is
// taken in full with every value. The line leaves the reader as the full take
// would for every line after it.
ULONG SkimGedLine(GedLine& line, const char* bytes, ULONG got, ULONG readable);
// The value the full take gives the line just read from bytes: a skimmed
// line's is found in its bytes, which must still be there; any other line's is
// its value.
std::string_view LineValue(const GedLine& line, const char* bytes);
// Passes over the plain lines that follow one another from position, whose
// bytes begin at bytes (readable of them): lines that SkimGedLine only skims,
// that do not continue the line before, and that end at a CR or an LF within
// the text. It stops before the first other line, and before a line that lies
// too near the end of the readable bytes for a take to see it whole. Returns
// the position of the line it stopped before (position itself when it passed
// none), with line left as SkimGedLine leaves it after each line passed.
ULONG SkimPlainLines(GedLine& line, ULONG position, const char* bytes, ULONG readable);
// Whether the text of got bytes begins, after the LF that may begin it, with a
// 0: a level-0 line, or one only the full parse can judge; never a plain line,
// and so never one that SkimPlainLines passes over. The records' first lines,
// one in a dozen, are told at once.
inline bool BeginsWithZero(const char* s, ULONG got)
{
    return s[got > 1 && s[0] == '\n' ? 1 : 0] == '0';
}
// Puts the text of a skimmed line back from the open file at offset, and parses
// it, so that the line is as the full take leaves it; a line taken in full is
// left alone. For the line a skimming pass ends on.
void RestoreSkimmedLine(GedLine& line, ULONG offset);
// Whether the index skims the lines it does not need; the tests turn it off to
// compare the skimming pass with the one that takes every line in full.
extern bool IndexSkimsLines;

// Whether the current line belongs to the record with this id: ids compare as
// they are stored, cut to IdLength, so a long id still matches its own lines.
bool RecordIdIs(std::string_view id);
