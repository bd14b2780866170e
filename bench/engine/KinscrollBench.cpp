// kinscroll_bench: how fast the engine indexes a GEDCOM file and answers the
// lookups the main window makes, and how much memory that takes.
//
//   kinscroll_bench FILE.ged [--samples N] [--runs N] [--seed S] [--cancel N]
//   kinscroll_bench --generate PERSONS [--line-ends crlf|lf|cr] [--keep PATH] [--samples N]
//                   [--runs N] [--seed S] [--cancel N]
//   kinscroll_bench --hostile [--cancel N]
//
// --threads N indexes on N threads (1: the one sequential pass). --index-only
// leaves out the figures on 1, 2, 4 and all processors and Select Name, for a
// quick look at one change.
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
//
// The indexing's steps are timed as CurrentIndexStep shows them (scan, sort,
// lookups, first person). With --cancel N the file is then opened N times for
// each step that lasted a millisecond or more, and the indexing stopped at N
// moments spread over that step, as the Cancel button does; the longest and
// the median time StopIndexThread took are printed, and how many stops came
// too late for the step.
//
// --hostile writes files under /tmp whose many level-0 lines share one id (a
// header followed by a run of CR bytes; persons and notes without ids of their
// own), indexes each, prints its index time and times finding and listing the
// shared id; with --cancel N the stops are measured on each as well.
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
    unsigned cancels = 0;
    bool hostile = false;
    unsigned threads = 0;
    bool indexOnly = false;
};

int Usage()
{
    std::fprintf(stderr,
        "usage: kinscroll_bench FILE.ged [--samples N] [--runs N] [--seed S] [--cancel N]\n"
        "       kinscroll_bench --generate PERSONS [--line-ends crlf|lf|cr] [--keep PATH] [--samples N]\n"
        "                       [--runs N] [--seed S] [--cancel N]\n"
        "       kinscroll_bench --hostile [--cancel N]\n"
        "       any of them with --threads N, --index-only\n");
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
        else if (option == "--cancel" && hasValue)
            arguments.cancels = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (option == "--index-only")
            arguments.indexOnly = true;
        else if (option == "--hostile")
            arguments.hostile = true;
        else if (option == "--threads" && hasValue)
            arguments.threads = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (option.rfind("--", 0) != 0 && arguments.path.empty())
            arguments.path = option;
        else
            return false;
    }
    if (arguments.samples == 0 || arguments.runs == 0)
        return false;
    if (arguments.hostile)
        return arguments.path.empty() && arguments.generate == 0;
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

// When each step of the indexing began, in milliseconds from the open, as
// CurrentIndexStep showed it; negative for a step not seen.
constexpr int StepCount = 4;
const char* const StepNames[StepCount] = { "scan", "sort", "lookups", "first_person" };
struct StepTimes {
    double began[StepCount] = { 0, -1, -1, -1 };
    double ended = 0;
    // How long the step took; 0 when it was not seen.
    double Length(int step) const
    {
        if (began[step] < 0)
            return 0;
        double next = ended;
        for (int later = step + 1; later < StepCount; ++later) {
            if (began[later] >= 0) {
                next = began[later];
                break;
            }
        }
        return next - began[step];
    }
};

// Opens the file and waits for IndexingDone; the time in milliseconds, or a
// negative value when the file was refused. steps gets when each step began.
double IndexFile(const std::string& path, StepTimes* steps = nullptr)
{
    Clock::time_point start = Clock::now();
    if (OpenGedFile(path.c_str()) != 1) {
        std::fprintf(
            stderr, "kinscroll_bench: the file was rejected (FileErrorCode %ld)\n", long(FileErrorCode));
        return -1;
    }
    StepTimes seen;
    // The program itself waits for a message, not by looking: every look wakes
    // this thread, which on one core takes its time from the indexing. Looks
    // come a 256th of the time so far apart, which keeps what they miss under
    // half a percent and their number to about 1,400 in a second of indexing.
    while (!IndexingDone.load(std::memory_order_acquire)) {
        double now = MillisecondsSince(start);
        int step = int(CurrentIndexStep.load(std::memory_order_relaxed));
        if (seen.began[step] < 0)
            seen.began[step] = now;
        double pause = std::clamp(now / 256, 0.05, 4.0);
        std::this_thread::sleep_for(std::chrono::microseconds(long(pause * 1000)));
    }
    double elapsed = MillisecondsSince(start);
    seen.ended = elapsed;
    if (steps)
        *steps = seen;
    WaitIndexThread();
    return elapsed;
}

void PrintSteps(const StepTimes& steps)
{
    for (int step = 0; step < StepCount; ++step)
        Figure(("step_" + std::string(StepNames[step]) + "_time").c_str(), steps.Length(step), "ms");
}

// Opens the file, waits until the indexing has been at step for delay
// milliseconds and stops it as the Cancel button does: how long the stop took,
// or a negative value when the indexing was no longer at that step.
double TimeOneCancel(const std::string& path, IndexStep step, double delay)
{
    if (OpenGedFile(path.c_str()) != 1)
        return -1;
    while (int(CurrentIndexStep.load(std::memory_order_relaxed)) < int(step)
        && !IndexingDone.load(std::memory_order_acquire))
        std::this_thread::yield();
    Clock::time_point reached = Clock::now();
    while (MillisecondsSince(reached) < delay)
        std::this_thread::yield();
    bool atStep = CurrentIndexStep.load(std::memory_order_relaxed) == step;
    Clock::time_point start = Clock::now();
    ULONG result = StopIndexThread();
    double elapsed = MillisecondsSince(start);
    CloseGedFile();
    return atStep && result == 0 ? elapsed : -1;
}

// Stops the indexing at tries moments spread over each step that lasted a
// millisecond or more, and prints the longest and the median stop.
void TimeCancels(const std::string& path, const StepTimes& steps, unsigned tries, const std::string& prefix)
{
    for (int step = 0; step < StepCount; ++step) {
        if (steps.Length(step) < 1)
            continue;
        std::vector<double> times;
        unsigned late = 0;
        for (unsigned n = 0; n < tries; ++n) {
            // Within the first nine tenths, since the step takes longer some times than others.
            double delay = steps.Length(step) * 0.9 * (n + 0.5) / tries;
            double elapsed = TimeOneCancel(path, IndexStep(step), delay);
            if (elapsed < 0)
                ++late;
            else
                times.push_back(elapsed);
        }
        std::string name = prefix + "cancel_at_" + StepNames[step];
        if (!times.empty()) {
            Figure((name + "_max").c_str(), *std::max_element(times.begin(), times.end()), "ms");
            Figure((name + "_median").c_str(), Median(times), "ms");
        }
        Count((name + "_missed").c_str(), late, "tries");
    }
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
    if (!arguments.indexOnly) {
        MeasureCoreScaling(
            arguments.path, std::max(arguments.runs, 5u),
            [](const std::string& path) { return IndexFile(path); },
            [](const std::string& path) {
                unsigned long long counted = 0;
                return TimeWordCount(path, counted);
            });
        MeasureSelectName(arguments.path, std::max(arguments.runs, 3u));
    }

    WinClearRecordedMessageBoxes();
    StepTimes steps;
    double indexTime = IndexFile(arguments.path, &steps);
    if (indexTime < 0)
        return 1;
    PrintSteps(steps);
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
    if (arguments.cancels > 0)
        TimeCancels(arguments.path, steps, arguments.cancels, "");
    return 0;
}

// Files whose many level-0 lines share one id: a header followed by a run of
// CR bytes (blank lines after the header's), persons or notes whose level-0
// lines carry no id, so that each takes the id before it, and header lines
// without end, each an entry with the id HEAD.
struct HostileFile {
    const char* name;
    const char* start;
    const char* repeated;
    std::size_t repeats;
};
const HostileFile HostileFiles[] = {
    { "cr_run_100k", "0 HEAD\r", "\r", 100000 },
    { "cr_run_1m", "0 HEAD\r", "\r", 1000000 },
    { "persons_without_id_200k", "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Anna /Berg/\r\n",
        "0 INDI\r\n1 NAME Anna /Berg/\r\n", 200000 },
    { "persons_without_id_2m", "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Anna /Berg/\r\n",
        "0 INDI\r\n1 NAME Anna /Berg/\r\n", 2000000 },
    { "notes_without_id_200k", "0 HEAD\r\n0 @N1@ NOTE first\r\n", "0 NOTE more\r\n", 200000 },
    { "heads_200k", "0 HEAD\r", "0 HEAD\r", 200000 },
};

bool WriteHostileFile(const HostileFile& file, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file.start;
    std::string repeated = file.repeated;
    for (std::size_t n = 0; n < file.repeats; ++n)
        out << repeated;
    // Every file needs a person to be accepted.
    out << "0 @I9@ INDI\r\n1 NAME Last /Person/\r\n0 TRLR\r\n";
    return bool(out);
}

int RunHostileFiles(const Arguments& arguments)
{
    int result = 0;
    for (const HostileFile& file : HostileFiles) {
        std::string path = "/tmp/kinscroll-bench-" + std::to_string(getpid()) + "-" + file.name + ".ged";
        std::string prefix = std::string(file.name) + "_";
        if (!WriteHostileFile(file, path)) {
            std::fprintf(stderr, "kinscroll_bench: could not write %s\n", path.c_str());
            unlink(path.c_str());
            return 1;
        }
        StepTimes steps;
        double indexTime = IndexFile(path, &steps);
        if (indexTime < 0) {
            unlink(path.c_str());
            result = 1;
            continue;
        }
        Count((prefix + "records").c_str(), RecordTableCount, "entries");
        Figure((prefix + "index_to_first_person").c_str(), indexTime, "ms");
        for (int step = 0; step < StepCount; ++step)
            Figure((prefix + "step_" + StepNames[step] + "_time").c_str(), steps.Length(step), "ms");
        // The shared id, found and listed: every entry that carries it is met.
        std::string shared = RecordTable[RecordTableCount > 1 ? 1 : 0].id.c_str();
        Clock::time_point start = Clock::now();
        ULONG matches = 0;
        ULONG position = 0;
        for (IndexMatches person = PersonMatches(shared); person.Next(position);)
            ++matches;
        for (IndexMatches other = OtherMatches(shared); other.Next(position);)
            ++matches;
        Figure((prefix + "walk_shared_id").c_str(), MillisecondsSince(start), "ms");
        Count((prefix + "shared_id_entries").c_str(), matches, "entries");
        start = Clock::now();
        ListPersonRecord(shared);
        ListOtherRecord(shared);
        Figure((prefix + "list_shared_id").c_str(), MillisecondsSince(start), "ms");
        CloseGedFile();
        if (arguments.cancels > 0)
            TimeCancels(path, steps, arguments.cancels, prefix);
        unlink(path.c_str());
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (!ParseArguments(argc, argv, arguments))
        return Usage();
    ChunkedIndexThreads = arguments.threads;
    if (arguments.hostile)
        return RunHostileFiles(arguments);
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
