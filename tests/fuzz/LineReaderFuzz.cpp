// The line parser alone, on bytes of its own: the fuzzed bytes are taken line
// by line as a reader with its own buffer takes them, from a copy of exactly
// their size, so that a parse that looks one byte too far is caught, and each
// line must be what its text parsed on its own gives. Then they are skimmed,
// each run of plain lines in one call, which must leave the reader as skimming
// those lines one at a time does, and as taking them in full does for every
// later line, and the index's skim of each line agrees with its full take.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/LineReader.h"
#include "tests/engine/PlainLineRuns.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

void CheckLine(const GedLine& line)
{
    FUZZ_CHECK(line.textLength <= LineTextLength);
    FUZZ_CHECK(line.textLength == std::strlen(line.text.c_str()));
    FUZZ_CHECK(line.items >= -1 && line.items <= 4);
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(line.wordLengths[i] == std::strlen(line.words[i].c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1u << 20)
        return 0;
    // The first byte says whether the values of lines below level 0 are kept,
    // as the index's readers leave them out and the record readers keep them.
    bool everyValue = (data[0] & 1) != 0;
    std::unique_ptr<char[]> bytes(new char[size]);
    std::memcpy(bytes.get(), data, size);

    GedLine line;
    ULONG position = 0;
    for (std::size_t lines = 0; position < size; ++lines) {
        FUZZ_CHECK(lines <= size);
        ULONG left = ULONG(size) - position;
        ULONG got = left < LineTextLength + 1 ? left : LineTextLength + 1;
        line.offset = position;
        GedLine before = line;
        ULONG next = TakeGedLine(line, bytes.get() + position, got, left, everyValue);
        CheckLine(line);
        // Taken from the buffer, the line is what its text parsed on its own gives.
        if (line.pieceAt != line.offset) {
            CurrentLine = before;
            CurrentLine.text = line.text.view();
            ParseGedLine();
            FUZZ_CHECK(CurrentLine.level == line.level && CurrentLine.items == line.items);
            for (int i = 0; i < 3; ++i)
                FUZZ_CHECK(CurrentLine.words[i] == line.words[i]);
            FUZZ_CHECK(CurrentLine.recordId == line.recordId && CurrentLine.tag == line.tag);
            FUZZ_CHECK(CurrentLine.firstWordHasAt == line.firstWordHasAt && CurrentLine.repeated == line.repeated);
            FUZZ_CHECK(CurrentLine.value == line.value || (!everyValue && line.level != 0));
        }
        // The skim the index makes of the same line leaves what the full take
        // leaves for later lines, and the same value; a line it takes in full, all of it.
        if (everyValue) {
            GedLine skimmed = before;
            FUZZ_CHECK(SkimGedLine(skimmed, bytes.get() + position, got, left) == next);
            FUZZ_CHECK(CarriedStateDifference(skimmed, line).empty());
            FUZZ_CHECK(LineValue(skimmed, bytes.get() + position) == line.value.view());
            FUZZ_CHECK(skimmed.skimmed || LineStateDifference(skimmed, line).empty());
        }
        // Every line moves the reader on, and never past what it was given.
        FUZZ_CHECK(next > position && next <= position + got);
        position = next;
    }

    // The parse of a text already in CurrentLine, as the readers that set a line back use it.
    CurrentLine = line;
    ParseGedLine();
    CheckLine(CurrentLine);

    // A run, then the line it stopped before, skimmed one by one, to the end.
    GedLine run;
    for (position = 0; position < size;) {
        ULONG left = ULONG(size) - position;
        GedLine expected = run;
        GedLine full = run;
        ULONG stop = SkimPlainLinesOneByOne(expected, position, bytes.get() + position, left);
        ULONG passed = SkimPlainLines(run, position, bytes.get() + position, left);
        FUZZ_CHECK(passed == stop);
        FUZZ_CHECK(LineStateDifference(run, expected).empty());
        // And what the run leaves for later lines is what taking its lines in full leaves.
        TakeLinesOneByOne(full, position, bytes.get() + position, left, passed);
        FUZZ_CHECK(CarriedStateDifference(run, full).empty());
        position = passed;
        if (position == size)
            break;
        left = ULONG(size) - position;
        run.offset = position;
        position = SkimGedLine(run, bytes.get() + position, left < LineTextLength + 1 ? left : LineTextLength + 1, left);
    }
    return 0;
}
