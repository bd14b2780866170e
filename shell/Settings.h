// The settings file: one fixed 504-byte record next to the executable that keeps
// the file dialog's pattern and the positions of the six windows between runs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/base/FixedText.h"
#include "platform/win/PmTypes.h"

// Stored byte for byte; every integer is little-endian on disk and in memory.
struct SettingsRecord {
    char signature[20] = {};
    std::uint16_t versionMajor = 0;
    std::uint16_t versionMinor = 0;
    std::uint16_t versionRevision = 0;
    FixedText<260> filePattern;
    std::uint8_t filler[2] = {};
    SWP mainWindow;
    SWP headerWindow;
    SWP familyWindow;
    SWP familyDetailsWindow;
    SWP personRecordWindow;
    SWP recordDetailsWindow;
};
static_assert(std::endian::native == std::endian::little, "the record is stored as it lies in memory");
static_assert(sizeof(SettingsRecord) == 504);
static_assert(offsetof(SettingsRecord, versionMajor) == 20);
static_assert(offsetof(SettingsRecord, versionMinor) == 22);
static_assert(offsetof(SettingsRecord, versionRevision) == 24);
static_assert(offsetof(SettingsRecord, filePattern) == 26);
static_assert(offsetof(SettingsRecord, filler) == 286);
static_assert(offsetof(SettingsRecord, mainWindow) == 288);
static_assert(offsetof(SettingsRecord, headerWindow) == 324);
static_assert(offsetof(SettingsRecord, familyWindow) == 360);
static_assert(offsetof(SettingsRecord, familyDetailsWindow) == 396);
static_assert(offsetof(SettingsRecord, personRecordWindow) == 432);
static_assert(offsetof(SettingsRecord, recordDetailsWindow) == 468);

constexpr std::size_t SettingsFileSize = sizeof(SettingsRecord);

// The settings of this run: read once before the window system starts, updated
// by the windows as they move, written back at exit.
extern SettingsRecord SettingsBlock;

// Where the settings are read from and written to; empty when the program's
// path gave no usable name.
extern FixedText<260> SettingsFileName;

// Makes SettingsFileName from the program's own path: the directory as it is,
// the file name upper-cased with its first ".EXE" (or its end) turned into ".INI".
void MakeSettingsFileName(const char* programPath);

// Makes SettingsFileName and fills SettingsBlock from the file, or from the
// defaults when the file is missing, short, unreadable or foreign. When the
// program's folder cannot be written to (an installed program), the file of
// the same name in the user's configuration folder is used instead.
void LoadSettings(const char* programPath);

// Writes all 504 bytes to SettingsFileName; a failure is reported in a box.
void SaveSettings();

// Puts the default values into SettingsBlock and touches nothing else.
void DefaultSettings();

// True when the block read from the file may be used.
bool SettingsValid();
