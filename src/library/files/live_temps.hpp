#pragma once

#include <signal.h>

#include <expected>
#include <string_view>

#include "library/files/descriptors.hpp"

// Used only by the file effects behind library/backend.hpp: the temporary files being written,
// removed when a signal that ends the process by default (SIGINT, SIGTERM, SIGHUP) arrives.
namespace tintra::library::backend::files {

// The ending signals held back while a temporary file is made and recorded, so that none
// falls between the two, nor while the record changes.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// Records a temporary file just made, a name in the directory open at `dir`, open at `file`, until
// `forget_temp`; recording it catches the ending signals that the process does not ignore. An
// ending signal closes the file before it removes it.
void remember_temp(int dir, std::string_view name, int file);

// Closes the temporary file recorded, open at `file`: an ending signal then only removes it.
std::expected<void, format::FsError> close_temp(Fd& file);

// The temporary file recorded is gone or renamed; the actions that stood before come back.
void forget_temp();

// Whether `name` is the temporary file recorded now.
bool is_live_temp(std::string_view name);

// Forgets the temporary file that `create_temp` recorded, on every way out of a write.
struct LiveTemp {
  LiveTemp() = default;
  LiveTemp(const LiveTemp&) = delete;
  LiveTemp& operator=(const LiveTemp&) = delete;
  ~LiveTemp() { forget_temp(); }
};

}  // namespace tintra::library::backend::files
