#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.hpp"
#include "support/sandbox.hpp"

namespace tintra::testing {

// One cell as the terminal shows it: its text ("" for the right half of a wide character),
// colours as "#rrggbb" or "" for the terminal's default, bold and reverse video.
struct ScreenCell {
  std::string text;
  std::string fg;
  std::string bg;
  bool bold = false;
  bool reverse = false;
};

// A program running in a pseudo-terminal of a given size, with the screen it draws kept by
// libvterm. The program's environment is a `Sandbox` with TERM added; nothing of the real
// user's terminal or files is touched. Waiting is by polling with a generous upper bound, never
// by fixed delays.
class PtyScreen : public Sandbox {
 public:
  static constexpr std::chrono::milliseconds PATIENCE{30'000};

  explicit PtyScreen(std::uint16_t columns = 80, std::uint16_t rows = 24)
      : columns_(columns), rows_(rows) {
    set_env("TERM", "xterm-256color");
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtyScreen::answer, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_ = VTermScreenCallbacks{};
    callbacks_.settermprop = &PtyScreen::property;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }

  ~PtyScreen() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      int ignored = 0;
      while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
      }
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
  }
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // The built program with the arguments (its own path is put first).
  void start(const std::vector<std::string>& args) { start_program(TINTRA_BINARY, args); }

  // Any program by its path, with the arguments after it.
  void start_program(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> argv_text{path};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text = environment();
    std::vector<char*> argv = pointers(argv_text);
    std::vector<char*> envp = pointers(env_text);
    const std::string cwd = dir().str();
    spawn([&] {
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    });
  }

  // Runs `body` in a forked child whose terminal is the pseudo-terminal, and ends the child
  // with `_exit` and what the body returned: keep the body small, nothing of the test process
  // is cleaned up there. The environment is the test process's with the sandbox's on top.
  void start_function(const std::function<int()>& body) {
    spawn([&] {
      for (const auto& [k, v] : variables())
        ::setenv(k.c_str(), v.c_str(), 1);
      ::_exit(body());
    });
  }

  // Sends bytes as if typed.
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Changes the terminal's size; the kernel signals the program's foreground process group.
  void resize(std::uint16_t columns, std::uint16_t rows) {
    columns_ = columns;
    rows_ = rows;
    winsize ws{rows, columns, 0, 0};
    if (::ioctl(master_, TIOCSWINSZ, &ws) != 0) throw std::runtime_error("TIOCSWINSZ failed");
    vterm_set_size(vt_, rows, columns);
  }

  // Reads the program's output until the condition holds; false when it does not within the
  // time limit or the program ended without it holding.
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = PATIENCE) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      if (condition()) return true;
      if (closed_ || std::chrono::steady_clock::now() > deadline) return false;
      pump(50);
    }
  }

  bool wait_for_text(std::string_view text, std::chrono::milliseconds limit = PATIENCE) {
    return wait_until([&] { return screen_text().find(text) != std::string::npos; }, limit);
  }

  // Waits for the program to end, reading all it wrote; false when it is still running.
  bool wait_exit(std::chrono::milliseconds limit = PATIENCE) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_) {
      int wstatus = 0;
      const pid_t done = ::waitpid(pid_, &wstatus, WNOHANG);
      if (done == pid_) {
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (closed_) {
        ::poll(nullptr, 0, 20);  // the output is closed; only the child's end is awaited
      } else {
        pump(50);
      }
    }
    while (!closed_ && pump(0)) {
    }
    return true;
  }

  // The exit status (or 128 + the signal) once `wait_exit` has seen the end.
  std::optional<int> exit_status() const { return status_; }
  pid_t pid() const { return pid_; }
  int master_fd() const { return master_; }
  // Every byte the program wrote so far.
  const std::string& output() const { return output_; }

  ScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    ScreenCell out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
      if (c.chars[i] == static_cast<uint32_t>(-1)) break;  // right half of a wide character
      core::text::append_utf8(out.text, static_cast<char32_t>(c.chars[i]));
    }
    if (c.chars[0] == 0) out.text = " ";
    out.fg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? "" : hex(c.fg);
    out.bg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? "" : hex(c.bg);
    out.bold = c.attrs.bold != 0;
    out.reverse = c.attrs.reverse != 0;
    return out;
  }

  // The characters of a row, trailing blanks removed.
  std::string row_text(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell c{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
      if (c.chars[0] == static_cast<uint32_t>(-1)) continue;
      text += cell(row, column).text;
    }
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  // Every row, each ended by a line feed.
  std::string screen_text() const {
    std::string text;
    for (int row = 0; row < rows_; ++row)
      text += row_text(row) + "\n";
    return text;
  }

  // Row and column of the cursor, from 0.
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
  }

  bool alternate_screen() const { return alternate_; }
  bool cursor_visible() const { return cursor_visible_; }
  // 0 without mouse reporting, else libvterm's mouse mode (click, drag or move).
  int mouse_mode() const { return mouse_; }

 private:
  template <typename Child>
  void spawn(Child child) {
    if (pid_ > 0) throw std::logic_error("a program already runs in this pseudo-terminal");
    winsize ws{rows_, columns_, 0, 0};
    std::fflush(nullptr);
    const pid_t pid = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) child();
    pid_ = pid;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  }

  // Reads what is waiting (waiting up to `timeout_ms` for it) into the screen; false when
  // nothing came.
  bool pump(int timeout_ms) {
    if (closed_) return false;
    pollfd p{master_, POLLIN, 0};
    const int rc = ::poll(&p, 1, timeout_ms);
    if (rc <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {  // EIO: every holder of the terminal's other side has gone
      closed_ = true;
      return false;
    }
    output_.append(buf, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
    return true;
  }

  // The terminal's answers to queries go back to the program.
  static void answer(const char* bytes, std::size_t len, void* user) {
    auto* self = static_cast<PtyScreen*>(user);
    if (self->master_ >= 0) (void)!::write(self->master_, bytes, len);
  }

  static int property(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyScreen*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_MOUSE) self->mouse_ = value->number;
    return 1;
  }

  std::string hex(VTermColor colour) const {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.rgb.red, colour.rgb.green,
                  colour.rgb.blue);
    return text;
  }

  std::uint16_t columns_;
  std::uint16_t rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int master_ = -1;
  pid_t pid_ = -1;
  bool closed_ = false;
  std::optional<int> status_;
  std::string output_;
  bool alternate_ = false;
  bool cursor_visible_ = true;
  int mouse_ = 0;
};

}  // namespace tintra::testing
