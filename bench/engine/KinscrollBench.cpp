// kinscroll_bench: how fast the engine indexes a GEDCOM file and answers the
// lookups the main window makes, and how much memory that takes.
//
//   kinscroll_bench FILE.ged [--samples N] [--runs N] [--seed S]
//   kinscroll_bench --generate PERSONS [--line-ends crlf|lf|cr] [--keep PATH] [--samples N]
//                   [--runs N] [--seed S]
//
// It runs `wc -l` on the file twice as a child process (the first run warms the
// page cache, so both programs read from memory), then opens the file with
// OpenGedFile and waits for IndexingDone. It then times LoadPersonView for the
// next person and by id, FindFamily and ListPersonRecord on N random persons
// (1000 by default) and prints the medians, the time of the check that the file
// has not changed, which each of them makes, and the peak resident memory. With
// --runs N it indexes N times in all, each after its own `wc -l`, and also prints
// the best times. Last it opens the file once more while it is open, as the New
// GEDCOM file command does, and prints the peak after that. Figures go to standard
// output one per line, as "name: value unit". --generate writes a synthetic file
// with gedgen under /tmp first (CR LF unless --line-ends says otherwise), in a
// child process so that its memory is not counted, and removes it afterwards
// unless --keep names where to leave it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/ChunkedIndex.h"
#include "engine/FileOpening.h"
#include "engine/IndexThread.h"
#include "engine/RecordIndex.h"
#include "platform/win/WinCore.h"
#include "queries/FamilyLookup.h"
#include "queries/PersonLookup.h"
#include "queries/RecordListings.h"
#include "tools/gedgen/GedGen.h"

// Before the figures above come those of CoreScaling.h: the index time against
// `wc -l` on 1, 2, 4 and all processors, each the median of --runs runs (5 at
// least), and the Select Name time.
#include "bench/engine/CoreScaling.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Figure(const char* name, double value, const char* unit)
{
    std::printf("%s: %.4g %s\n", name, value, unit);
    std::fflush(stdout);
}

void Count(const char* name, unsigned long long value, const char* unit)
{
    std::printf("%s: %llu %s\n", name, value, unit);
    std::fflush(stdout);
}

struct Arguments {
    std::string path;
    std::uint32_t generate = 0;
    std::string keep;
    unsigned samples = 1000;
    unsigned runs = 1;
    unsigned long long seed = 1;
    LineEnd lineEnd = LineEnd::CrLf;
};

int Usage()
{
    std::fprintf(stderr,
        "usage: kinscroll_bench FILE.ged [--samples N] [--runs N] [--seed S]\n"
        "       kinscroll_bench --generate PERSONS [--line-ends crlf|lf|cr] [--keep PATH] [--samples N]\n"
        "                       [--runs N] [--seed S]\n");
    return 2;
}

bool ParseArguments(int argc, char** argv, Arguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        if (option == "--generate" && hasValue)
            arguments.generate = std::uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (option == "--keep" && hasValue)
            arguments.keep = argv[++i];
        else if (option == "--samples" && hasValue)
            arguments.samples = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (option == "--line-ends" && hasValue && ParseLineEnd(argv[i + 1], arguments.lineEnd))
            ++i;
        else if (option == "--runs" && hasValue)
            arguments.runs = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (option == "--seed" && hasValue)
            arguments.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (option.rfind("--", 0) != 0 && arguments.path.empty())
            arguments.path = option;
        else
            return false;
    }
    if (arguments.samples == 0 || arguments.runs == 0)
        return false;
    return arguments.generate > 0 ? arguments.path.empty() : !arguments.path.empty();
}

// Writes the synthetic file in a child process, so that the generator's own
// memory never shows in this process's peak.
bool GenerateFile(std::uint32_t persons, LineEnd lineEnd, const std::string& path)
{
    Clock::time_point start = Clock::now();
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        GedGenOptions options;
        options.persons = persons;
        options.lineEnd = lineEnd;
        GedGenSummary summary;
        std::string error;
        bool written = WriteGedGenFile(options, path, summary, error);
        if (!written)
            std::fprintf(stderr, "gedgen: %s\n", error.c_str());
        _exit(written ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    Figure("generate_time", MillisecondsSince(start), "ms");
    return true;
}

// Runs `wc -l path` with no shell in between and returns its time in
// milliseconds, or a negative value when it could not be run. lines gets the
// count wc printed.
double TimeWordCount(const std::string& path, unsigned long long& lines)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    Clock::time_point start = Clock::now();
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        const char* command[] = { "wc", "-l", path.c_str(), nullptr };
        execvp("wc", const_cast<char* const*>(command));
        _exit(127);
    }
    close(pipeEnds[1]);
    char output[256] = {};
    std::size_t used = 0;
    ssize_t got = 0;
    while (used + 1 < sizeof output && (got = read(pipeEnds[0], output + used, sizeof output - 1 - used)) > 0)
        used += std::size_t(got);
    close(pipeEnds[0]);
    int status = 0;
    bool ran = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    double elapsed = MillisecondsSince(start);
    lines = std::strtoull(output, nullptr, 10);
    return ran ? elapsed : -1;
}

// The peak resident set of this process in megabytes (10^6 bytes): VmHWM when the
// system reports it, else ru_maxrss.
double PeakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) * 1024 / 1e6;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024 / 1e6;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Times one lookup per id and prints the median; failures are counted apart.
template <typename Lookup>
void TimeLookups(const char* name, const std::vector<std::string>& ids, Lookup lookup)
{
    std::vector<double> times;
    times.reserve(ids.size());
    unsigned failures = 0;
    for (const std::string& id : ids) {
        Clock::time_point start = Clock::now();
        bool found = lookup(id);
        times.push_back(MillisecondsSince(start));
        if (!found)
            ++failures;
    }
    Figure(name, Median(times), "ms");
    if (failures)
        std::printf("%s_failures: %u lookups\n", name, failures);
}

// The time of one check that the open file has not changed, in nanoseconds:
// the one every lookup and listing makes first, and the thorough one, which
// also looks at the file's path, as the end of the indexing does.
void TimeFileCheck(const char* name, bool thorough)
{
    constexpr int Checks = 200000;
    bool unchanged = true;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < Checks; ++i)
        unchanged &= GedFileUnchanged(thorough);
    Figure(name, MillisecondsSince(start) * 1e6 / Checks, "ns");
    if (!unchanged)
        std::printf("%s_changed: the file changed during the benchmark\n", name);
}

// The ids of random entries of a list; limit keeps the last positions out.
std::vector<std::string> RandomIds(std::mt19937_64& random, unsigned samples, const ULONG* list, ULONG limit)
{
    std::vector<std::string> ids;
    for (unsigned n = 0; n < samples && limit > 0; ++n)
        ids.emplace_back(RecordTable[list[random() % limit]].id.view());
    return ids;
}

// Opens the file and waits for IndexingDone; the time in milliseconds, or a
// negative value when the file was refused.
double IndexFile(const std::string& path)
{
    Clock::time_point start = Clock::now();
    if (OpenGedFile(path.c_str()) != 1) {
        std::fprintf(
            stderr, "kinscroll_bench: the file was rejected (FileErrorCode %ld)\n", long(FileErrorCode));
        return -1;
    }
    while (!IndexingDone.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    double elapsed = MillisecondsSince(start);
    WaitIndexThread();
    return elapsed;
}

void PrintRatio(const std::string& suffix, double indexTime, double wordCountTime)
{
    if (wordCountTime <= 0) {
        std::printf("wc_time%s: unavailable\n", suffix.c_str());
        return;
    }
    Figure(("wc_time" + suffix).c_str(), wordCountTime, "ms");
    Figure(("index_to_wc_ratio" + suffix).c_str(), indexTime / wordCountTime, "x");
}

int RunBenchmark(const Arguments& arguments)
{
    struct stat info { };
    if (stat(arguments.path.c_str(), &info) != 0) {
        std::fprintf(stderr, "kinscroll_bench: cannot read %s\n", arguments.path.c_str());
        return 1;
    }
    std::printf("file: %s\n", arguments.path.c_str());
    Figure("file_size", double(info.st_size) / 1e6, "MB");

    unsigned long long lines = 0;
    TimeWordCount(arguments.path, lines);
    double wordCountTime = TimeWordCount(arguments.path, lines);
    if (wordCountTime >= 0)
        Count("wc_lines", lines, "lines");
    MeasureCoreScaling(
        arguments.path, std::max(arguments.runs, 5u), [](const std::string& path) { return IndexFile(path); },
        [](const std::string& path) {
            unsigned long long counted = 0;
            return TimeWordCount(path, counted);
        });
    MeasureSelectName(arguments.path, std::max(arguments.runs, 3u));

    WinClearRecordedMessageBoxes();
    double indexTime = IndexFile(arguments.path);
    if (indexTime < 0)
        return 1;
    Count("persons", PersonIndexCount, "records");
    Count("families", FamilyIndexCount, "records");
    Count("records", RecordTableCount, "entries");
    Figure("index_to_first_person", indexTime, "ms");
    Count("index_chunks", ChunkedIndexChunksUsed, "chunks");
    PrintRatio("", indexTime, wordCountTime);
    if (!PersonViewValid.load(std::memory_order_acquire) || PersonIndexCount == 0) {
        std::fprintf(stderr, "kinscroll_bench: no first person was loaded\n");
        return 1;
    }

    // Random persons; the next-person lookup never starts at the last one.
    std::mt19937_64 random(arguments.seed);
    ULONG nextLimit = PersonIndexCount > 1 ? PersonIndexCount - 1 : 1;
    std::vector<std::string> persons = RandomIds(random, arguments.samples, PersonIndex, nextLimit);
    std::vector<std::string> families = RandomIds(random, arguments.samples, FamilyIndex, FamilyIndexCount);

    TimeLookups("next_person_median", persons,
        [](const std::string& id) { return LoadPersonView(SearchAfter, id) == 1; });
    TimeLookups("find_by_id_median", persons,
        [](const std::string& id) { return LoadPersonView(SearchThis, id) == 1; });
    TimeLookups("list_person_record_median", persons, [](const std::string& id) {
        ListPersonRecord(id);
        return PersonLines.rowCount > 0;
    });
    TimeLookups("find_family_median", families, [](const std::string& id) { return FindFamily(id) == 1; });
    TimeFileCheck("file_check", false);
    TimeFileCheck("file_check_thorough", true);
    Count("error_boxes", WinRecordedMessageBoxes().size(), "boxes");
    Figure("peak_resident_memory", PeakResidentMegabytes(), "MB");

    // On a busy machine single runs scatter: the best of several is steadier.
    if (arguments.runs > 1) {
        double bestIndex = indexTime;
        double bestCount = wordCountTime;
        for (unsigned run = 1; run < arguments.runs; ++run) {
            CloseGedFile();
            double counted = TimeWordCount(arguments.path, lines);
            double indexed = IndexFile(arguments.path);
            if (indexed < 0)
                return 1;
            bestIndex = std::min(bestIndex, indexed);
            if (counted > 0)
                bestCount = bestCount > 0 ? std::min(bestCount, counted) : counted;
        }
        Figure("index_to_first_person_best", bestIndex, "ms");
        PrintRatio("_best", bestIndex, bestCount);
    }

    // A second file opened while one is open, as the New GEDCOM file command does.
    if (IndexFile(arguments.path) < 0)
        return 1;
    Figure("peak_resident_memory_second_open", PeakResidentMegabytes(), "MB");
    CloseGedFile();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (!ParseArguments(argc, argv, arguments))
        return Usage();
    bool generated = arguments.generate > 0;
    if (generated) {
        arguments.path = !arguments.keep.empty()
            ? arguments.keep
            : "/tmp/kinscroll-bench-" + std::to_string(getpid()) + ".ged";
        if (!GenerateFile(arguments.generate, arguments.lineEnd, arguments.path)) {
            std::fprintf(stderr, "kinscroll_bench: could not write %s\n", arguments.path.c_str());
            return 1;
        }
    }
    int result = RunBenchmark(arguments);
    if (generated && arguments.keep.empty())
        unlink(arguments.path.c_str());
    return result;
}
