// The help library: panels of text read from the program's help file, each
// with a number, a title, index entries and paragraphs that may link to other
// panels. The file's format is described in help/README.md.
#pragma once

#include <string>
#include <vector>

#include "platform/win/PmTypes.h"

// A piece of a paragraph: plain text, or a link to another panel shown as text.
struct HelpSpan {
    std::string text = {};
    USHORT link = 0; // the panel a link leads to; 0 for plain text
};

// A paragraph (lines joined by blanks), or lines shown as they stand (joined
// by newlines) when `verbatim` is set.
struct HelpBlock {
    bool verbatim = false;
    std::vector<HelpSpan> spans = {};
};

struct HelpPanel {
    USHORT id = 0;
    std::string title = {};
    std::vector<std::string> indexEntries = {}; // the title is always one of them
    std::vector<HelpBlock> blocks = {};
};

struct HelpLibrary {
    std::string path = {};
    std::vector<HelpPanel> panels = {}; // in file order
    const HelpPanel* Find(USHORT id) const;
};

// Reads the help file at `path`. False, with a line number and a reason in
// `error`, when the file is missing, unreadable or not a help library.
bool LoadHelpLibrary(const std::string& path, HelpLibrary& library, std::string& error);

// The help manager's own panel on using the help window, shown when no panel
// is named.
const HelpPanel& UsingHelpPanel();
