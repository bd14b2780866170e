// Formats a person's label: the surname between the slashes first, a comma and a
// blank, then the given names. Control characters are dropped; every other byte
// stays, so that a name keeps its letters in whatever encoding the file uses.
#include "engine/NameFormatting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine/ByteMatches.h"
#include "engine/TextDecoding.h"

LabelText FormattedName;

namespace {

constexpr std::size_t LabelLength = 40;

// What each Latin letter from U+00C0 to U+024F sorts as; an empty entry sorts as
// the letter itself. A letter with a canonical decomposition sorts as the lower
// case of its first character (and that as its own entry, so that Ǽ goes with
// Æ); the letters without one that have a plain spelling have it here too.
constexpr char32_t FirstFolded = 0x00C0;
constexpr const char32_t* LatinFolds[] = {
    U"a", U"a", U"a", U"a", U"a", U"a", U"ae", U"c", U"e", U"e", U"e", U"e", U"i", U"i", U"i", U"i", // 00C0
    U"d", U"n", U"o", U"o", U"o", U"o", U"o", U"", U"o", U"u", U"u", U"u", U"u", U"y", U"th", U"ss", // 00D0
    U"a", U"a", U"a", U"a", U"a", U"a", U"ae", U"c", U"e", U"e", U"e", U"e", U"i", U"i", U"i", U"i", // 00E0
    U"d", U"n", U"o", U"o", U"o", U"o", U"o", U"", U"o", U"u", U"u", U"u", U"u", U"y", U"th", U"y", // 00F0
    U"a", U"a", U"a", U"a", U"a", U"a", U"c", U"c", U"c", U"c", U"c", U"c", U"c", U"c", U"d", U"d", // 0100
    U"d", U"d", U"e", U"e", U"e", U"e", U"e", U"e", U"e", U"e", U"e", U"e", U"g", U"g", U"g", U"g", // 0110
    U"g", U"g", U"g", U"g", U"h", U"h", U"h", U"h", U"i", U"i", U"i", U"i", U"i", U"i", U"i", U"i", // 0120
    U"i", U"i", U"", U"", U"j", U"j", U"k", U"k", U"", U"l", U"l", U"l", U"l", U"l", U"l", U"", // 0130
    U"", U"l", U"l", U"n", U"n", U"n", U"n", U"n", U"n", U"", U"n", U"n", U"o", U"o", U"o", U"o", // 0140
    U"o", U"o", U"oe", U"oe", U"r", U"r", U"r", U"r", U"r", U"r", U"s", U"s", U"s", U"s", U"s", U"s", // 0150
    U"s", U"s", U"t", U"t", U"t", U"t", U"t", U"t", U"u", U"u", U"u", U"u", U"u", U"u", U"u", U"u", // 0160
    U"u", U"u", U"u", U"u", U"w", U"w", U"y", U"y", U"y", U"z", U"z", U"z", U"z", U"z", U"z", U"s", // 0170
    U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", // 0180
    U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", // 0190
    U"o", U"o", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"u", // 01A0
    U"u", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", // 01B0
    U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"a", U"a", U"i", // 01C0
    U"i", U"o", U"o", U"u", U"u", U"u", U"u", U"u", U"u", U"u", U"u", U"u", U"u", U"", U"a", U"a", // 01D0
    U"a", U"a", U"ae", U"ae", U"", U"", U"g", U"g", U"k", U"k", U"o", U"o", U"o", U"o", U"\u0292", U"\u0292", // 01E0
    U"j", U"", U"", U"", U"g", U"g", U"", U"", U"n", U"n", U"a", U"a", U"ae", U"ae", U"o", U"o", // 01F0
    U"a", U"a", U"a", U"a", U"e", U"e", U"e", U"e", U"i", U"i", U"i", U"i", U"o", U"o", U"o", U"o", // 0200
    U"r", U"r", U"r", U"r", U"u", U"u", U"u", U"u", U"s", U"s", U"t", U"t", U"", U"", U"h", U"h", // 0210
    U"", U"", U"", U"", U"", U"", U"a", U"a", U"e", U"e", U"o", U"o", U"o", U"o", U"o", U"o", // 0220
    U"o", U"o", U"y", U"y", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", // 0230
    U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", U"", // 0240
};
static_assert(sizeof LatinFolds / sizeof LatinFolds[0] == 0x250 - FirstFolded);

inline bool IsCombiningMark(char32_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

// Whether text holds a byte the name filter drops: one below 0x20, or 0x7F.
// Eight bytes are looked at at a time, since every person's name is filtered.
bool HasControlCharacter(std::string_view text)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    auto hasOne = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        std::uint64_t deleted = word ^ (Ones * 0x7F);
        return ((((word - Ones * 0x20) & ~word) | ((deleted - Ones) & ~deleted)) & Highs) != 0;
    };
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if (hasOne(text.data() + i))
            return true;
    }
    // The last few bytes of a longer text are looked at in its last eight.
    if (text.size() >= 8)
        return i < text.size() && hasOne(text.data() + text.size() - 8);
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// 48 ones and 48 zeros: sixteen bytes read from where the ones end at a cut
// keep the bytes before it.
constexpr auto OnesThenZeros = [] {
    std::array<char, 96> ramp {};
    for (std::size_t k = 0; k < 48; ++k)
        ramp[k] = char(0xFF);
    return ramp;
}();

// A mask of the sixteen bytes from k that lie before cut, both at most 48 (k + 16 too).
inline Bytes16 BytesBefore(std::size_t cut, std::size_t k)
{
    return LoadBytes16(OnesThenZeros.data() + 48 - cut + k);
}

// Writes the joined name, used bytes of it among the 48 at joined, into the
// label with zeros after its cut: the label's 40 bytes at most, never half a
// character. Every byte of the label is written in pieces of a fixed size,
// which a copy of the label reads back at once.
void StoreJoinedName(const char* joined, std::size_t used, LabelText& label)
{
    // A name that fits, nearly every one, is not cut.
    std::size_t cut = used <= LabelLength
        ? used
        : WholeCharacters(std::string_view(joined, used), LabelLength, LabelEncoding);
    char bytes[48];
    for (std::size_t k = 0; k < 48; k += 16) {
        Bytes16 v = LoadBytes16(joined + k) & BytesBefore(cut, k);
        std::memcpy(bytes + k, &v, 16);
    }
    std::memcpy(label.data(), bytes, LabelText::Capacity + 1);
}

// FormatNameInto for a name of fewer than 64 bytes without a control
// character, nearly every one: its slashes and underscores are found in one
// look at its bytes, and its parts copied in pieces of a fixed size. False,
// with the label untouched, for any other name.
bool FormatShortNameInto(std::string_view nameValue, LabelText& label)
{
    std::size_t size = nameValue.size();
    if (size >= 64)
        return false;
    // The name and zeros after it, room for a copy of 64 bytes from any place in it.
    char name[128] = {};
    if (size > 0)
        std::memcpy(name, nameValue.data(), size);
    std::uint64_t slashes = 0;
    std::uint64_t controls = 0;
    // Only the sixteen bytes that hold some of the name are looked at: the zeros
    // after it hold no slash, control character or underscore.
    for (std::size_t k = 0; k < size; k += 16) {
        Bytes16 v = LoadBytes16(name + k);
        slashes |= MatchBits(Bytes16(v == '/')) << k;
        controls |= MatchBits(Bytes16(v < 0x20) | Bytes16(v == 0x7F)) << k;
        // Underscores become blanks here rather than in the joined name: the
        // comma and the question mark added there are neither.
        v ^= Bytes16(v == '_') & ('_' ^ ' ');
        std::memcpy(name + k, &v, 16);
    }
    std::uint64_t inside = (std::uint64_t(1) << size) - 1;
    if (controls & inside)
        return false;
    // A token ends at a slash or at the name's end.
    std::uint64_t stops = slashes | ~inside;
    std::uint64_t letters = ~slashes & inside;
    const char* given = name;
    std::size_t givenSize = 0;
    const char* surname = "?";
    std::size_t surnameSize = 1;
    if (letters) {
        std::size_t start = std::size_t(__builtin_ctzll(letters));
        std::size_t end = std::size_t(__builtin_ctzll(stops & (~std::uint64_t(0) << start)));
        given = name + start;
        givenSize = end - start;
        std::uint64_t later = letters & (~std::uint64_t(0) << end);
        if (later) {
            start = std::size_t(__builtin_ctzll(later));
            end = std::size_t(__builtin_ctzll(stops & (~std::uint64_t(0) << start)));
            surname = name + start;
            surnameSize = end - start;
        }
    }
    char joined[160];
    if (surnameSize == 1 && *surname == '?')
        joined[0] = '?';
    else
        std::memcpy(joined, surname, 64);
    std::memcpy(joined + surnameSize, ", ", 2);
    std::memcpy(joined + surnameSize + 2, given, 64);
    std::size_t used = std::min(surnameSize + 2 + givenSize, LabelLength + 4);
    StoreJoinedName(joined, used, label);
    return true;
}

} // namespace

void FormatNameInto(std::string_view nameValue, LabelText& label)
{
    if (FormatShortNameInto(nameValue, label))
        return;
    nameValue = nameValue.substr(0, 255);
    // Nearly every value holds no control character and is read where it lies.
    char filtered[256];
    if (HasControlCharacter(nameValue)) {
        std::size_t length = 0;
        for (unsigned char c : nameValue) {
            if (c >= 0x20 && c != 0x7F)
                filtered[length++] = char(c);
        }
        nameValue = std::string_view(filtered, length);
    }

    // Tokens are the runs between slashes; empty runs are none. A run's end is
    // looked for in one go, as most names have a slash or two in twenty bytes.
    std::string_view tokens[2];
    int found = 0;
    const char* at = nameValue.data();
    const char* end = at + nameValue.size();
    while (found < 2) {
        while (at != end && *at == '/')
            ++at;
        if (at == end)
            break;
        const char* slash = static_cast<const char*>(std::memchr(at, '/', std::size_t(end - at)));
        const char* stop = slash ? slash : end;
        tokens[found++] = std::string_view(at, std::size_t(stop - at));
        at = stop;
    }
    std::string_view given = found >= 1 ? tokens[0] : std::string_view();
    std::string_view surname = found >= 2 ? tokens[1] : std::string_view("?");

    // Joined with a few bytes more than the label holds, enough for the cut to
    // see whether the character at the 40th byte ends there. The bytes after
    // the joined ones stay zeros.
    constexpr std::size_t Seen = LabelLength + 4;
    char joined[48] = {};
    std::size_t used = 0;
    for (std::string_view part : { surname, std::string_view(", "), given }) {
        std::size_t length = std::min(part.size(), Seen - used);
        // A missing part has no bytes at all, not even an address to copy from.
        if (length == 0)
            continue;
        std::memcpy(joined + used, part.data(), length);
        used += length;
    }
    for (char* c = static_cast<char*>(std::memchr(joined, '_', used)); c;
         c = static_cast<char*>(std::memchr(c, '_', std::size_t(joined + used - c))))
        *c = ' ';
    // Written straight into the label, every one of its bytes, as a copy of a
    // label would write them: a name that fits is its bytes and the zeros after
    // them; a longer one is cut and zeros written over the rest.
    StoreJoinedName(joined, used, label);
}

LabelText FormatNameText(std::string_view nameValue)
{
    LabelText label;
    FormatNameInto(nameValue, label);
    return label;
}

const LabelText& FormatName(std::string_view nameValue)
{
    FormattedName = FormatNameText(nameValue);
    return FormattedName;
}

void AppendToLabel(LabelText& label, std::string_view text)
{
    std::size_t used = label.size();
    label.Append(text.substr(0, WholeCharacters(text, LabelLength - used, LabelEncoding)));
}

LabelText LabelFromId(const FixedText<256>& recordId)
{
    // An id of fewer than 32 bytes, nearly every one, is found and made a label
    // in one look at the field's first bytes; it fits the label whole.
    const char* field = recordId.c_str();
    Bytes16 low = LoadBytes16(field);
    Bytes16 high = LoadBytes16(field + 16);
    std::uint64_t zeros = MatchBits(Bytes16(low == 0)) | MatchBits(Bytes16(high == 0)) << 16;
    if (zeros == 0)
        return LabelFromId(recordId.view());
    std::size_t length = std::size_t(__builtin_ctzll(zeros));
    low = (low ^ (Bytes16(low == '@') & ('@' ^ ' '))) & BytesBefore(length, 0);
    high = (high ^ (Bytes16(high == '@') & ('@' ^ ' '))) & BytesBefore(length, 16);
    char bytes[48] = {};
    std::memcpy(bytes, &low, 16);
    std::memcpy(bytes + 16, &high, 16);
    LabelText label;
    std::memcpy(label.data(), bytes, LabelText::Capacity + 1);
    return label;
}

LabelText LabelFromId(std::string_view recordId)
{
    std::size_t length = WholeCharacters(recordId, LabelLength, LabelEncoding);
    LabelText label;
    char* out = label.data();
    for (std::size_t i = 0; i < length && recordId[i] != '\0'; ++i)
        out[i] = recordId[i] == '@' ? ' ' : recordId[i];
    return label;
}

void PersonLabelSearch::Begin(LabelText& label)
{
    target = &label;
    titled = false;
    label[0] = '?';
    label[1] = '\0';
}

void PersonLabelSearch::Look(const GedLine& line, const char* bytes)
{
    if (line.repeated || line.level != 1)
        return;
    if (TagIs(line.tag, "NAME")) {
        FormatNameInto(LineValue(line, bytes), *target);
        lastFormatted = *target;
        formatted = true;
        target = nullptr;
    } else if (TagIs(line.tag, "TITL") && !titled) {
        target->Clear();
        AppendToLabel(*target, LineValue(line, bytes));
        titled = true;
    }
}

std::size_t LabelSortKey(std::string_view label, unsigned char (&key)[MaxSortKeyLength])
{
    char32_t characters[LabelLength + 1];
    std::size_t count = DecodeCodePoints(label.substr(0, LabelLength), LabelEncoding, characters);
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = characters[i];
        if (c >= 'A' && c <= 'Z') {
            key[length++] = static_cast<unsigned char>(c + ('a' - 'A'));
        } else if (IsCombiningMark(c)) {
            continue;
        } else if (c >= FirstFolded && c < 0x250 && *LatinFolds[c - FirstFolded]) {
            for (const char32_t* f = LatinFolds[c - FirstFolded]; *f; ++f)
                length += EncodeUtf8(*f, key + length);
        } else {
            length += EncodeUtf8(c, key + length);
        }
    }
    return length;
}
