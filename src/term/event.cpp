#include "term/event.hpp"

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/text.hpp"

namespace tintra::term {
namespace {

constexpr const char* KEY_NAMES[] = {"Char",   "Enter",    "Tab",    "BackTab", "Backspace", "Esc",
                                     "Left",   "Right",    "Up",     "Down",    "Home",      "End",
                                     "PageUp", "PageDown", "Insert", "Delete",  "F"};
constexpr const char* KEY_KINDS[] = {"press", "repeat", "release"};
constexpr const char* MOUSE_KINDS[] = {"Down",     "Up",         "Drag",       "Moved",
                                       "ScrollUp", "ScrollDown", "ScrollLeft", "ScrollRight"};
constexpr const char* BUTTONS[] = {"None", "Left", "Middle", "Right", "Other"};

std::string describe_code(const KeyCode& code) {
  if (code.key == Key::Char) return "Char " + core::debug_quote(core::text::encode(code.ch));
  if (code.key == Key::F) return fmt::format("F{}", code.number);
  return KEY_NAMES[static_cast<std::size_t>(code.key)];
}

struct Describe {
  std::string operator()(const KeyEvent& k) const {
    return fmt::format("key {} mods {} {}", describe_code(k.code), k.modifiers,
                       KEY_KINDS[static_cast<std::size_t>(k.kind)]);
  }
  std::string operator()(const MouseEvent& m) const {
    return fmt::format("mouse {} {} {},{} mods {}", MOUSE_KINDS[static_cast<std::size_t>(m.kind)],
                       BUTTONS[static_cast<std::size_t>(m.button)], m.column, m.row, m.modifiers);
  }
  std::string operator()(const ResizeEvent& r) const {
    return fmt::format("resize {}x{}", r.columns, r.rows);
  }
  std::string operator()(const FocusEvent& f) const {
    return f.gained ? "focus gained" : "focus lost";
  }
  std::string operator()(const PasteEvent& p) const { return "paste " + core::debug_quote(p.text); }
};

}  // namespace

std::string describe(const Event& event) {
  return std::visit(Describe{}, event);
}

}  // namespace tintra::term
