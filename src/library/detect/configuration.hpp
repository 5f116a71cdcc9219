#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/slots.hpp"
#include "library/detect/includes.hpp"
#include "library/env.hpp"

// A terminal configuration as one model: the files of its chain, walked once in the order a push
// writes them, and the colours its terminal ends with when it reads those files in its own order.
// kitty reads an included file where its include line stands, again at each line naming it,
// Alacritty reads a file's imports before the file itself, again for each time one is named;
// Ghostty reads each config-file once, after the file that names it, and lays the theme that the
// last theme line of the whole chain names under all of it. A later definition wins. Whatever
// shows a configuration's colours and whatever writes them takes the chain from here, so that
// what is shown is what is written.
namespace tintra::library::detect {

// One file of a configuration's chain with its bytes as read.
struct ChainText {
  std::string path;
  std::string bytes;
};

// Walks the chain of a configuration: the file that holds the colours, then the configuration it
// was found from (the file alone when absent), each followed by its includes, and for Ghostty
// then the theme file of the chain's theme line. Every file is read once with `read` and handed
// to `visit` as `walk_chain` does; a file that cannot be read is passed over.
void walk_configuration(std::string_view format, const std::string& file,
                        const std::optional<std::string>& config, const TakeBytes& read,
                        const VisitFile& visit, const EnvLookup& env);

// The files of the chain with their bytes, in the order of `walk_configuration`.
std::vector<ChainText> read_configuration(std::string_view format, const std::string& file,
                                          const std::optional<std::string>& config,
                                          const TakeBytes& read, const EnvLookup& env);

// The slot colours the terminal ends with after reading `files` (as `read_configuration` gives
// them) in its own order. A file of `files` that the configuration does not reach (Ghostty's
// theme file) is read before it. A file named twice is read at each place (only one that names
// itself, directly or further down, is not read inside itself), except in Ghostty, which loads a
// file once. A slot set nowhere is absent; keys that are no slot names are dropped. However often
// the files name each other, working this out costs a small multiple of the chain's size.
core::SlotMap effective_colours(std::string_view format, const std::string& file,
                                const std::optional<std::string>& config,
                                const std::vector<ChainText>& files, const EnvLookup& env);

// Slot names and, for each, a file of the chain.
using SlotFiles = std::map<std::string, std::string, std::less<>>;

// For each slot the chain sets, the file of `files` (its path as given there) whose line for it
// the terminal reads last, in the reading of `effective_colours`: the one file where a new colour
// for the slot takes effect, every other line for it being overridden. A file read at several
// places counts where it is read last.
SlotFiles winning_files(std::string_view format, const std::string& file,
                        const std::optional<std::string>& config,
                        const std::vector<ChainText>& files, const EnvLookup& env);

// `effective_colours` of the chain as it is on disk; empty when nothing can be read.
core::SlotMap configuration_colours(std::string_view format, const std::string& file,
                                    const std::optional<std::string>& config, const EnvLookup& env);

}  // namespace tintra::library::detect
