// The icons' PNG images, built into the program from resources/icons.
#pragma once

#include <cstddef>

extern const unsigned char ProgramIconImage[];
extern const std::size_t ProgramIconImageSize;
extern const unsigned char HeaderIconImage[];
extern const std::size_t HeaderIconImageSize;
extern const unsigned char PersonIconImage[];
extern const std::size_t PersonIconImageSize;
extern const unsigned char RecordIconImage[];
extern const std::size_t RecordIconImageSize;
extern const unsigned char FamilyIconImage[];
extern const std::size_t FamilyIconImageSize;
