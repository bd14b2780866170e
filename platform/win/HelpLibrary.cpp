// Reading the help library: panels, index entries, paragraphs, lines shown as
// they stand, and links written {NUMBER|TEXT}.
#include "platform/win/HelpLibrary.h"

#include <fstream>
#include <sstream>

namespace {

// A help library is a few hundred kilobytes; anything far larger is not one.
constexpr std::streamoff MaxLibrarySize = 16 * 1024 * 1024;

// Reads a decimal number at `at` and leaves `at` behind its last digit, even when it fails. The
// range is 1 to 65535: 0 is refused because a span's link of 0 means plain text. At most six
// digits are taken, so `value` cannot overflow: "1234567" stops at 123456, which is refused as too
// large.
bool ParseNumber(const std::string& text, size_t& at, USHORT& number)
{
    size_t start = at;
    unsigned long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6)
        value = value * 10 + unsigned(text[at++] - '0');
    if (at == start || value == 0 || value > 0xFFFF)
        return false;
    number = USHORT(value);
    return true;
}

// Joins the text to the last span when that is plain, so neighbouring pieces and joined lines make
// one span. After a link a new span starts, which keeps the link's text apart.
void AppendText(std::vector<HelpSpan>& spans, const std::string& text)
{
    // Without this, a line that starts with a link would leave an empty span before it.
    if (text.empty())
        return;
    if (!spans.empty() && spans.back().link == 0)
        spans.back().text += text;
    else
        spans.push_back(HelpSpan { text, 0 });
}

// Splits one line into plain text and links; false when a link is broken.
bool AppendLine(std::vector<HelpSpan>& spans, const std::string& line, std::string& why)
{
    // "See {12|Files} now" becomes the plain span "See ", a link to panel 12 shown as "Files", and
    // the plain span " now". A closing brace outside a link stays ordinary text.
    size_t at = 0;
    while (at < line.size()) {
        size_t open = line.find('{', at);
        if (open == std::string::npos) {
            AppendText(spans, line.substr(at));
            return true;
        }
        AppendText(spans, line.substr(at, open - at));
        size_t cursor = open + 1;
        USHORT panel = 0;
        // ParseNumber has moved `cursor` behind the digits, so the bar must stand exactly there; a
        // blank on either side of the number breaks the link.
        if (!ParseNumber(line, cursor, panel) || cursor >= line.size() || line[cursor] != '|') {
            why = "a link must read {NUMBER|TEXT}";
            return false;
        }
        // The search starts at the bar, so `close == cursor + 1` means that nothing stands between
        // bar and brace.
        size_t close = line.find('}', cursor);
        if (close == std::string::npos || close == cursor + 1) {
            why = "a link has no text or no closing brace";
            return false;
        }
        spans.push_back(HelpSpan { line.substr(cursor + 1, close - cursor - 1), panel });
        at = close + 1;
    }
    return true;
}

} // namespace

const HelpPanel* HelpLibrary::Find(USHORT id) const
{
    for (const HelpPanel& panel : panels)
        if (panel.id == id)
            return &panel;
    return nullptr;
}

// Reads the file line by line into the last panel of `library`. `inParagraph` tells whether the
// next text line continues the last block or opens a new one. On failure the library holds no
// panels, so a caller cannot use half a file.
bool LoadHelpLibrary(const std::string& path, HelpLibrary& library, std::string& error)
{
    library = HelpLibrary {};
    library.path = path;
    // Binary mode leaves the line ends as they are; the loop below takes off a carriage return
    // itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    file.seekg(0, std::ios::end);
    if (file.tellg() > MaxLibrarySize) {
        error = path + ": too large for a help library";
        return false;
    }
    file.seekg(0, std::ios::beg);

    std::string line;
    int number = 0;
    bool inParagraph = false;
    // `number` is captured by reference, so the message names the line being read when the failure
    // happens.
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        library.panels.clear();
        return false;
    };
    while (std::getline(file, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find('\0') != std::string::npos)
            return fail("not a text file");
        // Only a # in the first column makes a comment. It leaves `inParagraph` alone, so a
        // comment between two lines of a paragraph does not split it.
        if (!line.empty() && line[0] == '#')
            continue;
        if (line.rfind(":panel ", 0) == 0) {
            // 7 is the length of ":panel ", so `at` starts on the first digit.
            size_t at = 7;
            HelpPanel panel;
            if (!ParseNumber(line, at, panel.id) || at >= line.size() || line[at] != ' '
                || at + 1 >= line.size())
                return fail("a panel must read :panel NUMBER TITLE");
            if (library.Find(panel.id) != nullptr)
                return fail("panel " + std::to_string(panel.id) + " appears twice");
            panel.title = line.substr(at + 1);
            // The title goes in first, so it heads the panel's index entries, before those of the
            // :index lines.
            panel.indexEntries.push_back(panel.title);
            library.panels.push_back(std::move(panel));
            // The next text must open a block of the new panel.
            inParagraph = false;
            continue;
        }
        bool blank = line.find_first_not_of(" \t") == std::string::npos;
        if (library.panels.empty()) {
            if (blank)
                continue;
            return fail("text before the first panel");
        }
        HelpPanel& panel = library.panels.back();
        if (line.rfind(":index ", 0) == 0) {
            std::string words = line.substr(7);
            if (words.find_first_not_of(' ') == std::string::npos)
                return fail("an index entry needs words");
            panel.indexEntries.push_back(words.substr(words.find_first_not_of(' ')));
            continue;
        }
        // This comes after the known directives, so a text line cannot begin with a colon. A bare
        // ":panel" without a following blank also ends here.
        if (!line.empty() && line[0] == ':')
            return fail("unknown directive " + line.substr(0, line.find(' ')));
        // The test for a blank line must come before the one for two leading blanks, or a line of
        // spaces would count as verbatim text.
        if (blank) {
            inParagraph = false;
            continue;
        }
        std::string why;
        if (line.rfind("  ", 0) == 0) {
            // A change between verbatim and plain text opens a new block even without a blank line
            // between them. "  a" and "  b" in a row give one verbatim block with the text "a\nb".
            if (!inParagraph || panel.blocks.empty() || !panel.blocks.back().verbatim)
                panel.blocks.push_back(HelpBlock { true, {} });
            else
                AppendText(panel.blocks.back().spans, "\n");
            if (!AppendLine(panel.blocks.back().spans, line.substr(2), why))
                return fail(why);
        } else {
            if (!inParagraph || panel.blocks.empty() || panel.blocks.back().verbatim)
                panel.blocks.push_back(HelpBlock { false, {} });
            else
                AppendText(panel.blocks.back().spans, " ");
            if (!AppendLine(panel.blocks.back().spans, line, why))
                return fail(why);
        }
        inParagraph = true;
    }
    // The loop ends in the same way at the end of the file and on a read error; only `bad` tells
    // them apart.
    if (file.bad())
        return fail("cannot be read");
    if (library.panels.empty()) {
        error = path + ": holds no panel";
        return false;
    }
    return true;
}

// Built on the first call and kept until the program ends, so the reference may be held. Its id of
// 0 cannot clash with a panel of the file, as ParseNumber refuses 0.
const HelpPanel& UsingHelpPanel()
{
    static const HelpPanel panel = [] {
        HelpPanel made;
        made.id = 0;
        made.title = "Using help";
        made.indexEntries = { "Using help", "help window" };
        made.blocks = {
            HelpBlock { false,
                { { "This window shows the help of the program. Press F1 anywhere in the program to see "
                    "the help for the window or menu item you are using; choose General help from the "
                    "Help menu for an overview, and Help index for a list of all topics.",
                    0 } } },
            HelpBlock { false,
                { { "Underlined words lead to related topics: click one to go there. Use Previous to "
                    "return to the topic you came from, Index to see every topic, and close the window "
                    "when you are done.",
                    0 } } },
        };
        return made;
    }();
    return panel;
}
