#include "term/session.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "term/output.hpp"

namespace tintra::term {
namespace {

// What the running session has switched on, kept where a signal handler may read it. A flag is
// raised before its mode is switched on and lowered after it is switched off, so a signal in
// between at worst undoes a mode that is not on, which is harmless.
struct Record {
  volatile std::sig_atomic_t raw = 0;
  volatile std::sig_atomic_t alternate = 0;
  volatile std::sig_atomic_t mouse = 0;
  volatile std::sig_atomic_t cursor_hidden = 0;
  int device_fd = -1;
  int out_fd = -1;
  termios saved{};
};

Record record;
Session* running = nullptr;

// The signals that end the process by default: asked for from outside (the first four) or raised
// by a crash (the rest). Each one has to give the terminal back before the process goes.
constexpr std::array<int, 9> FATAL_SIGNALS = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                              SIGBUS,  SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, FATAL_SIGNALS.size()> previous_actions{};
std::terminate_handler previous_terminate = nullptr;

// Only async-signal-safe calls from here on: no allocation, no strerror, no streams.
void emergency_restore() {
  const int saved_errno = errno;
  if (record.mouse) (void)write_fully(record.out_fd, MOUSE_OFF);
  if (record.cursor_hidden) (void)write_fully(record.out_fd, SHOW_CURSOR);
  if (record.raw) ::tcsetattr(record.device_fd, TCSANOW, &record.saved);
  if (record.alternate) (void)write_fully(record.out_fd, LEAVE_ALTERNATE_SCREEN);
  record.mouse = 0;
  record.cursor_hidden = 0;
  record.raw = 0;
  record.alternate = 0;
  errno = saved_errno;
}

extern "C" void on_fatal_signal(int signal) {
  emergency_restore();
  // The handler was installed with SA_RESETHAND and SA_NODEFER: the default action is back and
  // the signal is not blocked, so this ends the process the way the sender (or the fault) meant,
  // with its core dump where the system keeps them.
  ::raise(signal);
}

void on_terminate() {
  emergency_restore();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void install_handlers() {
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
    ::sigaction(FATAL_SIGNALS[i], &action, &previous_actions[i]);
  previous_terminate = std::set_terminate(on_terminate);
}

void remove_handlers() {
  for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
    ::sigaction(FATAL_SIGNALS[i], &previous_actions[i], nullptr);
  std::set_terminate(previous_terminate);
  previous_terminate = nullptr;
}

// Writes one mode switch when the recorded state differs, keeping the record in step.
std::expected<void, std::string> switch_mode(volatile std::sig_atomic_t& flag, bool on,
                                             std::string_view on_bytes,
                                             std::string_view off_bytes) {
  if ((flag != 0) == on) return {};
  if (on) flag = 1;
  auto done = write_all(record.out_fd, on ? on_bytes : off_bytes);
  if (!on && done) flag = 0;
  return done;
}

}  // namespace

std::expected<std::unique_ptr<Session>, std::string> Session::start(Device device, int out_fd) {
  if (running != nullptr) return std::unexpected(std::string("a terminal session is running"));
  auto saved = get_attributes(device.fd());
  if (!saved) return std::unexpected(saved.error());
  record = {};
  record.device_fd = device.fd();
  record.out_fd = out_fd;
  record.saved = *saved;
  install_handlers();
  record.raw = 1;
  auto raw = RawMode::enable(device.fd());
  if (!raw) {
    record.raw = 0;
    remove_handlers();
    return std::unexpected(raw.error());
  }
  std::unique_ptr<Session> session(new Session(std::move(device), out_fd, std::move(*raw)));
  running = session.get();
  if (auto on = session->set_alternate_screen(true); !on) return std::unexpected(on.error());
  if (auto hidden = session->set_cursor_visible(false); !hidden)
    return std::unexpected(hidden.error());
  return session;
}

Session::Session(Device device, int out_fd, RawMode raw)
    : device_(std::move(device)), out_fd_(out_fd), raw_(std::move(raw)) {}

Session::~Session() {
  (void)restore();
  remove_handlers();
  running = nullptr;
}

std::expected<void, std::string> Session::restore() {
  std::expected<void, std::string> first;
  const auto keep = [&first](std::expected<void, std::string> step) {
    if (first && !step) first = std::move(step);
  };
  keep(set_mouse(false));
  keep(set_cursor_visible(true));
  keep(set_raw(false));
  keep(set_alternate_screen(false));
  return first;
}

std::expected<void, std::string> Session::set_raw(bool on) {
  if (on == raw_.active()) return {};
  if (on) {
    record.raw = 1;
    return raw_.reenable();
  }
  auto done = raw_.disable();
  if (done) record.raw = 0;
  return done;
}

std::expected<void, std::string> Session::set_alternate_screen(bool on) {
  const bool was_on = record.alternate != 0;
  auto done = switch_mode(record.alternate, on, ENTER_ALTERNATE_SCREEN, LEAVE_ALTERNATE_SCREEN);
  if (on && !was_on) repaint_ = true;
  return done;
}

std::expected<void, std::string> Session::set_mouse(bool on) {
  return switch_mode(record.mouse, on, MOUSE_ON, MOUSE_OFF);
}

std::expected<void, std::string> Session::set_cursor_visible(bool visible) {
  return switch_mode(record.cursor_hidden, !visible, HIDE_CURSOR, SHOW_CURSOR);
}

Session* Session::current() {
  return running;
}

}  // namespace tintra::term
