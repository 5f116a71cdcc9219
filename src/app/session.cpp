#include "app/session.hpp"

#include <unistd.h>

#include <chrono>
#include <type_traits>

#include "app/debug.hpp"
#include "app/keys.hpp"
#include "app/mouse.hpp"
#include "app/router.hpp"
#include "term/buffer.hpp"
#include "term/draw.hpp"
#include "term/output.hpp"

namespace tintra::app::shell {

namespace {

using Clock = std::chrono::steady_clock;

double millis_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The wheel moves the import cursor, or the cursor of the no-theme menu or the themes overlay;
// elsewhere it does nothing.
void wheel(Shell& shell, int direction) {
  if (shell.import_open) {
    editor::import::step(shell.import, direction);
    return;
  }
  using editor::state::Overlay;
  const Overlay overlay = editor::state::current_overlay(shell.editor);
  if (overlay == Overlay::BundledPicker || overlay == Overlay::NoTheme ||
      overlay == Overlay::Themes)
    router::route_key(shell, direction > 0 ? "down" : "up");
}

// Whether a mouse event reaches `handle_mouse`'s handlers; keep the two in step.
bool mouse_handled(const term::MouseEvent& mouse) {
  switch (mouse.kind) {
    case term::MouseKind::Down:
      return mouse.button == term::MouseButton::Left;
    case term::MouseKind::ScrollDown:
    case term::MouseKind::ScrollUp:
      return true;
    default:
      return false;
  }
}

bool handle_mouse(Shell& shell, const term::MouseEvent& mouse) {
  switch (mouse.kind) {
    case term::MouseKind::Down:
      if (mouse.button == term::MouseButton::Left) mouse::click_at(shell, mouse.column, mouse.row);
      break;
    case term::MouseKind::ScrollDown:
      wheel(shell, +1);
      break;
    case term::MouseKind::ScrollUp:
      wheel(shell, -1);
      break;
    default:
      break;
  }
  return shell.editor.quit;
}

}  // namespace

MouseCapture::MouseCapture(term::Session& session) : session_(session) {
  (void)session_.set_mouse(true);
}

MouseCapture::~MouseCapture() {
  (void)session_.set_mouse(false);
}

bool handle_event(Shell& shell, const term::Event& event) {
  return std::visit(
      [&shell](const auto& e) -> bool {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, term::ResizeEvent>) {
          shell.set_size(e.columns, e.rows);
          return false;
        } else if constexpr (std::is_same_v<E, term::KeyEvent>) {
          if (e.kind == term::KeyKind::Release) return false;
          return router::route_key(shell, keys::translate(e));
        } else if constexpr (std::is_same_v<E, term::MouseEvent>) {
          return handle_mouse(shell, e);
        } else {
          // Focus changes and pasted text: neither is switched on, and a paste is not typing.
          return false;
        }
      },
      event);
}

bool inert(const Shell& shell, const term::Event& event) {
  return std::visit(
      [&shell](const auto& e) -> bool {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, term::ResizeEvent>) {
          return e.columns == shell.width && e.rows == shell.height;
        } else if constexpr (std::is_same_v<E, term::KeyEvent>) {
          return e.kind == term::KeyKind::Release;
        } else if constexpr (std::is_same_v<E, term::MouseEvent>) {
          return !mouse_handled(e);
        } else {
          return true;
        }
      },
      event);
}

std::expected<void, std::string> draw(Terminal& terminal, Shell& shell) {
  const auto size = terminal.session.device().size();
  if (!size) return std::unexpected(size.error());
  term::Buffer& frame = terminal.screen.canvas(size->columns, size->rows);
  shell.render(frame);
  // A line prompt left the alternate screen and came back to a blank one.
  if (terminal.session.take_repaint()) terminal.screen.invalidate();
  return terminal.screen.draw_canvas();
}

namespace {

// Handles one event; when it asked a line prompt, the read-ahead that the prompt made stale
// (keys pasted with the one that opened it) is dropped before anything else is handled.
bool handle_and_settle(Terminal& terminal, Shell& shell, const term::Event& event) {
  const bool quit = handle_event(shell, event);
  if (terminal.session.take_read_ahead_stale()) terminal.events.discard_input();
  return quit;
}

}  // namespace

std::expected<void, std::string> run_loop(Terminal& terminal, Shell& shell) {
  const MouseCapture capture(terminal.session);
  if (auto drawn = draw(terminal, shell); !drawn) return drawn;
  while (true) {
    auto event = terminal.events.read();
    if (!event) return std::unexpected(event.error());
    const Clock::time_point keys_start = Clock::now();
    bool changed = !inert(shell, *event);
    bool quit = handle_and_settle(terminal, shell, *event);
    // Everything already waiting is handled before one refresh and one draw.
    while (true) {
      const auto pending = terminal.events.poll();
      if (!pending) return std::unexpected(pending.error());
      if (!*pending) break;
      auto next = terminal.events.read();
      if (!next) return std::unexpected(next.error());
      changed = changed || !inert(shell, *next);
      quit = handle_and_settle(terminal, shell, *next) || quit;
    }
    if (quit || shell.editor.quit) return {};
    // Pointer motion arrives at the mouse's pace and changes nothing: the screen model and the
    // terminal stay as they are, unless the terminal has changed size under them.
    if (!changed) {
      const auto size = terminal.session.device().size();
      if (!size) return std::unexpected(size.error());
      if (size->columns == shell.width && size->rows == shell.height) continue;
    }
    const double key_ms = millis_since(keys_start);
    const Clock::time_point frame_start = Clock::now();
    shell.refresh();
    const double frame_ms = millis_since(frame_start);
    const Clock::time_point draw_start = Clock::now();
    if (auto drawn = draw(terminal, shell); !drawn) return drawn;
    debug::stages(shell.trace, key_ms, frame_ms, millis_since(draw_start));
  }
}

std::expected<std::unique_ptr<Shell>, std::string> run(std::unique_ptr<Shell> shell) {
  const auto failed_start = [](const std::string& error) {
    return std::unexpected("failed to initialize terminal: " + error);
  };
  auto device = term::Device::open();
  if (!device) return failed_start(device.error());
  auto session = term::Session::start(std::move(*device), STDOUT_FILENO);
  if (!session) return failed_start(session.error());
  std::expected<void, std::string> ran;
  {
    auto events = term::EventSource::open((*session)->device().fd());
    if (!events) return failed_start(events.error());
    term::Screen screen(STDOUT_FILENO, term::colours_allowed());
    Terminal terminal{**session, **events, screen};
    ran = run_loop(terminal, *shell);
  }
  if (auto restored = (*session)->restore(); !restored)
    (void)term::write_all(STDERR_FILENO, "Failed to restore terminal: " + restored.error() + "\n");
  if (!ran) return std::unexpected(ran.error());
  return shell;
}

}  // namespace tintra::app::shell
