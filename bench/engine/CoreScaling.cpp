// The index time on a given number of processors against `wc -l` on the same ones, and
// the Select Name time, for kinscroll_bench.
#include "bench/engine/CoreScaling.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/FileOpening.h"
#include "engine/RecordIndex.h"

namespace {

// Takes its own copy, so the sort leaves the caller's order alone. An empty list gives -1, which
// callers read as no figure; {3, 1, 2} gives 2 and {4, 1, 3, 2} gives 2.5.
double MiddleValue(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The processors this process may run on, in the order the system numbers them.
std::vector<int> AllowedProcessors()
{
    std::vector<int> processors;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // When the mask can't be read the list stays empty, and MeasureCoreScaling then reports the
    // figures as unavailable.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    return processors;
}

// The child sends this through the pipe as raw bytes, so it must stay plain data without pointers
// or strings. A negative value means not measured.
struct CoreFigures {
    double index = -1;
    double count = -1;
};

// A read may return fewer bytes than asked for, so this goes on until size bytes have come. The
// end of the pipe before that counts as failure, and into may then be partly filled.
bool ReadWhole(int from, void* into, std::size_t size)
{
    char* at = static_cast<char*>(into);
    while (size > 0) {
        ssize_t got = read(from, at, size);
        if (got <= 0)
            return false;
        at += got;
        size -= std::size_t(got);
    }
    return true;
}

// In a child kept to the first cores of processors, times `wc -l` and the
// indexing runs times each, alternating, and hands back the medians. The child
// never returns to the caller: it ends with _exit, so nothing of this process
// is closed or flushed twice.
bool MeasureOnCores(const std::vector<int>& processors, unsigned cores, const std::string& path,
    unsigned runs, const FileTimer& index, const FileTimer& count, CoreFigures& figures)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    // Empties the buffer before the fork; otherwise the child would inherit the pending text, and
    // a flush there would print it a second time.
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        cpu_set_t kept;
        CPU_ZERO(&kept);
        // The caller must keep cores at or below processors.size().
        for (unsigned n = 0; n < cores; ++n)
            CPU_SET(processors[n], &kept);
        CoreFigures measured;
        // The mask is set before either timer runs, because threads and child processes started
        // later inherit it. That keeps `wc -l` and the indexing on the same processors.
        if (sched_setaffinity(0, sizeof kept, &kept) == 0) {
            std::vector<double> indexTimes;
            std::vector<double> countTimes;
            bool failed = false;
            for (unsigned run = 0; run < runs && !failed; ++run) {
                double counted = count(path);
                // A failed count only drops its sample, while a failed indexing ends the loop.
                if (counted >= 0)
                    countTimes.push_back(counted);
                CloseGedFile();
                double indexed = index(path);
                failed = indexed < 0;
                indexTimes.push_back(indexed);
            }
            CloseGedFile();
            // After a failed indexing the list holds a negative time, so no median is taken and
            // index stays -1, which the parent treats as failure.
            if (!failed)
                measured.index = MiddleValue(indexTimes);
            measured.count = MiddleValue(countTimes);
        }
        // The few bytes of the figures fit the pipe at once, so this doesn't wait for the parent
        // to read.
        bool sent = write(pipeEnds[1], &measured, sizeof measured) == ssize_t(sizeof measured);
        _exit(sent ? 0 : 1);
    }
    // The parent gives up its own write end first; with it open, a child that died before writing
    // would leave the read below waiting forever.
    close(pipeEnds[1]);
    bool received = ReadWhole(pipeEnds[0], &figures, sizeof figures);
    close(pipeEnds[0]);
    int status = 0;
    // The wait happens even when the read failed, so that no ended child is left uncollected.
    bool ended = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return received && ended && figures.index >= 0;
}

void PrintCoreFigure(unsigned cores, const char* what, double value, const char* unit)
{
    std::printf("cores_%u_%s: %.4g %s\n", cores, what, value, unit);
    std::fflush(stdout);
}

// The folder kinscroll_bench was started from, where the other bench programs
// of the same build are found.
std::filesystem::path ProgramFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    // readlink adds no terminating zero, so the string is built from the length.
    return std::filesystem::path(std::string(buffer, std::size_t(length))).parent_path();
}

// The number after the last ':' of a line, or a negative value.
double NumberAfterColon(const std::string& line)
{
    std::size_t colon = line.rfind(':');
    if (colon == std::string::npos)
        return -1;
    char* end = nullptr;
    double value = std::strtod(line.c_str() + colon + 1, &end);
    // strtod leaves end where it started when it finds no number. "rows: 12.5 ms" gives 12.5.
    return end == line.c_str() + colon + 1 ? -1 : value;
}

struct DesktopFigures {
    double selectName = -1;
    long rows = -1;
    double peakMemory = -1;
};

// Runs the desktop bench once on path with its own temporary folder and reads
// its figures from what it prints.
bool RunDesktopBench(const std::filesystem::path& program, const std::string& path, DesktopFigures& figures)
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/kinscroll-bench-desktop-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        rmdir(folder);
        return false;
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // Set in the child only, so this process keeps its own TMPDIR.
        setenv("TMPDIR", folder, 1);
        execl(program.c_str(), program.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; the nonzero status makes the run count as failed.
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    // Reads to the end before waiting: a child that filled the pipe would block, and waitpid would
    // never return. After a failed fork the loop is skipped and the cleanup below still runs.
    while (child > 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, std::size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    bool ran
        = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::error_code ignored;
    // Comes before the check of ran, so a failed run leaves no folder behind either.
    std::filesystem::remove_all(folder, ignored);
    if (!ran)
        return false;

    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // A last line without a line end is still read; start then passes the size and the loop
        // ends.
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        long rows = 0;
        if (std::sscanf(line.c_str(), "Select Name open with %ld rows:", &rows) == 1) {
            figures.rows = rows;
            figures.selectName = NumberAfterColon(line);
        } else if (line.rfind("peak memory:", 0) == 0) {
            // The desktop bench counts in 2^20 bytes; these figures in 10^6.
            figures.peakMemory = NumberAfterColon(line) * 1.048576;
        }
    }
    // Only the Select Name time is required; peakMemory stays negative when its line is absent.
    return figures.selectName >= 0;
}

} // namespace

void MeasureCoreScaling(
    const std::string& path, unsigned runs, const FileTimer& index, const FileTimer& count)
{
    std::vector<int> processors = AllowedProcessors();
    unsigned all = unsigned(processors.size());
    if (all == 0) {
        std::printf("cores: unavailable\n");
        return;
    }
    // The engine sizes its helper threads on the cores it is kept to, at most 12.
    std::printf("engine_threads: %u threads\n", IndexThreadCount());
    std::printf("cores_runs: %u runs\n", runs);
    std::vector<unsigned> coreCounts;
    // Drops counts above what is allowed and repeats of all: 6 processors give 1, 2, 4, 6, while 4
    // give 1, 2, 4 and 1 gives just 1.
    for (unsigned cores : { 1u, 2u, 4u, all })
        if (cores <= all && std::find(coreCounts.begin(), coreCounts.end(), cores) == coreCounts.end())
            coreCounts.push_back(cores);
    for (unsigned cores : coreCounts) {
        CoreFigures figures;
        if (!MeasureOnCores(processors, cores, path, runs, index, count, figures)) {
            std::printf("cores_%u_index_median: unavailable\n", cores);
            continue;
        }
        PrintCoreFigure(cores, "index_median", figures.index, "ms");
        // Also keeps a zero time out of the division below.
        if (figures.count <= 0) {
            std::printf("cores_%u_wc_median: unavailable\n", cores);
            continue;
        }
        PrintCoreFigure(cores, "wc_median", figures.count, "ms");
        PrintCoreFigure(cores, "index_to_wc_ratio", figures.index / figures.count, "x");
    }
}

void MeasureSelectName(const std::string& path, unsigned runs)
{
    // Goes up from this program's folder and into its sibling: from /build/engine it looks in
    // /build/shell.
    std::filesystem::path program = ProgramFolder().parent_path() / "shell" / "kinscroll_shell_bench";
    if (access(program.c_str(), X_OK) != 0) {
        std::printf("select_name_median: unavailable (no %s)\n", program.c_str());
        return;
    }
    std::vector<double> times;
    long rows = -1;
    double peak = -1;
    // Failed runs are left out of the median. The rows come from the last run that succeeded, the
    // peak from the largest.
    for (unsigned run = 0; run < runs; ++run) {
        DesktopFigures figures;
        if (!RunDesktopBench(program, path, figures))
            continue;
        times.push_back(figures.selectName);
        rows = figures.rows;
        peak = std::max(peak, figures.peakMemory);
    }
    if (times.empty()) {
        std::printf("select_name_median: unavailable (%s failed)\n", program.c_str());
        return;
    }
    std::printf("select_name_median: %.4g ms\n", MiddleValue(times));
    std::printf("select_name_rows: %ld rows\n", rows);
    if (peak >= 0)
        std::printf("select_name_peak_memory: %.4g MB\n", peak);
    std::fflush(stdout);
}
