// kinscroll_bench's figures for a given number of processors, and the Select
// Name list as the desktop program shows it.
#pragma once

#include <functional>
#include <string>

// Times one indexing or one `wc -l` of a file: milliseconds, or a negative
// value when it failed.
using FileTimer = std::function<double(const std::string& path)>;

// For one, two, four and all the processors this process may use, a child
// process kept to that many (as taskset does) runs `wc -l` and the indexing one
// after the other, runs times, and prints the median of each and their ratio.
// Call it while no file is open and no indexing thread runs: the child is a
// fork of this process.
void MeasureCoreScaling(
    const std::string& path, unsigned runs, const FileTimer& index, const FileTimer& count);

// Runs kinscroll_shell_bench, when it was built beside this program, runs times
// on the file and prints the median time Select Name took to open with every
// person listed, and the desktop program's largest peak memory.
void MeasureSelectName(const std::string& path, unsigned runs);
