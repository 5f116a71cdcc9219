#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tintra::cli {

// Writes the text as one line: terminal control characters (a path or a value read from a file
// may hold any) shown as U+FFFD, then a newline. A failed write is ignored.
void write_line(std::ostream& out, std::string_view text);

// Adds the text to `block` as `write_line` would write it. A command that prints many lines
// builds them into one block and writes it once, one system call rather than one per line.
void append_line(std::string& block, std::string_view text);

// Writes the bytes exactly as given (text the program built itself, escape sequences included).
// A failed write is ignored.
void write_raw(std::ostream& out, std::string_view text);

// "tintra: {message}" as one line: a failure, or a note that does not end the command.
void fail(std::ostream& err, std::string_view message);

// "tintra: error: {message}" as one line: a usage error; the caller returns status 2.
void fail2(std::ostream& err, std::string_view message);

}  // namespace tintra::cli
