// Reads the GEDCOM file one line at a time into CurrentLine. A line ends at its
// first CR, or at its first LF that is not the text's first byte; an LF followed
// by a CR ends with both. In CR LF files each text begins with the LF before it.
// A line longer than the text comes in pieces; each piece after the first, like
// a line without a level number, repeats the line before it and is marked so.
#include "engine/LineReader.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/ByteMatches.h"
#include "engine/FileOpening.h"
#include "platform/base/DosFile.h"
#include "shell/ErrorNumberBox.h"

GedLine CurrentLine;
bool IndexSkimsLines = true;

namespace {

inline bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The level as "%d" reads it, except that a number too large for 32 bits stops
// at the largest level instead of wrapping round to a small or negative one.
const char* ScanLevel(const char* p, LONG& level)
{
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!IsDigit(*p))
        return nullptr;
    long long number = 0;
    for (; IsDigit(*p); ++p) {
        if (number <= LLONG_MAX / 100)
            number = number * 10 + (*p - '0');
    }
    if (negative)
        number = -number;
    level = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : LONG(number);
    return p;
}

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t Highs = 0x8080808080808080ull;

// A value is a few bytes long: copying them in place beats a call.
inline void CopyBytes(char* out, const char* in, std::size_t length)
{
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
        std::memcpy(out + i, in + i, 8);
    for (; i < length; ++i)
        out[i] = in[i];
}

// Copies the word that starts at i into out and returns the index of the blank
// after it, or length. Eight bytes are looked at at a time wherever readable
// bytes allow it (the file's buffer holds more than the text); out has room.
ULONG CopyWord(const char* s, ULONG i, ULONG length, ULONG readable, char* out)
{
    ULONG start = i;
    while (i < length && i + 8 <= readable) {
        std::uint64_t chunk;
        std::memcpy(&chunk, s + i, 8);
        std::memcpy(out + (i - start), &chunk, 8);
        // Marks every byte below 0x21 (and perhaps some after one); each is checked.
        std::uint64_t low = (chunk - Ones * 0x21) & ~chunk & Highs;
        while (low) {
            ULONG at = i + ULONG(__builtin_ctzll(low) / 8);
            if (at >= length)
                return length;
            if (IsBlank(s[at]))
                return at;
            low &= low - 1;
        }
        i += 8;
    }
    if (i >= length)
        return length;
    for (; i < length && !IsBlank(s[i]); ++i)
        out[i - start] = s[i];
    return i;
}

// Whether bytes [start, start + length) of s hold an @. They are looked at in the
// text itself rather than in the word just copied from it, eight at a time
// while readable bytes allow it.
bool HasAt(const char* s, ULONG start, ULONG length, ULONG readable)
{
    ULONG i = start;
    ULONG end = start + length;
    for (; i < end && i + 8 <= readable; i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, s + i, 8);
        std::uint64_t x = chunk ^ (Ones * '@');
        std::uint64_t zero = (x - Ones) & ~x & Highs;
        ULONG left = end - i;
        if (left < 8)
            zero &= (std::uint64_t(1) << (8 * left)) - 1;
        if (zero)
            return true;
    }
    for (; i < end; ++i) {
        if (s[i] == '@')
            return true;
    }
    return false;
}

// Blank as IsBlank says: a space, or a byte from 9 (tab) to 13 (CR).
inline std::uint64_t BlankBits(Bytes16 v)
{
    return MatchBits(Bytes16(v == ' ') | Bytes16(Bytes16(v - 9) <= 4));
}

// The bytes that may end a text: a CR, an LF (unless it begins the text) or a zero.
inline std::uint64_t EndBits(Bytes16 v)
{
    return MatchBits(Bytes16(v == '\r') | Bytes16(v == '\n') | Bytes16(v == 0));
}

inline std::uint64_t BitsFrom(ULONG bit)
{
    return ~std::uint64_t(0) << bit;
}

constexpr ULONG NotStored = 0xFFFFFFFFu;

// Reads the level at index i of the text from the text itself, whose zero stops
// the digits, and returns the index after it; NotStored when there is no number.
ULONG ScanTextLevel(GedLine& line, ULONG i)
{
    const char* text = line.text.c_str();
    const char* after = ScanLevel(text + i, line.level);
    return after ? ULONG(after - text) : NotStored;
}

// ScanItems for a text shorter than 64 bytes with 80 readable: where its words
// begin and end is found from which of its bytes are blanks, and each word of
// fewer than sixteen bytes is copied in one go.
int ScanShortItems(GedLine& line, const char* s, ULONG length, ULONG* starts)
{
    std::uint64_t blanks = 0;
    std::uint64_t ats = 0;
    for (ULONG k = 0; k < length; k += 16) {
        Bytes16 v = LoadBytes16(s + k);
        blanks |= BlankBits(v) << k;
        ats |= MatchBits(Bytes16(v == '@')) << k;
    }
    // The bytes after the text count as blanks, so that the last word ends with it.
    blanks |= BitsFrom(length);
    if (~blanks == 0)
        return -1;
    ULONG i = ULONG(__builtin_ctzll(~blanks));
    if (IsDigit(s[i]) && ((blanks >> (i + 1)) & 1)) {
        // A level of one digit, nearly every one, is read at once.
        line.level = s[i] - '0';
        ++i;
    } else {
        i = ScanTextLevel(line, i);
        if (i == NotStored)
            return 0;
    }
    int items = 1;
    for (int w = 0; w < 3; ++w) {
        std::uint64_t rest = ~blanks & BitsFrom(i);
        if (rest == 0)
            break;
        i = ULONG(__builtin_ctzll(rest));
        ULONG end = ULONG(__builtin_ctzll(blanks & BitsFrom(i)));
        ULONG wordLength = end - i;
        char* out = line.words[w].data();
        if (wordLength < 16)
            std::memcpy(out, s + i, 16);
        else
            CopyBytes(out, s + i, wordLength);
        out[wordLength] = '\0';
        line.wordLengths[w] = wordLength;
        starts[w] = i;
        if (w == 0)
            line.firstWordHasAt = (ats & BitsFrom(i) & ~BitsFrom(end)) != 0;
        i = end;
        ++items;
    }
    return items;
}

// Splits the text the way "%d %s %s %s" does; items that are not stored keep
// what an earlier line left in them. Bytes up to readable may be looked at.
// starts gets where in s each stored word begins.
int ScanItems(GedLine& line, const char* s, ULONG length, ULONG readable, ULONG* starts)
{
    if (length < 64 && readable >= 64 + 16)
        return ScanShortItems(line, s, length, starts);
    ULONG i = 0;
    while (i < length && IsBlank(s[i]))
        ++i;
    if (i == length)
        return -1;
    i = ScanTextLevel(line, i);
    if (i == NotStored)
        return 0;
    int items = 1;
    for (int w = 0; w < 3; ++w) {
        while (i < length && IsBlank(s[i]))
            ++i;
        if (i == length)
            break;
        // A word comes from the text, which is far shorter than a word field.
        char* out = line.words[w].data();
        ULONG end = CopyWord(s, i, length, readable, out);
        ULONG wordLength = end - i;
        out[wordLength] = '\0';
        line.wordLengths[w] = wordLength;
        starts[w] = i;
        if (w == 0)
            line.firstWordHasAt = HasAt(s, i, wordLength, readable);
        i = end;
        ++items;
    }
    return items;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "tags are packed with their first letter lowest");

// Puts the tag word into the tag field, cut at its length. A tag of up to seven
// characters, nearly every one, is written as one number with zeros after it.
// word has at least eight readable bytes. Returns the first eight bytes written.
inline std::uint64_t StoreTag(TagText& tag, const char* word, std::size_t size)
{
    std::uint64_t bits;
    std::memcpy(&bits, word, 8);
    if (size < 8) {
        bits = size == 0 ? 0 : bits & (~std::uint64_t(0) >> (64 - 8 * size));
        std::memcpy(tag.data(), &bits, 8);
        return bits;
    }
    std::size_t kept = size < TagLength ? size : TagLength;
    std::memcpy(tag.data(), word, kept);
    tag[kept] = '\0';
    return bits;
}

constexpr std::uint64_t TrlrBits = 'T' | 'R' << 8 | 'L' << 16 | std::uint64_t('R') << 24;

void ParseText(GedLine& line, const char* bytes, ULONG readable, bool everyValue);

// A piece of a longer line is not parsed: it repeats the line it belongs to,
// with an empty value, whatever its bytes look like.
inline void RepeatLine(GedLine& line)
{
    line.value[0] = '\0';
    line.items = -1;
    line.repeated = true;
}

inline bool EndsText(char c, ULONG at)
{
    return c == '\r' || c == '\0' || (c == '\n' && at > 0);
}

// The index of the first byte that ends the text (a CR, a zero, or an LF that
// is not the first byte), or length when none does; with a text to fill, the
// bytes before it are copied there. Sixteen bytes are looked at at a time, then
// eight, since lines are read by the million.
ULONG FindLineEnd(const char* bytes, ULONG length, char* text = nullptr)
{
    ULONG i = 0;
    for (; i + 16 <= length; i += 16) {
        Bytes16 v = LoadBytes16(bytes + i);
        if (text)
            std::memcpy(text + i, &v, 16);
        std::uint64_t ends = EndBits(v);
        // An LF that begins the text does not end it.
        ends &= ~std::uint64_t(i == 0 && bytes[0] == '\n');
        if (ends)
            return i + ULONG(__builtin_ctzll(ends));
    }
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (text)
            std::memcpy(text + i, &word, 8);
        // Marks every byte below 14 (and perhaps some after one); each is checked.
        std::uint64_t low = (word - Ones * 14) & ~word & Highs;
        while (low) {
            ULONG at = i + ULONG(__builtin_ctzll(low) / 8);
            if (EndsText(bytes[at], at))
                return at;
            low &= low - 1;
        }
    }
    for (; i < length; ++i) {
        if (text)
            text[i] = bytes[i];
        if (EndsText(bytes[i], i))
            return i;
    }
    return length;
}

// Where the line whose text ends at end begins the next one: past its CR, its
// LF, or its LF and the CR after it; past the bytes read when a zero ended it.
inline ULONG NextLineAt(ULONG offset, const char* bytes, ULONG end, ULONG length, ULONG got)
{
    ULONG next = offset + end;
    if (end < length) {
        ++next;
        if (bytes[end] == '\n' && end + 1 < got && bytes[end + 1] == '\r')
            ++next;
        // A zero byte ends the text but not the line: the bytes read after it are passed over.
        if (bytes[end] == '\0')
            next = offset + length;
    }
    return next;
}

// Where the parts of a plain line begin and end, counted from its first byte:
// a level of 1 to 999999 in digits, a first word without an @ that is not TRLR,
// perhaps more words.
struct PlainLine {
    ULONG level = 0;
    ULONG levelEnd = 0;
    ULONG word = 0;
    ULONG wordEnd = 0;
    // Where the second word begins; 0 when the line has none.
    ULONG second = 0;
};

// Whether the text of length bytes is a plain line, and where its parts are.
bool FindPlainParts(const char* s, ULONG length, PlainLine& plain)
{
    ULONG i = 0;
    while (i < length && IsBlank(s[i]))
        ++i;
    if (i == length || s[i] < '1' || s[i] > '9')
        return false;
    plain.level = i;
    while (i < length && IsDigit(s[i]))
        ++i;
    plain.levelEnd = i;
    // A longer run of digits is a level only the full parse can judge.
    if (i - plain.level > 6)
        return false;
    while (i < length && IsBlank(s[i]))
        ++i;
    // A line of only a level keeps the tag of a line before it.
    if (i == length)
        return false;
    plain.word = i;
    for (; i < length && !IsBlank(s[i]); ++i) {
        if (s[i] == '@')
            return false;
    }
    plain.wordEnd = i;
    if (i - plain.word == 4 && std::memcmp(s + plain.word, "TRLR", 4) == 0)
        return false;
    while (i < length && IsBlank(s[i]))
        ++i;
    plain.second = i < length ? i : 0;
    return true;
}

// Stores the second word of a plain line of length bytes, readable to
// readable, and returns the index after it.
ULONG StoreSecondWord(GedLine& line, const char* s, const PlainLine& plain, ULONG length, ULONG readable)
{
    char* out = line.words[1].data();
    if (plain.second + 16 <= readable) {
        // A word shorter than sixteen bytes, nearly every one, is found and copied in one go.
        Bytes16 v = LoadBytes16(s + plain.second);
        ULONG left = length - plain.second;
        std::uint64_t ends = BlankBits(v) | BitsFrom(left < 16 ? left : 16);
        ULONG size = ULONG(__builtin_ctzll(ends));
        if (size < 16) {
            std::memcpy(out, &v, 16);
            out[size] = '\0';
            line.wordLengths[1] = size;
            return plain.second + size;
        }
    }
    ULONG end = CopyWord(s, plain.second, length, readable, out);
    out[end - plain.second] = '\0';
    line.wordLengths[1] = end - plain.second;
    return end;
}

// Stores what the full parse stores of a plain line for a later line: the
// level, the first two words, that the first has no @, the tag; the id stays,
// since the tag is the first word. The third word is read only by the line
// that stores it, so it is not stored.
void StorePlainLine(GedLine& line, const char* s, const PlainLine& plain, ULONG length, ULONG readable)
{
    LONG level = 0;
    for (ULONG d = plain.level; d < plain.levelEnd; ++d)
        level = level * 10 + (s[d] - '0');
    ULONG size = plain.wordEnd - plain.word;
    char* first = line.words[0].data();
    bool eight = plain.word + 8 <= readable;
    if (eight && size < 8) {
        // A tag of up to seven characters, nearly every one, is stored in one go.
        std::uint64_t bits = StoreTag(line.tag, s + plain.word, size);
        std::memcpy(first, &bits, 8);
    } else {
        CopyWord(s, plain.word, length, readable, first);
        first[size] = '\0';
        StoreTag(line.tag, eight ? s + plain.word : first, size);
    }
    line.wordLengths[0] = size;
    int items = 2;
    if (plain.second) {
        ULONG i = StoreSecondWord(line, s, plain, length, readable);
        while (i < length && IsBlank(s[i]))
            ++i;
        items = i < length ? 4 : 3;
    }
    line.level = level;
    line.items = items;
    line.firstWordHasAt = false;
    line.value[0] = '\0';
    line.repeated = false;
}

// The skim of a plain line; false for any other line, which is then left as it was.
bool SkimText(GedLine& line, const char* s, ULONG length, ULONG readable)
{
    PlainLine plain;
    if (!FindPlainParts(s, length, plain))
        return false;
    StorePlainLine(line, s, plain, length, readable);
    return true;
}

// With this many bytes left, a take of a line sees all it would at any place in the file.
constexpr ULONG RunReadable = LineTextLength + 1 + 8;

// Which of 64 bytes end a line of a run, one bit for each, the first lowest:
// the last byte of each line's end (a CR, a zero, or an LF that no CR follows),
// but for an LF just after a CR, which begins the next text rather than ending
// it. crBefore tells whether the byte before the 64 is a CR, and is left telling
// whether the last of them is. 65 bytes are read.
inline std::uint64_t MarkStops(const char* p, std::uint64_t& crBefore)
{
    std::uint64_t crs = 0;
    std::uint64_t zeros = 0;
    std::uint64_t lfs = 0;
    // Sixteen bytes at a time, written out four times so that nothing is counted.
    auto mark = [&](int k) {
        Bytes16 v = LoadBytes16(p + 16 * k);
        Bytes16 next = LoadBytes16(p + 16 * k + 1);
        crs |= MatchBits(Bytes16(v == '\r')) << (16 * k);
        zeros |= MatchBits(Bytes16(v == 0)) << (16 * k);
        lfs |= MatchBits(Bytes16(v == '\n') & ~Bytes16(next == '\r')) << (16 * k);
    };
    mark(0);
    mark(1);
    mark(2);
    mark(3);
    std::uint64_t stops = crs | zeros | (lfs & ~((crs << 1) | crBefore));
    crBefore = crs >> 63;
    return stops;
}

// MarkStops for the 64 bytes from block on, of which fewer may be readable: a
// block near the end is marked from a copy, whose bytes past readable end nothing.
inline std::uint64_t MarkBlockStops(const char* bytes, ULONG block, ULONG readable, std::uint64_t& crBefore)
{
    if (readable - block > 64)
        return MarkStops(bytes + block, crBefore);
    char copy[80];
    std::memset(copy, ' ', sizeof copy);
    std::memcpy(copy, bytes + block, readable - block);
    return MarkStops(copy, crBefore);
}

// The end of a text whose line's end ends at stop: an LF CR end begins at its LF.
inline ULONG TextEndBefore(const char* s, ULONG stop)
{
    return s[stop] == '\r' && stop >= 2 && s[stop - 1] == '\n' ? stop - 1 : stop;
}

// The usual line, "1 TAG" and perhaps more after one LF, judged from its first
// sixteen bytes: verdict is 0 when it is not plain, 1 for a plain line of one
// word, 2 for one of more, with where its parts are; -1 for any other line,
// which only a look byte by byte can judge.
struct UsualLine {
    int verdict = -1;
    ULONG level = 0;
    ULONG word = 0;
    ULONG wordEnd = 0;
    std::uint64_t words = 0;
};

inline UsualLine JudgeUsualLine(const char* s, ULONG stop)
{
    UsualLine usual;
    Bytes16 v = LoadBytes16(s);
    std::uint64_t blanks = BlankBits(v) | BitsFrom(16);
    // The level's digit, a space and the word's first byte are looked for in
    // the bits of the bytes, after the LF that may begin the text.
    std::uint64_t digits = MatchBits(Bytes16(Bytes16(v - '1') <= 8));
    std::uint64_t spaces = MatchBits(Bytes16(v == ' '));
    ULONG k = s[0] == '\n';
    ULONG word = k + 2;
    usual.level = k;
    if (((digits & (spaces >> 1) & ~(blanks >> 2)) >> k) & 1) {
        // The first word ends at a blank, at the latest the CR or LF at the text's end.
        ULONG wordEnd = ULONG(__builtin_ctzll(blanks & BitsFrom(word)));
        std::uint64_t words = ~blanks & BitsFrom(wordEnd) & ~BitsFrom(stop < 16 ? stop : 16);
        if (wordEnd < 16 && (words || stop <= 16)) {
            std::uint64_t ats = MatchBits(Bytes16(v == '@'));
            std::uint32_t tag = 0;
            std::memcpy(&tag, s + word, 4);
            usual.word = word;
            usual.wordEnd = wordEnd;
            usual.words = words;
            bool idOrEnd = (ats & BitsFrom(word) & ~BitsFrom(wordEnd)) || (wordEnd - word == 4 && tag == TrlrBits);
            usual.verdict = idOrEnd ? 0 : words ? 2 : 1;
        }
    }
    return usual;
}

// Whether the line whose line's end ends at stop is plain, and where its parts
// are: the usual line from its first sixteen bytes, any other byte by byte.
inline bool FindLineParts(const char* s, ULONG stop, PlainLine& plain)
{
    UsualLine usual = JudgeUsualLine(s, stop);
    if (usual.verdict < 0)
        return FindPlainParts(s, TextEndBefore(s, stop), plain);
    if (usual.verdict == 0)
        return false;
    plain.level = usual.level;
    plain.levelEnd = usual.level + 1;
    plain.word = usual.word;
    plain.wordEnd = usual.wordEnd;
    plain.second = usual.words ? ULONG(__builtin_ctzll(usual.words)) : 0;
    return true;
}

// The lines FindLineParts judges byte by byte, a few in a file, apart from the run.
[[gnu::noinline]] int JudgeLineSlowly(const char* s, ULONG stop)
{
    PlainLine plain;
    if (!FindPlainParts(s, TextEndBefore(s, stop), plain))
        return 0;
    return plain.second ? 2 : 1;
}

// What a run needs to know of the line whose line's end ends at stop: 0 when it
// is not plain, 1 for a plain line of one word, 2 for one of more.
inline int JudgeLine(const char* s, ULONG stop)
{
    UsualLine usual = JudgeUsualLine(s, stop);
    if (usual.verdict >= 0)
        return usual.verdict;
    // The first line of a record ends nearly every run.
    if (s[usual.level] == '0')
        return 0;
    return JudgeLineSlowly(s, stop);
}

// StorePlainLine for the usual last line of a run, a plain "1 TAG" and perhaps
// more after the LF that may begin it, whose text ends at end and whose line's
// end ends at stop within its first 64 bytes, with a tag of up to seven
// characters and a second word shorter than sixteen: its words are found at
// once from which of its bytes are blanks. False, with nothing stored, for any
// other line. The bytes of the line may be read 80 bytes on.
inline bool StoreUsualLine(GedLine& line, const char* s, ULONG end, ULONG stop)
{
    if (stop >= 64)
        return false;
    std::uint64_t blanks = BitsFrom(end);
    for (ULONG i = 0; i < 64; i += 16)
        blanks |= BlankBits(LoadBytes16(s + i)) << i;
    // A digit, a blank and the word's first byte, after the LF that may begin the text.
    ULONG k = s[0] == '\n';
    if (s[k] < '1' || s[k] > '9' || ((blanks >> k) & 7) != 2)
        return false;
    ULONG word = k + 2;
    ULONG wordEnd = ULONG(__builtin_ctzll(blanks & BitsFrom(word)));
    ULONG size = wordEnd - word;
    std::uint64_t rest = ~blanks & BitsFrom(wordEnd);
    ULONG second = rest ? ULONG(__builtin_ctzll(rest)) : 0;
    ULONG secondEnd = rest ? ULONG(__builtin_ctzll(blanks & BitsFrom(second))) : 0;
    if (size >= 8 || secondEnd - second >= 16)
        return false;
    std::uint64_t bits = StoreTag(line.tag, s + word, size);
    std::memcpy(line.words[0].data(), &bits, 8);
    line.wordLengths[0] = size;
    int items = 2;
    if (rest) {
        char* out = line.words[1].data();
        std::memcpy(out, s + second, 16);
        out[secondEnd - second] = '\0';
        line.wordLengths[1] = secondEnd - second;
        items = (~blanks & BitsFrom(secondEnd)) ? 4 : 3;
    }
    line.level = s[k] - '0';
    line.items = items;
    line.firstWordHasAt = false;
    line.value[0] = '\0';
    line.repeated = false;
    return true;
}

// Stores what the lines of a run leave, which is what its last line leaves, and
// the second word of the last line that had one. The last line is given by where
// it begins among bytes and where its line's end ends, the second word by where
// it begins (secondWordAt) or, for a line looked at alone, by where its line
// begins and ends (secondAt, secondStop): the later of the two is the last.
// Each place of the second word is NoPiece when the run had none. Bytes are
// readable to readable from position.
void StoreRun(GedLine& line, ULONG lastAt, ULONG lastStop, ULONG secondWordAt, ULONG secondAt, ULONG secondStop,
    ULONG position, const char* bytes, ULONG readable)
{
    PlainLine plain;
    bool byLine = secondAt != NoPiece && (secondWordAt == NoPiece || secondAt > secondWordAt);
    if (byLine && secondAt != lastAt) {
        const char* s = bytes + secondAt;
        FindLineParts(s, secondStop, plain);
        StoreSecondWord(line, s, plain, TextEndBefore(s, secondStop), readable - secondAt);
    } else if (!byLine && secondWordAt < lastAt) {
        // The word ends at a blank, at the latest the line's end.
        plain.second = 0;
        StoreSecondWord(line, bytes + secondWordAt, plain, readable - secondWordAt, readable - secondWordAt);
    }
    const char* s = bytes + lastAt;
    ULONG end = TextEndBefore(s, lastStop);
    if (!StoreUsualLine(line, s, end, lastStop)) {
        FindLineParts(s, lastStop, plain);
        StorePlainLine(line, s, plain, end, readable - lastAt);
    }
    line.textLength = end;
    line.continuesAt = NoPiece;
    line.pieceAt = NoPiece;
    line.skimmed = true;
    line.offset = position + lastAt;
}

// The line that begins at at, looked at alone by walking its line ends: 0 when
// it is not plain, too long for the text or ended by a zero; otherwise 1 or 2
// as JudgeLine says, with stop set to where its line's end ends.
int LookAtLine(const char* bytes, ULONG at, ULONG readable, ULONG& stop)
{
    const char* s = bytes + at;
    ULONG block = at;
    // The byte before the line is its line end: whether it is a CR matters only
    // for an LF that begins the text, which never ends it.
    std::uint64_t crBefore = 0;
    std::uint64_t stops = MarkBlockStops(bytes, block, readable, crBefore);
    if (stops & 1) {
        // A CR or a zero that begins the text leaves it empty, which is not plain.
        if (s[0] != '\n')
            return 0;
        stops &= stops - 1;
    }
    while (stops == 0) {
        block += 64;
        // A line that reaches this block is too long for the text, and a take
        // never sees its end.
        if (block - at > LineTextLength + 1)
            return 0;
        stops = MarkBlockStops(bytes, block, readable, crBefore);
    }
    stop = block + ULONG(__builtin_ctzll(stops)) - at;
    // A zero ends the text but not the line, which is not plain; nor is a line
    // whose text is cut into pieces.
    int judged = JudgeLine(s, stop);
    if (judged == 0 || s[stop] == '\0' || (stop >= LineTextLength && TextEndBefore(s, stop) >= LineTextLength))
        return 0;
    return judged;
}

// Bits 0 to bit of 64.
inline std::uint64_t BitsUpTo(ULONG bit)
{
    return ~std::uint64_t(0) >> (63 - bit);
}

inline ULONG HighestBit(std::uint64_t bits)
{
    return 63 - ULONG(__builtin_clzll(bits));
}

// The marks of 64 bytes that judge every line beginning there at once, one bit
// a byte: where line ends end (stops), where lines begin, where a line that
// is not plain, or that only a look of its own can judge, has a mark (odd),
// and where second words begin. stops is 0 when no line can be judged so.
struct WindowMarks {
    std::uint64_t stops = 0;
    std::uint64_t starts = 0;
    std::uint64_t odd = 0;
    std::uint64_t seconds = 0;
};

// Marks the lines that begin in the 64 bytes from p (65 are read): the usual
// line, "1 TAG" and perhaps more after the LF that may begin it, ended by a CR
// or an LF within the 64. The first word
// runs from its first byte to the next blank, which adding that byte's bit into
// the word's run of non-blanks finds for every line together; the same addition
// over the blanks after it finds the second word. Every mark of a line lies
// within it, so the first odd mark belongs to the first line not passed.
inline WindowMarks MarkWindow(const char* p)
{
    WindowMarks marks;
    Bytes16 v0 = LoadBytes16(p);
    Bytes16 v1 = LoadBytes16(p + 16);
    Bytes16 v2 = LoadBytes16(p + 32);
    Bytes16 v3 = LoadBytes16(p + 48);
    // A zero ends the text but not the line: the lines near it are looked at alone.
    if (MatchBits(Bytes16(v0 == 0) | Bytes16(v1 == 0) | Bytes16(v2 == 0) | Bytes16(v3 == 0)))
        return marks;
    // Sixteen bytes at a time, written out four times so that nothing is counted.
    std::uint64_t crs = 0;
    std::uint64_t lfs = 0;
    std::uint64_t blanks = 0;
    std::uint64_t digits = 0;
    std::uint64_t ats = 0;
    std::uint64_t ts = 0;
    auto mark = [&](Bytes16 v, int k) {
        crs |= MatchBits(Bytes16(v == '\r')) << (16 * k);
        lfs |= MatchBits(Bytes16(v == '\n')) << (16 * k);
        blanks |= BlankBits(v) << (16 * k);
        digits |= MatchBits(Bytes16(Bytes16(v - '1') <= 8)) << (16 * k);
        ats |= MatchBits(Bytes16(v == '@')) << (16 * k);
        ts |= MatchBits(Bytes16(v == 'T')) << (16 * k);
    };
    mark(v0, 0);
    mark(v1, 1);
    mark(v2, 2);
    mark(v3, 3);
    std::uint64_t crAfter = (crs >> 1) | (std::uint64_t(p[64] == '\r') << 63);
    // The first byte begins a line: an LF there begins its text and ends nothing.
    std::uint64_t stops = (crs | (lfs & ~crAfter & ~(crs << 1))) & ~(lfs & 1);
    if (stops == 0)
        return marks;
    std::uint64_t starts = (stops << 1) | 1;
    std::uint64_t words = ~blanks;
    std::uint64_t gaps = blanks & ~stops;
    // The level's digit, a blank and the first word's first byte, right at the
    // start or after the LF there.
    std::uint64_t plainAt = starts & ~lfs & digits & (gaps >> 1) & (words >> 2);
    std::uint64_t plainAfterLf = starts & lfs & (digits >> 1) & (gaps >> 2) & (words >> 3);
    std::uint64_t firsts = (plainAt << 2) | (plainAfterLf << 3);
    std::uint64_t sum = words + firsts;
    std::uint64_t wordEnds = sum & ~words;
    std::uint64_t firstWords = words & ~sum;
    std::uint64_t odd = (starts & ~(plainAt | plainAfterLf)) | (starts & stops) | (ats & firstWords);
    // A first word that ends within the bytes may be TRLR.
    for (std::uint64_t t = firsts & ts & BitsUpTo(59); t; t &= t - 1) {
        ULONG w = ULONG(__builtin_ctzll(t));
        std::uint32_t tag;
        std::memcpy(&tag, p + w, 4);
        if (tag == TrlrBits && ((wordEnds >> (w + 4)) & 1))
            odd |= std::uint64_t(1) << w;
    }
    // Only the lines that end within the bytes are judged.
    marks.odd = odd & BitsUpTo(HighestBit(stops));
    marks.stops = stops;
    marks.starts = starts;
    marks.seconds = (gaps + wordEnds) & ~gaps & ~stops;
    return marks;
}

// The last line a run passed: where its line's end ends, and the line starts
// of the bytes it was passed in, from look on, of which the highest is its
// own; end is NoPiece before any.
struct PassedLine {
    ULONG look = 0;
    std::uint64_t starts = 0;
    ULONG end = NoPiece;
};

// Notes the last of the lines passed in the bytes from at, and where the second
// word of the last of them with one begins, as a run keeps them.
inline void NoteWindow(const WindowMarks& marks, ULONG at, ULONG passed, PassedLine& last, ULONG& secondWordAt)
{
    std::uint64_t before = BitsUpTo(passed - 1);
    last.look = at;
    last.starts = marks.starts & before;
    last.end = at + passed - 1;
    // Chosen rather than branched to: whether the bytes hold a second word is as
    // likely as not.
    std::uint64_t seconds = marks.seconds & before;
    ULONG second = at + HighestBit(seconds | 1);
    secondWordAt = seconds ? second : secondWordAt;
}

// The first place where word occurs in text; the tag is nearly always found
// within the first few bytes, so a plain scan beats a general search.
const char* FindWord(const char* text, std::size_t textLength, std::string_view word)
{
    if (word.empty() || word.size() > textLength)
        return nullptr;
    char first = word[0];
    for (std::size_t i = 0; i + word.size() <= textLength; ++i) {
        if (text[i] != first)
            continue;
        std::size_t same = 1;
        while (same < word.size() && text[i + same] == word[same])
            ++same;
        if (same == word.size())
            return text + i;
    }
    return nullptr;
}

// The value in a text of textLength bytes whose tag word is tagWord: it starts
// after the first place where the tag's letters occur, which may lie inside the
// id before it, and one byte more, and runs to the text's end without an LF
// there. No data when the text holds none.
std::string_view FindValue(const char* text, std::size_t textLength, std::string_view tagWord)
{
    const char* found = FindWord(text, textLength, tagWord);
    if (!found)
        return {};
    std::size_t start = std::size_t(found - text) + tagWord.size() + 1;
    if (start > textLength)
        return {};
    std::size_t valueLength = textLength - start;
    if (valueLength > 0 && text[start + valueLength - 1] == '\n')
        --valueLength;
    return std::string_view(text + start, valueLength);
}

constexpr std::uint64_t NameBits = 'N' | 'A' << 8 | 'M' << 16 | std::uint64_t('E') << 24;
constexpr std::uint64_t TitlBits = 'T' | 'I' << 8 | 'T' << 16 | std::uint64_t('L') << 24;

// The line a person's label comes from, "1 NAME Anna /Berg/" or "1 TITL Baron"
// after the LF that may begin it, ending within its first 64 bytes: skimmed at
// once, storing what SkimGedLine stores. False, with nothing stored, for any
// other line.
bool SkimUsualLabelLine(GedLine& line, const char* bytes, ULONG got, ULONG readable, ULONG& next)
{
    // The second word is copied sixteen bytes at a time from as far as the 64th byte.
    if (readable < 80)
        return false;
    ULONG k = bytes[0] == '\n';
    std::uint32_t word = 0;
    std::memcpy(&word, bytes + k + 2, 4);
    if (bytes[k] != '1' || bytes[k + 1] != ' ' || (word != NameBits && word != TitlBits))
        return false;
    // The bytes are looked at until the line's end: nothing after it counts.
    std::uint64_t blanks = 0;
    std::uint64_t ends = 0;
    for (ULONG i = 0; i < 64; i += 16) {
        Bytes16 v = LoadBytes16(bytes + i);
        blanks |= BlankBits(v) << i;
        ends |= EndBits(v) << i;
        // An LF that begins the text does not end it.
        ends &= ~std::uint64_t(k);
        if (ends)
            break;
    }
    ULONG tagEnd = k + 6;
    if (ends == 0 || (ends & (std::uint64_t(1) << tagEnd)) || !((blanks >> tagEnd) & 1))
        return false;
    ULONG end = ULONG(__builtin_ctzll(ends));
    std::uint64_t words = ~blanks & BitsFrom(tagEnd) & ~BitsFrom(end);
    int items = 2;
    if (words) {
        ULONG second = ULONG(__builtin_ctzll(words));
        ULONG secondEnd = ULONG(__builtin_ctzll((blanks | ends) & BitsFrom(second)));
        ULONG size = secondEnd - second;
        char* out = line.words[1].data();
        if (size < 16)
            std::memcpy(out, bytes + second, 16);
        else
            CopyBytes(out, bytes + second, size);
        out[size] = '\0';
        line.wordLengths[1] = size;
        items = (words & BitsFrom(secondEnd)) ? 4 : 3;
    }
    std::uint64_t tag = word;
    std::memcpy(line.tag.data(), &tag, 8);
    std::memcpy(line.words[0].data(), &tag, 8);
    line.wordLengths[0] = 4;
    line.level = 1;
    line.items = items;
    line.firstWordHasAt = false;
    line.value[0] = '\0';
    line.repeated = false;
    line.textLength = end;
    line.continuesAt = NoPiece;
    line.pieceAt = NoPiece;
    line.skimmed = true;
    next = NextLineAt(line.offset, bytes, end, got < LineTextLength ? got : LineTextLength, got);
    return true;
}

// The first line of nearly every record, "0 @I1@ INDI" after the LF that may
// begin it, ending within its first 32 bytes: a 0, a blank, a word with an @, a
// blank and a tag, taken at once with all that the full take stores (its third
// word, which it does not have, stays). False, with nothing stored, for any
// other line; got bytes are the line's, readable of them may be looked at.
bool TakeUsualRecordLine(GedLine& line, const char* bytes, ULONG got, ULONG readable, ULONG& next)
{
    // The words are copied sixteen bytes at a time from as far as the 32nd byte.
    if (readable < 48)
        return false;
    Bytes16 low = LoadBytes16(bytes);
    Bytes16 high = LoadBytes16(bytes + 16);
    ULONG k = bytes[0] == '\n';
    std::uint64_t ends = EndBits(low) | EndBits(high) << 16;
    // An LF that begins the text does not end it.
    ends &= ~std::uint64_t(k);
    if (ends == 0 || bytes[k] != '0')
        return false;
    ULONG end = ULONG(__builtin_ctzll(ends));
    // A zero ends the text but not the line: the full take sees to that.
    if (bytes[end] == '\0')
        return false;
    std::uint64_t inside = BitsFrom(k) & ~BitsFrom(end);
    std::uint64_t blanks = (BlankBits(low) | BlankBits(high) << 16) & inside;
    ULONG id = k + 2;
    // The blank after the level, then exactly one more, between two words.
    std::uint64_t between = blanks & ~(std::uint64_t(1) << (k + 1));
    if (between == blanks || between == 0 || (between & (between - 1)) != 0)
        return false;
    ULONG gap = ULONG(__builtin_ctzll(between));
    ULONG tag = gap + 1;
    std::uint64_t ats = MatchBits(Bytes16(low == '@')) | MatchBits(Bytes16(high == '@')) << 16;
    if (gap == id || tag == end || (ats & BitsFrom(id) & ~BitsFrom(gap)) == 0)
        return false;
    ULONG idSize = gap - id;
    ULONG tagSize = end - tag;
    std::memcpy(line.text.data(), bytes, 32);
    line.text[end] = '\0';
    line.textLength = end;
    line.skimmed = false;
    line.continuesAt = NoPiece;
    line.pieceAt = NoPiece;
    line.value[0] = '\0';
    line.level = 0;
    line.items = 3;
    line.repeated = false;
    line.firstWordHasAt = true;
    std::memcpy(line.words[0].data(), bytes + id, 32);
    line.words[0][idSize] = '\0';
    line.wordLengths[0] = idSize;
    std::memcpy(line.recordId.data(), bytes + id, 32);
    line.recordId[idSize] = '\0';
    if (tagSize < 16)
        std::memcpy(line.words[1].data(), bytes + tag, 16);
    else
        CopyBytes(line.words[1].data(), bytes + tag, tagSize);
    line.words[1][tagSize] = '\0';
    line.wordLengths[1] = tagSize;
    if (StoreTag(line.tag, bytes + tag, tagSize) == TrlrBits && tagSize == 4)
        line.recordId.Clear();
    next = NextLineAt(line.offset, bytes, end, got < LineTextLength ? got : LineTextLength, got);
    return true;
}

} // namespace

bool ReadGedLine()
{
    GedLine& line = CurrentLine;
    // A pass that ends on a skimmed line leaves it as the full take does.
    ULONG last = line.offset;
    // One byte more than a text holds, to see whether an LF at its end is followed by a CR.
    const char* bytes = nullptr;
    ULONG got = 0;
    ULONG position = 0;
    ULONG peeked = DosPeek(GedFile, LineTextLength + 1, &bytes, &got, &position);
    line.offset = position;
    if (peeked == NO_ERROR && position == 0 && got >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        // A read at the very start of the file passes over a UTF-8 byte order mark.
        DosSetFilePtr(GedFile, 3, FILE_BEGIN, &position);
        peeked = DosPeek(GedFile, LineTextLength + 1, &bytes, &got, &position);
        line.offset = position;
    }
    if (peeked != NO_ERROR || got == 0) {
        RestoreSkimmedLine(line, last);
        if (peeked == NO_ERROR)
            line.endOfFile = true;
        return false;
    }
    ULONG next = TakeGedLine(line, bytes, got, got, true);
    if (DosSetFilePtr(GedFile, next, FILE_BEGIN, &position) != NO_ERROR)
        ShowErrorNumber(203);
    return true;
}

ULONG TakeGedLine(GedLine& line, const char* bytes, ULONG got, ULONG readable, bool everyValue)
{
    // A read continues the line before it where that line filled the text without
    // meeting its end, unless the read begins with that end (the line was exactly
    // as long as the text). A piece read again from its own offset stays a piece.
    bool continues = line.offset == line.pieceAt
        || (line.offset == line.continuesAt && bytes[0] != '\r' && bytes[0] != '\n');
    ULONG length = got < LineTextLength ? got : LineTextLength;
    ULONG end = FindLineEnd(bytes, length, line.text.data());
    ULONG next = NextLineAt(line.offset, bytes, end, length, got);
    line.text[end] = '\0';
    line.skimmed = false;
    line.textLength = end;
    line.continuesAt = end == LineTextLength ? line.offset + LineTextLength : NoPiece;
    line.pieceAt = continues ? line.offset : NoPiece;
    if (continues)
        RepeatLine(line);
    else
        ParseText(line, bytes, readable, everyValue);
    return next;
}

namespace {

// SkimGedLine past the usual first lines of records and label lines, kept apart
// so that those two need not save and restore what the rest uses.
[[gnu::noinline]] ULONG SkimOtherLine(
    GedLine& line, const char* bytes, ULONG got, ULONG readable, bool continues)
{
    if (!continues && BeginsWithZero(bytes, got))
        return TakeGedLine(line, bytes, got, readable, true);
    ULONG length = got < LineTextLength ? got : LineTextLength;
    ULONG end = FindLineEnd(bytes, length);
    if (!continues && !SkimText(line, bytes, end, readable))
        return TakeGedLine(line, bytes, got, readable, true);
    line.textLength = end;
    line.continuesAt = end == LineTextLength ? line.offset + LineTextLength : NoPiece;
    line.pieceAt = continues ? line.offset : NoPiece;
    if (continues)
        RepeatLine(line);
    line.skimmed = true;
    return NextLineAt(line.offset, bytes, end, length, got);
}

} // namespace

ULONG SkimGedLine(GedLine& line, const char* bytes, ULONG got, ULONG readable)
{
    bool continues = line.offset == line.pieceAt
        || (line.offset == line.continuesAt && bytes[0] != '\r' && bytes[0] != '\n');
    ULONG next = 0;
    if (!continues
        && (BeginsWithZero(bytes, got) ? TakeUsualRecordLine(line, bytes, got, readable, next)
                                       : SkimUsualLabelLine(line, bytes, got, readable, next)))
        return next;
    return SkimOtherLine(line, bytes, got, readable, continues);
}

std::string_view LineValue(const GedLine& line, const char* bytes)
{
    if (!line.skimmed)
        return line.value.view();
    // A skimmed line's first word has no @: it is the tag word.
    if (line.repeated || line.items <= 2 || line.wordLengths[1] == 0)
        return {};
    // A label line's tag word of four letters nearly always follows a level of
    // one digit and a blank, after the LF that may begin the text. Found there,
    // it is where the search below finds it first: an earlier place would hold
    // that blank inside the word.
    ULONG k = bytes[0] == '\n';
    ULONG start = k + 2 + 4 + 1;
    if (line.wordLengths[0] == 4 && start <= line.textLength && bytes[k + 1] == ' '
        && std::memcmp(bytes + k + 2, line.words[0].c_str(), 4) == 0) {
        // The text ends before any LF but the first byte, so the value runs to its end.
        return std::string_view(bytes + start, line.textLength - start);
    }
    std::string_view value
        = FindValue(bytes, line.textLength, std::string_view(line.words[0].c_str(), line.wordLengths[0]));
    return value.data() ? value : std::string_view();
}

namespace {

// SkimPlainLines past its first checks: the run from a line that may be plain.
[[gnu::noinline]] ULONG SkimRun(GedLine& line, ULONG position, const char* bytes, ULONG readable)
{
    // Nothing is stored per line: a run leaves what its last line leaves, and the
    // second word of the last line that had one.
    PassedLine last;
    ULONG secondWordAt = NoPiece;
    ULONG secondAt = NoPiece;
    ULONG secondStop = 0;
    // The last place where a line of the run may begin.
    ULONG limit = readable - RunReadable;
    ULONG at = 0;
    for (;;) {
        // The lines are judged 64 bytes at a time while every one of them may
        // begin a line of the run; a line the look at them leaves is looked at alone.
        if (at + 64 <= limit) {
            const char* p = bytes + at;
            WindowMarks marks = MarkWindow(p);
            if (marks.stops && !marks.odd) {
                ULONG passed = HighestBit(marks.stops) + 1;
                NoteWindow(marks, at, passed, last, secondWordAt);
                at += passed;
                // The line the bytes end inside is often the next record's
                // first: told at once, it needs no look of its own.
                if (p[passed + (p[passed] == '\n')] == '0')
                    break;
                continue;
            }
            if (marks.stops) {
                // The lines before the first odd one are passed; a line of level 0,
                // the next record's, ends the run at once.
                ULONG passed = HighestBit(marks.starts & BitsUpTo(ULONG(__builtin_ctzll(marks.odd))));
                if (passed)
                    NoteWindow(marks, at, passed, last, secondWordAt);
                at += passed;
                if (p[passed + (p[passed] == '\n')] == '0')
                    break;
            }
        }
        ULONG stop = 0;
        int judged = LookAtLine(bytes, at, readable, stop);
        if (judged == 0)
            break;
        last = PassedLine { at, 1, at + stop };
        if (judged == 2) {
            secondAt = at;
            secondStop = stop;
        }
        at += stop + 1;
        if (at > limit)
            break;
    }
    if (last.end != NoPiece) {
        ULONG lastAt = last.look + HighestBit(last.starts);
        StoreRun(line, lastAt, last.end - lastAt, secondWordAt, secondAt, secondStop, position, bytes, readable);
    }
    return position + at;
}

} // namespace

ULONG SkimPlainLines(GedLine& line, ULONG position, const char* bytes, ULONG readable)
{
    // A record's first line is never passed: it is told before the run's own
    // preparations, which it would not need.
    if (readable < RunReadable || position == line.pieceAt
        || (position == line.continuesAt && bytes[0] != '\r' && bytes[0] != '\n') || BeginsWithZero(bytes, readable))
        return position;
    return SkimRun(line, position, bytes, readable);
}

namespace {

// Parses the line again from its text, which then holds it whole.
void ParseLineText(GedLine& line)
{
    if (line.pieceAt == line.offset) {
        RepeatLine(line);
        return;
    }
    line.textLength = ULONG(std::strlen(line.text.c_str()));
    ParseText(line, line.text.c_str(), line.textLength, true);
}

} // namespace

void ParseGedLine()
{
    ParseLineText(CurrentLine);
}

void RestoreSkimmedLine(GedLine& line, ULONG offset)
{
    if (!line.skimmed)
        return;
    ULONG got = 0;
    if (DosReadAt(GedFile, offset, line.text.data(), line.textLength, &got) != NO_ERROR)
        got = 0;
    line.text[got] = '\0';
    line.skimmed = false;
    // Parsing the line again leaves what parsing it once does: it stores all it reads.
    ULONG at = line.offset;
    line.offset = offset;
    ParseLineText(line);
    line.offset = at;
}

namespace {

// The bytes of the text may be read from bytes, up to readable. Without
// everyValue the value of a line whose level is not 0 is left empty.
void ParseText(GedLine& line, const char* bytes, ULONG readable, bool everyValue)
{
    // Only the text before the terminator counts, so one zero empties the value.
    line.value[0] = '\0';
    ULONG starts[3] = { NotStored, NotStored, NotStored };
    line.items = ScanItems(line, bytes, line.textLength, readable, starts);
    line.repeated = line.items <= 0;
    // A word stored by this line is read from the text again rather than from
    // its field, which was written a moment ago in pieces of another size.
    int k = line.firstWordHasAt ? 1 : 0;
    if (k == 1) {
        const char* id = starts[0] != NotStored ? bytes + starts[0] : line.words[0].c_str();
        ULONG size = line.wordLengths[0];
        if (starts[0] != NotStored && starts[0] + 16 <= readable && size < 16) {
            // An id shorter than sixteen bytes, nearly every one, is copied in one go;
            // a word of the text holds no zero byte.
            std::memcpy(line.recordId.data(), id, 16);
            line.recordId.data()[size] = '\0';
        } else {
            line.recordId = std::string_view(id, size);
        }
    }
    std::string_view tagWord(line.words[k].c_str(), line.wordLengths[k]);
    bool fromText = starts[k] != NotStored && starts[k] + 8 <= readable;
    std::uint64_t tag = StoreTag(line.tag, fromText ? bytes + starts[k] : line.words[k].c_str(), tagWord.size());
    if (tag == TrlrBits && tagWord.size() == 4)
        line.recordId.Clear();
    if (line.items > k + 2 && line.wordLengths[k + 1] > 0 && (everyValue || line.level == 0)) {
        std::string_view value = FindValue(line.text.c_str(), line.textLength, tagWord);
        if (value.data()) {
            CopyBytes(line.value.data(), value.data(), value.size());
            line.value[value.size()] = '\0';
        }
    }
}

} // namespace

bool RecordIdIs(std::string_view id)
{
    std::string_view full = CurrentLine.recordId.view();
    if (full.size() > IdLength)
        full = full.substr(0, IdLength);
    return full == id;
}
