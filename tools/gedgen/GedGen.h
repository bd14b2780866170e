// A deterministic writer of synthetic GEDCOM files: families over several
// generations, with the records and structures real genealogy programs export.
#pragma once

#include <cstdint>
#include <string>

enum class LineEnd { CrLf, Lf, Cr };

struct GedGenOptions {
    std::uint32_t persons = 1000;
    std::uint64_t seed = 1;
    LineEnd lineEnd = LineEnd::CrLf;
    // The small hand-named family that ships with the browser, instead of the
    // large generated name lists.
    bool sample = false;
};

struct GedGenSummary {
    std::uint32_t persons = 0;
    std::uint32_t families = 0;
    std::uint32_t notes = 0;
    std::uint32_t sources = 0;
    std::uint32_t repositories = 0;
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
};

// Writes the whole file to path; the same options always give the same bytes.
// On failure returns false and says why in error.
bool WriteGedGenFile(
    const GedGenOptions& options, const std::string& path, GedGenSummary& summary, std::string& error);

// Reads "crlf", "lf" or "cr".
bool ParseLineEnd(const std::string& text, LineEnd& lineEnd);
