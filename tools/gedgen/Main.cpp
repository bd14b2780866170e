// gedgen: writes a synthetic GEDCOM file for trying and measuring the browser.
//
//   gedgen [--persons N] [--seed S] [--line-ends crlf|lf|cr] [--sample] --output PATH
//
// The same options always give the same file. --sample writes the small fictional
// family that ships as resources/SampleFamily.ged (regenerate it with
// `gedgen --sample --persons 300 --output resources/SampleFamily.ged`).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/gedgen/GedGen.h"

namespace {

// About 4 GB of GEDCOM, the most a browser that counts positions in 32 bits reads.
constexpr unsigned long long MaxPersons = 16000000;

int Usage()
{
    std::fprintf(stderr,
        "usage: gedgen [--persons N] [--seed S] [--line-ends crlf|lf|cr] [--sample] "
        "--output PATH\n");
    return 2;
}

bool ParseNumber(const char* text, unsigned long long limit, unsigned long long& number)
{
    char* end = nullptr;
    errno = 0;
    number = std::strtoull(text, &end, 10);
    return text[0] >= '0' && text[0] <= '9' && *end == 0 && errno == 0 && number <= limit;
}

} // namespace

int main(int argc, char** argv)
{
    GedGenOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        const char* argument = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long number = 0;
        if (option == "--sample") {
            options.sample = true;
        } else if (!argument) {
            return Usage();
        } else if (option == "--persons" && ParseNumber(argument, MaxPersons, number)) {
            options.persons = std::uint32_t(number);
            ++i;
        } else if (option == "--seed" && ParseNumber(argument, ~0ull, number)) {
            options.seed = number;
            ++i;
        } else if (option == "--line-ends" && ParseLineEnd(argument, options.lineEnd)) {
            ++i;
        } else if (option == "--output") {
            output = argument;
            ++i;
        } else {
            return Usage();
        }
    }
    if (output.empty())
        return Usage();
    GedGenSummary summary;
    std::string error;
    if (!WriteGedGenFile(options, output, summary, error)) {
        std::fprintf(stderr, "gedgen: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr,
        "%s: %u persons, %u families, %u notes, %u sources, %u repositories, %llu lines, %llu bytes\n",
        output.c_str(), summary.persons, summary.families, summary.notes, summary.sources,
        summary.repositories, (unsigned long long)summary.lines, (unsigned long long)summary.bytes);
    return 0;
}
