#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tintra::term {

// Modes switched by escape sequences written to the terminal's output.
inline constexpr std::string_view ENTER_ALTERNATE_SCREEN = "\x1b[?1049h";
inline constexpr std::string_view LEAVE_ALTERNATE_SCREEN = "\x1b[?1049l";
// Press and release, button motion, all motion, then the urxvt and the SGR coordinate forms;
// off undoes them in the reverse order.
inline constexpr std::string_view MOUSE_ON =
    "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h";
inline constexpr std::string_view MOUSE_OFF =
    "\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
inline constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
inline constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
inline constexpr std::string_view CLEAR_SCREEN = "\x1b[2J";
inline constexpr std::string_view RESET_ATTRIBUTES = "\x1b[0m";

// Writes every byte, going on after partial writes and interruptions; 0, or the error number of
// the first failure. Safe to call from a signal handler.
int write_fully(int fd, std::string_view bytes) noexcept;

// `write_fully` with the system's error text on a failure.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

}  // namespace tintra::term
