#pragma once

// The program's entry: the process's own streams, arguments and environment handed to `run`.
namespace tintra::cli {

// Runs the command line of the process on its standard streams and gives the exit status (101
// when an internal invariant broke).
int main_entry(int argc, char** argv);

}  // namespace tintra::cli
