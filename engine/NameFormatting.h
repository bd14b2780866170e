// Name formatting: the NAME value of a person, Anna Maria /Berg/, as the label
// the person is listed and sorted under, Berg, Anna Maria.
#pragma once

#include <string_view>

#include "platform/base/FixedText.h"

extern FixedText<41> FormattedName;

const FixedText<41>& FormatName(std::string_view nameValue);
// The same label without touching FormattedName, for threads that index side by side.
FixedText<41> FormatNameText(std::string_view nameValue);
