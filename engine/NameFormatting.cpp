// Formats a person's label: the surname between the slashes first, a comma and a
// blank, then the given names; only printable ASCII is kept, so that the sort
// and the name list see the same plain characters whatever the file's encoding.
#include "engine/NameFormatting.h"

#include <string>

FixedText<41> FormattedName;

FixedText<41> FormatNameText(std::string_view nameValue)
{
    FixedText<256> filtered;
    std::size_t length = 0;
    for (unsigned char c : nameValue.substr(0, 255)) {
        if (c >= 0x20 && c <= 0x7E)
            filtered[length++] = char(c);
    }
    filtered[length] = '\0';

    // Tokens are the runs between slashes; empty runs are none.
    std::string_view tokens[2];
    int found = 0;
    std::string_view rest = filtered.view();
    while (found < 2 && !rest.empty()) {
        std::size_t start = rest.find_first_not_of('/');
        if (start == std::string_view::npos)
            break;
        rest = rest.substr(start);
        std::size_t end = rest.find('/');
        tokens[found++] = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    std::string_view given = found >= 1 ? tokens[0] : std::string_view();
    std::string_view surname = found >= 2 ? tokens[1] : std::string_view("?");

    FixedText<41> joined;
    joined.Append(surname.substr(0, 40));
    joined.Append(", ");
    joined.Append(given.substr(0, 40));
    for (std::size_t i = 0; joined[i] != '\0'; ++i) {
        if (joined[i] == '_')
            joined[i] = ' ';
    }
    return joined;
}

const FixedText<41>& FormatName(std::string_view nameValue)
{
    FormattedName = FormatNameText(nameValue);
    return FormattedName;
}
