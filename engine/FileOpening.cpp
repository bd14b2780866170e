// Opens a GEDCOM file and checks that it begins with a HEAD record in an encoding
// we read, reads the header fields and the first submitter and submission, makes
// sure a person record follows, and starts the indexing; a submitter or
// submission that comes after the persons is read once the index holds it. A
// rejected file leaves the file before it open and current, with its index,
// header and listings.
#include "engine/FileOpening.h"

#include <atomic>
#include <string_view>
#include <utility>

#include "engine/IndexThread.h"
#include "engine/LineReader.h"
#include "engine/RecordIndex.h"
#include "platform/win/WinCore.h"
#include "shell/ErrorNumberBox.h"

HFILE GedFile = 0;
FixedText<256> CurrentFilePath;
LONG FileErrorCode = 0;
HeaderRecord HeaderInfo;
RecordLines HeaderLines;
USHORT HeaderLineCount = 0;
bool BusyPointer = false;

namespace {

constexpr USHORT HeaderRows = 100;
constexpr USHORT FamilyRows = 100;
constexpr USHORT RecordRows = 300;
constexpr LONG MaxSubmitterRows = 40;

// Everything that belongs to the current file, set aside while another file is tried.
struct SavedFile {
    bool held = false;
    SavedIndex index;
    HeaderRecord header;
    USHORT headerLineCount = 0;
    RecordLines headerLines;
    RecordLines familyLines;
    RecordLines personLines;
    RecordLines otherLines;
    IdText firstPersonId;
    IdText lastPersonId;
    bool indexingDone = true;
    bool personViewValid = false;
};
SavedFile Previous;

// The main window has been told that the open file changed.
std::atomic<bool> ChangeReported { false };

void SetFileAside()
{
    Previous.held = true;
    SetIndexAside(Previous.index);
    Previous.header = HeaderInfo;
    Previous.headerLineCount = HeaderLineCount;
    Previous.headerLines = std::move(HeaderLines);
    Previous.familyLines = std::move(FamilyLines);
    Previous.personLines = std::move(PersonLines);
    Previous.otherLines = std::move(OtherLines);
    Previous.firstPersonId = FirstPersonId;
    Previous.lastPersonId = LastPersonId;
    Previous.indexingDone = IndexingDone.load(std::memory_order_acquire);
    Previous.personViewValid = PersonViewValid.load(std::memory_order_acquire);
}

void TakeFileBack()
{
    if (!Previous.held)
        return;
    TakeIndexBack(Previous.index);
    HeaderInfo = Previous.header;
    HeaderLineCount = Previous.headerLineCount;
    HeaderLines = std::move(Previous.headerLines);
    FamilyLines = std::move(Previous.familyLines);
    PersonLines = std::move(Previous.personLines);
    OtherLines = std::move(Previous.otherLines);
    FirstPersonId = Previous.firstPersonId;
    LastPersonId = Previous.lastPersonId;
    IndexingDone.store(Previous.indexingDone, std::memory_order_release);
    PersonViewValid.store(Previous.personViewValid, std::memory_order_release);
    Previous = SavedFile {};
}

void ReleaseSavedFile()
{
    ReleaseSavedIndex(Previous.index);
    Previous = SavedFile {};
}

// Files in UTF-16 or UTF-32 are GEDCOM in an encoding this browser does not read;
// they are known by their byte order mark or by the zero byte beside the first "0".
bool WideEncoding()
{
    unsigned char first[4] = {};
    ULONG got = 0;
    ULONG position = 0;
    DosSetFilePtr(GedFile, 0, FILE_BEGIN, &position);
    if (DosRead(GedFile, first, 4, &got) != NO_ERROR)
        got = 0;
    DosSetFilePtr(GedFile, 0, FILE_BEGIN, &position);
    if (got >= 2 && ((first[0] == 0xFF && first[1] == 0xFE) || (first[0] == 0xFE && first[1] == 0xFF)))
        return true;
    if (got >= 4 && first[0] == 0 && first[1] == 0 && first[2] == 0xFE && first[3] == 0xFF)
        return true;
    return got >= 2 && ((first[0] == '0' && first[1] == 0) || (first[0] == 0 && first[1] == '0'));
}

void EmptyHeader()
{
    HeaderInfo.submitterCount = 0;
    HeaderInfo.submissionCount = 0;
    for (LONG row = 0; row < MaxSubmitterRows; ++row) {
        HeaderInfo.submitterLines[row].Clear();
        HeaderInfo.submissionLines[row].Clear();
    }
    HeaderInfo.source.Clear();
    HeaderInfo.destination.Clear();
    HeaderInfo.date.Clear();
    HeaderInfo.fileName.Clear();
    HeaderLineCount = 0;
}

void SetBack(USHORT errorCode)
{
    ULONG position = 0;
    if (DosSetFilePtr(GedFile, CurrentLine.offset, FILE_BEGIN, &position) != NO_ERROR)
        ShowErrorNumber(errorCode);
}

// A line without a level of its own repeats the line before it: the readers of
// the header pass over it, and it neither ends nor adds to what they read.
bool PassedOver()
{
    return CurrentLine.repeated;
}

void ReadRecordRows(std::string_view recordTag, LONG& count, FixedText<80>* rows, USHORT errorCode)
{
    count = 0;
    for (LONG row = 0; row < MaxSubmitterRows; ++row)
        rows[row].Clear();
    ReadGedLine();
    // The scan set the file back to the record's own line, so it may come again.
    if (CurrentLine.tag == recordTag)
        ReadGedLine();
    while ((PassedOver() || CurrentLine.level > 0) && count < MaxSubmitterRows && CurrentLine.tag != "TRLR") {
        if (PassedOver()) {
            if (!ReadGedLine())
                break;
            continue;
        }
        FixedText<80>& row = rows[count];
        if (CurrentLine.tag == "CONT") {
            row = "     ";
        } else {
            row = CurrentLine.tag;
            row.Append(" ");
        }
        row.Append(CurrentLine.value);
        ++count;
        if (!ReadGedLine())
            break;
    }
    SetBack(errorCode);
}

// Reads the rows of the first record with this tag that the index holds.
void ReadRowsFromIndex(std::string_view recordTag, LONG& count, FixedText<80>* rows, USHORT errorCode)
{
    for (ULONG position = 0; position < OtherIndexCount; ++position) {
        const IndexEntry& entry = RecordTable[OtherIndex[position]];
        if (entry.tag != recordTag)
            continue;
        ULONG ignored = 0;
        if (DosSetFilePtr(GedFile, entry.offset, FILE_BEGIN, &ignored) != NO_ERROR)
            ShowErrorNumber(errorCode);
        if (ReadGedLine())
            ReadRecordRows(recordTag, count, rows, errorCode);
        return;
    }
}

// A header row holds 131 characters; a longer one is cut there.
constexpr std::size_t HeaderRowLength = 131;

void AddHeaderRow(std::string_view first, std::string_view second = {})
{
    if (HeaderLineCount >= HeaderLines.rowLimit)
        return;
    RowText& row = HeaderLines.rows[HeaderLineCount++];
    row = first;
    row.Append(second);
    if (row.size() > HeaderRowLength)
        row[HeaderRowLength] = '\0';
}

void BuildHeaderLines()
{
    HeaderLineCount = 0;
    AddHeaderRow("Source: ", HeaderInfo.source);
    AddHeaderRow("Destination: ", HeaderInfo.destination);
    AddHeaderRow("Date: ", HeaderInfo.date);
    AddHeaderRow("File: ", HeaderInfo.fileName);
    LONG s = HeaderInfo.submitterCount;
    AddHeaderRow(s > 0 ? "Submitter Information:" : "No Submitter Information");
    for (LONG row = 0; row < s; ++row)
        AddHeaderRow(" ", HeaderInfo.submitterLines[row]);
    LONG m = HeaderInfo.submissionCount;
    AddHeaderRow(m > 0 ? "Submission Information:" : "No Submission Information");
    for (LONG row = 0; row < m; ++row)
        AddHeaderRow(" ", HeaderInfo.submissionLines[row]);
}

void CloseFile(HFILE file)
{
    if (file != 0)
        DosClose(file);
}

} // namespace

int OpenGedFile(const char* path)
{
    // Only one thread reads the file at a time: the last file's indexing ends first.
    WaitIndexThread();
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    int result = 0;
    HFILE file = 0;
    ULONG action = 0;
    ULONG opened
        = DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
            OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr);
    if (opened != NO_ERROR) {
        FileErrorCode = opened == ERROR_FILE_TOO_LARGE ? FileTooLarge : 1;
        WinAlarm(HWND_DESKTOP, WA_ERROR);
    } else {
        // The watch over the file begins with the open, so that no later change goes unseen.
        DosCheckFile(file);
        FixedText<256> previousPath = CurrentFilePath;
        CurrentFilePath = path;
        HFILE previous = GedFile;
        GedFile = file;
        // Nothing the reader kept of the last file says anything about this one.
        CurrentLine = GedLine {};
        if (CheckGedHeader() == 0) {
            CloseFile(previous);
            ReleaseSavedFile();
            ChangeReported.store(false);
            result = 1;
        } else {
            CloseFile(file);
            GedFile = previous;
            // Nor does anything of the refused file say anything about the one that stays.
            CurrentLine = GedLine {};
            TakeFileBack();
            // Error boxes go on naming the file that stays open.
            CurrentFilePath = previousPath;
        }
    }
    BusyPointer = false;
    return result;
}

void ShowFileError()
{
    const char* text = "Unknown file open error";
    switch (FileErrorCode) {
    case 1:
        text = "File Not Found";
        break;
    case 2:
        text = "Not a supported GEDCOM file";
        break;
    case 3:
        text = "Not a GEDCOM file";
        break;
    case FileTooLarge:
        text = "File too large: 4 GiB or more";
        break;
    }
    WinMessageBox(HWND_DESKTOP, MainFrame.load(), text, "Kinscroll file open error", 0, MB_OK);
}

int CheckGedHeader()
{
    if (WideEncoding()) {
        FileErrorCode = 2;
        return 2;
    }
    // An empty file has no first line, and so no HEAD.
    if (!ReadGedLine() || CurrentLine.tag != "HEAD") {
        FileErrorCode = 3;
        return 3;
    }
    // The second line is the first after HEAD that has a level of its own.
    while (ReadGedLine() && PassedOver())
        ;
    if (CurrentLine.tag == "SYST") {
        FileErrorCode = 2;
        return 2;
    }
    ResetIndex();
    ReadHeaderFields();
    bool haveSubmitter = false;
    bool haveSubmission = false;
    bool havePerson = false;
    while (!havePerson && !CurrentLine.endOfFile) {
        if (!ReadGedLine() || CurrentLine.tag == "TRLR")
            break;
        if (PassedOver())
            continue;
        if (CurrentLine.level == 0 && CurrentLine.tag == "SUBM" && !haveSubmitter) {
            ReadSubmitter();
            haveSubmitter = true;
        }
        if (CurrentLine.level == 0 && CurrentLine.tag == "SUBN" && !haveSubmission) {
            ReadSubmission();
            haveSubmission = true;
        }
        if (CurrentLine.level == 0 && CurrentLine.tag == "INDI" && !PassedOver())
            havePerson = true;
    }
    BuildHeaderLines();
    if (!havePerson) {
        FileErrorCode = 4;
        return 4;
    }
    IndexingDone.store(false, std::memory_order_release);
    PersonViewValid.store(false, std::memory_order_release);
    if (!StartIndexThread()) {
        ShowErrorNumber(986);
        // The refusal then reads "Unknown file open error", not the text of an earlier one.
        FileErrorCode = 986;
        return 986;
    }
    return 0;
}

void ReadHeaderFields()
{
    HeaderInfo.source.Clear();
    HeaderInfo.destination.Clear();
    HeaderInfo.date.Clear();
    HeaderInfo.fileName.Clear();
    HeaderInfo.characterSet.Clear();
    while ((PassedOver() || CurrentLine.level > 0) && CurrentLine.tag != "TRLR") {
        if (CurrentLine.level == 1 && !PassedOver()) {
            const TagText& tag = CurrentLine.tag;
            if (tag == "SOUR")
                HeaderInfo.source = CurrentLine.value;
            else if (tag == "DEST")
                HeaderInfo.destination = CurrentLine.value;
            else if (tag == "DATE")
                HeaderInfo.date = CurrentLine.value;
            else if (tag == "CHAR")
                HeaderInfo.characterSet = CurrentLine.value;
            else if (tag == "FILE")
                HeaderInfo.fileName = CurrentLine.value;
        }
        if (!ReadGedLine())
            break;
    }
    SetBack(203);
}

void ReadSubmitter()
{
    ReadRecordRows("SUBM", HeaderInfo.submitterCount, HeaderInfo.submitterLines, 201);
}

void ReadSubmission()
{
    ReadRecordRows("SUBN", HeaderInfo.submissionCount, HeaderInfo.submissionLines, 202);
}

void ReadLaterSubmitter()
{
    // A submitter found by the scan may have had no rows: it is then the first
    // one the index holds too, and reading it again gives the same nothing.
    if (HeaderInfo.submitterCount == 0)
        ReadRowsFromIndex("SUBM", HeaderInfo.submitterCount, HeaderInfo.submitterLines, 201);
    if (HeaderInfo.submissionCount == 0)
        ReadRowsFromIndex("SUBN", HeaderInfo.submissionCount, HeaderInfo.submissionLines, 202);
}

bool RenewHeaderLines()
{
    if (!IndexingDone.load(std::memory_order_acquire) || !HeaderLines.rows)
        return false;
    BuildHeaderLines();
    return true;
}

void ResetIndex()
{
    // The storage of the file before is kept aside until this file is accepted.
    if (!Previous.held)
        SetFileAside();
    EmptyHeader();
    FirstPersonId.Clear();
    LastPersonId.Clear();
    if (!RenewRecordLines(FamilyLines, FamilyRows))
        ShowErrorNumber(601);
    if (!RenewRecordLines(HeaderLines, HeaderRows))
        ShowErrorNumber(601);
    if (!RenewRecordLines(PersonLines, RecordRows))
        ShowErrorNumber(602);
    if (!RenewRecordLines(OtherLines, RecordRows))
        ShowErrorNumber(602);
    ULONG fileSize = 0;
    DosQueryFileSize(GedFile, &fileSize);
    RenewIndexTables(fileSize);
}

bool GedFileUnchanged(bool thorough)
{
    if (GedFile == 0 || DosCheckFile(GedFile, thorough) != ERROR_FILE_CHANGED)
        return true;
    if (!ChangeReported.exchange(true))
        WinPostMsg(MainClient.load(), UM_FILECHANGED, 0, 0);
    return false;
}

void CloseGedFile()
{
    EndIndexThread();
    CloseFile(GedFile);
    GedFile = 0;
    ReleaseSavedFile();
    ReleaseIndexTables();
    HeaderLines = RecordLines {};
    FamilyLines = RecordLines {};
    PersonLines = RecordLines {};
    OtherLines = RecordLines {};
}
