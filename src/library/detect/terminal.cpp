#include "library/detect/terminal.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"

namespace tintra::library::detect {
namespace {

struct Markers {
  std::string_view name;
  std::array<std::string_view, 2> vars;  // unused places are empty
};

// In the order they are consulted; when several terminals are marked, the first wins.
constexpr std::array<Markers, 4> MARKERS{{
    {"ghostty", {"GHOSTTY_RESOURCES_DIR", ""}},
    {"kitty", {"KITTY_WINDOW_ID", "KITTY_LISTEN_ON"}},
    {"alacritty", {"ALACRITTY_WINDOW_ID", "ALACRITTY_SOCKET"}},
    {"wezterm", {"WEZTERM_EXECUTABLE", "WEZTERM_PANE"}},
}};

constexpr std::array<std::string_view, 3> FORMAT_WORDS{"ghostty", "kitty", "alacritty"};

bool marked(const Markers& m, const EnvLookup& env) {
  return std::ranges::any_of(
      m.vars, [&](std::string_view var) { return !var.empty() && env_set(env, var).has_value(); });
}

// Lower-cased so that "Ghostty" or "KITTY" still name their terminal.
std::string term_program(const EnvLookup& env) {
  const auto value = env_set(env, "TERM_PROGRAM");
  return value ? core::text::to_lower(*value) : std::string();
}

void add(std::vector<std::string>& order, std::string_view name) {
  if (std::ranges::find(order, name) == order.end()) order.emplace_back(name);
}

}  // namespace

std::vector<std::string> detect_order_in(std::span<const std::string_view> known,
                                         const EnvLookup& env) {
  std::vector<std::string> order;
  for (const Markers& m : MARKERS) {
    if (marked(m, env)) add(order, m.name);
  }
  const std::string program = term_program(env);
  for (std::string_view name : known) {
    if (program.find(name) != std::string::npos) add(order, name);
  }
  for (std::string_view name : known)
    add(order, name);
  return order;
}

Detected detected(const EnvLookup& env) {
  const auto order = detect_order_in(FORMAT_WORDS, env);
  const auto it = std::ranges::find_first_of(order, FORMAT_WORDS);
  // Every known name ends up in the order, so a format word is always found.
  const std::string name = it == order.end() ? std::string(FORMAT_WORDS[0]) : *it;
  return Detected{name, probed(name, env)};
}

bool probed(std::string_view name, const EnvLookup& env) {
  if (term_program(env).find(name) != std::string::npos) return true;
  // WezTerm's markers only keep it out of the way; they are no sign of a supported terminal.
  if (std::ranges::find(FORMAT_WORDS, name) == FORMAT_WORDS.end()) return false;
  const auto m = std::ranges::find(MARKERS, name, &Markers::name);
  return m != MARKERS.end() && marked(*m, env);
}

}  // namespace tintra::library::detect
