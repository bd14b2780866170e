// Name formatting: the NAME value of a person, Anna Maria /Berg/, as the label
// the person is listed and sorted under, Berg, Anna Maria; and the other labels
// of the index, cut so that they keep their letters whole.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/LineReader.h"
#include "platform/base/FixedText.h"

// A label holds 40 bytes of text.
using LabelText = FixedText<41>;

extern LabelText FormattedName;

const LabelText& FormatName(std::string_view nameValue);
// The same label without touching FormattedName, for threads that index side by side.
LabelText FormatNameText(std::string_view nameValue);
// The same label written into label, all of its bytes.
void FormatNameInto(std::string_view nameValue, LabelText& label);

// Appends as much of text as fits in the label's 40 bytes without cutting a
// character of the file's encoding in two.
void AppendToLabel(LabelText& label, std::string_view text);

// The label of a family or another record: its id with every @ made a blank.
LabelText LabelFromId(std::string_view recordId);
// The same for an id in its field as the line reader keeps it, whose first 32
// bytes may be read whatever its length.
LabelText LabelFromId(const FixedText<256>& recordId);

// Finds the label of a person whose level-0 line has no value while the lines
// of the record go by: its first level-1 NAME line gives it (formatted), else
// its first level-1 TITL line, else it stays "?". The reader ends the search
// at the next line with a level 0 of its own.
class PersonLabelSearch {
public:
    void Begin(LabelText& label);
    void End() { target = nullptr; }
    bool Looking() const { return target != nullptr; }
    // bytes: where the line was read from, for the value of a skimmed line (LineValue).
    void Look(const GedLine& line, const char* bytes = nullptr);

    // What FormatName would hold after the names formatted so far.
    bool formatted = false;
    LabelText lastFormatted;

private:
    LabelText* target = nullptr;
    bool titled = false;
};

// Persons sort by a key made from the label's characters: A to Z as a to z,
// the Latin letters with accents as their plain letter (É as e, Ø as o, ß as
// ss), combining accents left out, every other character as it is. The key is
// those characters in UTF-8, whose bytes compare as the characters do; for a
// label of plain ASCII it is the label with A to Z folded. Returns its length.
constexpr std::size_t MaxSortKeyLength = 128;
std::size_t LabelSortKey(std::string_view label, unsigned char (&key)[MaxSortKeyLength]);
