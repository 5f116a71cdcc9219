#include "term/decode.hpp"

#include <cstdint>
#include <string>

#include "core/text.hpp"

namespace tintra::term {
namespace {

constexpr std::string_view PASTE_END = "\x1b[201~";

DecodeStep need_more() {
  return {};
}

DecodeStep skip(std::size_t used) {
  return {used, std::nullopt};
}

DecodeStep key(std::size_t used, KeyCode code, std::uint8_t modifiers = modifier::NONE,
               KeyKind kind = KeyKind::Press) {
  return {used, Event(KeyEvent{code, modifiers, kind})};
}

// Bytes of a UTF-8 sequence announced by its first byte; 0 for a byte that cannot start one.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

bool is_continuation(unsigned char b) {
  return (b & 0xc0) == 0x80;
}

// A key that does not start with ESC: one control byte or one UTF-8 character.
DecodeStep plain(std::string_view bytes, bool more_pending) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  switch (b) {
    case '\r':
      return key(1, KeyCode::named(Key::Enter));
    case '\t':
      return key(1, KeyCode::named(Key::Tab));
    case 0x7f:
    case 0x08:
      return key(1, KeyCode::named(Key::Backspace));
    case 0x00:
      return key(1, KeyCode::character(U' '), modifier::CTRL);
    default:
      break;
  }
  if (b >= 0x01 && b <= 0x1a) return key(1, KeyCode::character(U'a' + b - 1), modifier::CTRL);
  if (b >= 0x1c && b <= 0x1f) return key(1, KeyCode::character(U'4' + b - 0x1c), modifier::CTRL);
  if (b < 0x80) {
    const bool upper = b >= 'A' && b <= 'Z';
    return key(1, KeyCode::character(b), upper ? modifier::SHIFT : modifier::NONE);
  }
  const std::size_t length = utf8_length(b);
  if (length > bytes.size()) {
    bool prefix = true;
    for (std::size_t i = 1; i < bytes.size(); ++i)
      prefix = prefix && is_continuation(static_cast<unsigned char>(bytes[i]));
    if (prefix) return more_pending ? need_more() : skip(bytes.size());
  }
  const auto decoded = core::text::decode_at(bytes, 0);
  if (!decoded.valid) return skip(decoded.len);
  return key(decoded.len, KeyCode::character(decoded.cp));
}

// One parameter of a control sequence: its value and the sub-values after ':'.
struct Parameter {
  std::uint32_t value = 0;
  bool present = false;
  std::vector<std::uint32_t> subs;
};

std::vector<Parameter> parameters(std::string_view text) {
  std::vector<Parameter> out(1);
  std::uint32_t* target = &out.back().value;
  for (char c : text) {
    if (c == ';') {
      out.emplace_back();
      target = &out.back().value;
    } else if (c == ':') {
      out.back().subs.push_back(0);
      target = &out.back().subs.back();
    } else if (core::text::is_ascii_digit(c)) {
      if (target == &out.back().value) out.back().present = true;
      // Saturates far beyond any meaningful value instead of overflowing.
      if (*target < 1'000'000) *target = *target * 10 + std::uint32_t(c - '0');
    }
  }
  return out;
}

// The modifier bits of a modifier parameter (1 + bits); nothing or 0 mean none.
std::uint8_t modifier_bits(std::uint32_t parameter) {
  return parameter <= 1 ? modifier::NONE : static_cast<std::uint8_t>((parameter - 1) & 0x3f);
}

KeyKind kind_of(const Parameter& p) {
  if (p.subs.empty()) return KeyKind::Press;
  if (p.subs[0] == 2) return KeyKind::Repeat;
  if (p.subs[0] == 3) return KeyKind::Release;
  return KeyKind::Press;
}

std::optional<KeyCode> tilde_key(std::uint32_t n) {
  switch (n) {
    case 1:
    case 7:
      return KeyCode::named(Key::Home);
    case 2:
      return KeyCode::named(Key::Insert);
    case 3:
      return KeyCode::named(Key::Delete);
    case 4:
    case 8:
      return KeyCode::named(Key::End);
    case 5:
      return KeyCode::named(Key::PageUp);
    case 6:
      return KeyCode::named(Key::PageDown);
    default:
      break;
  }
  // F1 to F20 with the gaps the VT220 numbering has.
  constexpr std::uint32_t numbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                       23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (std::uint8_t i = 0; i < 20; ++i)
    if (numbers[i] == n) return KeyCode::function(i + 1);
  return std::nullopt;
}

// The key of a final byte shared by the CSI and SS3 forms.
std::optional<KeyCode> letter_key(char final) {
  switch (final) {
    case 'A':
      return KeyCode::named(Key::Up);
    case 'B':
      return KeyCode::named(Key::Down);
    case 'C':
      return KeyCode::named(Key::Right);
    case 'D':
      return KeyCode::named(Key::Left);
    case 'H':
      return KeyCode::named(Key::Home);
    case 'F':
      return KeyCode::named(Key::End);
    case 'P':
      return KeyCode::function(1);
    case 'Q':
      return KeyCode::function(2);
    case 'R':
      return KeyCode::function(3);
    case 'S':
      return KeyCode::function(4);
    default:
      return std::nullopt;
  }
}

// The keyboard protocol's key numbers: a few control keys, else the character itself.
std::optional<KeyCode> protocol_key(std::uint32_t code) {
  switch (code) {
    case 13:
      return KeyCode::named(Key::Enter);
    case 9:
      return KeyCode::named(Key::Tab);
    case 8:
    case 127:
      return KeyCode::named(Key::Backspace);
    case 27:
      return KeyCode::named(Key::Esc);
    default:
      break;
  }
  if (code < 0x20 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return std::nullopt;
  return KeyCode::character(static_cast<char32_t>(code));
}

std::uint16_t coordinate(std::uint32_t one_based) {
  if (one_based == 0) return 0;
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(one_based - 1, 0xffff));
}

// A mouse report from its button code (the low bits the button, then shift 4, alt 8, ctrl 16,
// motion 32, wheel 64, extra buttons 128) and 1-based coordinates.
MouseEvent mouse(std::uint32_t code, std::uint32_t x, std::uint32_t y, bool released) {
  MouseEvent m;
  m.column = coordinate(x);
  m.row = coordinate(y);
  if (code & 4) m.modifiers |= modifier::SHIFT;
  if (code & 8) m.modifiers |= modifier::ALT;
  if (code & 16) m.modifiers |= modifier::CTRL;
  const std::uint32_t low = code & 3;
  if (code & 64) {
    constexpr MouseKind wheel[] = {MouseKind::ScrollUp, MouseKind::ScrollDown,
                                   MouseKind::ScrollLeft, MouseKind::ScrollRight};
    m.kind = wheel[low];
    return m;
  }
  if (code & 128) {
    m.button = MouseButton::Other;
  } else {
    constexpr MouseButton buttons[] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right,
                                       MouseButton::None};
    m.button = buttons[low];
  }
  if (code & 32) {
    m.kind = m.button == MouseButton::None ? MouseKind::Moved : MouseKind::Drag;
  } else if (released || m.button == MouseButton::None) {
    // The older forms report every release as the button "none".
    m.kind = MouseKind::Up;
  } else {
    m.kind = MouseKind::Down;
  }
  return m;
}

DecodeStep csi(std::string_view bytes) {
  if (bytes.size() < 3) return need_more();
  if (bytes[2] == 'M') {  // X10 mouse: three raw bytes, each offset by 32
    if (bytes.size() < 6) return need_more();
    const auto at = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[i])); };
    if (at(3) < 32 || at(4) < 32 || at(5) < 32) return skip(6);
    return {6, Event(mouse(at(3) - 32, at(4) - 32, at(5) - 32, false))};
  }
  if (bytes[2] == '[') {  // the Linux console's F1 to F5
    if (bytes.size() < 4) return need_more();
    if (bytes[3] >= 'A' && bytes[3] <= 'E') return key(4, KeyCode::function(bytes[3] - 'A' + 1));
    return skip(4);
  }
  std::size_t end = 2;
  while (end < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[end]);
    if (c >= 0x40 && c <= 0x7e) break;
    // Anything but parameter and intermediate bytes breaks the sequence off; what came so far
    // is dropped and the byte starts the next event.
    if (c < 0x20 || c > 0x3f) return skip(end);
    ++end;
  }
  if (end == bytes.size()) return need_more();
  const std::size_t used = end + 1;
  const char final = bytes[end];
  std::string_view body = bytes.substr(2, end - 2);
  const bool sgr_mouse = !body.empty() && body[0] == '<';
  if (sgr_mouse) body.remove_prefix(1);
  if (!body.empty() && (body[0] < '0' || body[0] > ';')) return skip(used);  // private forms
  const std::vector<Parameter> p = parameters(body);
  const auto value = [&](std::size_t i, std::uint32_t fallback) {
    return i < p.size() && p[i].present ? p[i].value : fallback;
  };

  if (final == 'M' || final == 'm') {
    if (p.size() != 3) return skip(used);
    if (sgr_mouse) return {used, Event(mouse(p[0].value, p[1].value, p[2].value, final == 'm'))};
    if (final == 'm' || p[0].value < 32) return skip(used);
    return {used, Event(mouse(p[0].value - 32, p[1].value, p[2].value, false))};  // urxvt
  }
  if (sgr_mouse) return skip(used);
  const std::uint8_t mods = modifier_bits(value(1, 1));
  const KeyKind kind = p.size() > 1 ? kind_of(p[1]) : KeyKind::Press;
  if (final == '~') {
    const std::uint32_t n = value(0, 0);
    if (n == 200) {
      const std::size_t stop = bytes.find(PASTE_END, used);
      if (stop == std::string_view::npos) return need_more();
      return {stop + PASTE_END.size(),
              Event(PasteEvent{std::string(bytes.substr(used, stop - used))})};
    }
    if (auto code = tilde_key(n)) return key(used, *code, mods, kind);
    return skip(used);
  }
  if (final == 'u') {
    if (auto code = protocol_key(value(0, 0))) return key(used, *code, mods, kind);
    return skip(used);
  }
  if (body.empty() && final == 'I') return {used, Event(FocusEvent{true})};
  if (body.empty() && final == 'O') return {used, Event(FocusEvent{false})};
  if (final == 'Z') return key(used, KeyCode::named(Key::BackTab), mods | modifier::SHIFT, kind);
  if (auto code = letter_key(final)) return key(used, *code, mods, kind);
  return skip(used);
}

// "\x1bO" and a final byte, with an optional modifier digit in between.
DecodeStep ss3(std::string_view bytes) {
  if (bytes.size() < 3) return need_more();
  std::size_t at = 2;
  std::uint8_t mods = modifier::NONE;
  if (core::text::is_ascii_digit(bytes[2])) {
    if (bytes.size() < 4) return need_more();
    mods = modifier_bits(std::uint32_t(bytes[2] - '0'));
    at = 3;
  }
  if (bytes[at] == 'M') return key(at + 1, KeyCode::named(Key::Enter), mods);
  if (auto code = letter_key(bytes[at])) return key(at + 1, *code, mods);
  return skip(at + 1);
}

DecodeStep escape(std::string_view bytes, bool more_pending) {
  if (bytes.size() == 1) return more_pending ? need_more() : key(1, KeyCode::named(Key::Esc));
  const char second = bytes[1];
  if (second == '[' || second == 'O') {
    DecodeStep step = second == '[' ? csi(bytes) : ss3(bytes);
    // Nothing after the introducer: the user typed Alt with "[" or "O".
    if (step.used == 0 && bytes.size() == 2 && !more_pending)
      return key(2, KeyCode::character(char32_t(second)),
                 modifier::ALT | (second == 'O' ? modifier::SHIFT : modifier::NONE));
    return step;
  }
  // Two ESC in a row are two presses of Esc, not Alt with Esc.
  if (second == '\x1b') return key(1, KeyCode::named(Key::Esc));
  DecodeStep rest = plain(bytes.substr(1), more_pending);
  if (rest.used == 0) return rest;
  rest.used += 1;
  if (rest.event) std::get<KeyEvent>(*rest.event).modifiers |= modifier::ALT;
  return rest;
}

}  // namespace

DecodeStep decode_step(std::string_view bytes, bool more_pending) {
  if (bytes.empty()) return need_more();
  if (bytes[0] == '\x1b') return escape(bytes, more_pending);
  return plain(bytes, more_pending);
}

std::vector<Event> decode_all(std::string_view bytes) {
  std::vector<Event> out;
  while (!bytes.empty()) {
    const DecodeStep step = decode_step(bytes, false);
    if (step.used == 0) break;
    if (step.event) out.push_back(*step.event);
    bytes.remove_prefix(step.used);
  }
  return out;
}

}  // namespace tintra::term
