#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/session_runner.hpp"
#include "library/env.hpp"

namespace tintra::cli {

// The action words, in the order the "choose from" list names them; case matters.
inline constexpr std::array<std::string_view, 6> ACTION_WORDS = {"show", "edit", "new",
                                                                 "list", "use",  "import"};

// What a command that ran out of memory says ("tintra: out of memory", status 1).
inline constexpr std::string_view OUT_OF_MEMORY = "out of memory";

// Runs one command line (the program's path first) and gives its exit status: 0 success, 1 a
// failed command (also one that ran out of memory: `OUT_OF_MEMORY`), 2 a usage error. Writes
// only to the two streams; `interactive` tells whether standard input and output are both
// terminals; `runner` replaces the full-screen session. Every variable the command reads comes
// from `env`.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        bool interactive, std::optional<app::shell::SessionRunner> runner,
        const library::EnvLookup& env);

// The width of the show preview: 96 off a terminal; on one `COLUMNS` as an unsigned decimal
// number (an optional "+" and digits only), else 80.
std::size_t preview_width(bool interactive, const char* columns);

}  // namespace tintra::cli
