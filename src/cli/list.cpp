#include "cli/list.hpp"

#include <fmt/format.h>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "cli/write.hpp"
#include "core/safe_text.hpp"
#include "core/text.hpp"
#include "library/themes/file.hpp"
#include "library/themes/listing.hpp"
#include "library/themes/store.hpp"

namespace tintra::cli {
namespace {

constexpr std::size_t SOURCE_WIDTH = 8;

// Whole seconds toward zero; a time past the 64-bit range gives its nearest end, an undefined
// one 0.
std::int64_t whole_seconds(double mtime) {
  if (std::isnan(mtime)) return 0;
  // 2^63 is exactly representable; every double below it fits a signed 64-bit number.
  constexpr double LIMIT = 9223372036854775808.0;
  if (mtime >= LIMIT) return std::numeric_limits<std::int64_t>::max();
  if (mtime < -LIMIT) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(mtime);
}

std::string local_date(std::int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm parts{};
  char text[64];
  if (static_cast<std::int64_t>(when) != seconds || ::localtime_r(&when, &parts) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts) == 0)
    return "1970-01-01 00:00";
  return text;
}

std::string pad(std::string_view text, std::size_t width) {
  std::string out(text);
  for (std::size_t n = core::text::char_count(text); n < width; ++n)
    out += ' ';
  return out;
}

// An import origin "format:path" shows only its format word.
std::string source_column(const std::string& name, const library::EnvLookup& env) {
  const std::string source = library::themes::source_of(name, env).value_or("");
  return pad(std::string_view(source).substr(0, source.find(':')), SOURCE_WIDTH);
}

void write_porcelain(std::ostream& out, const std::vector<library::themes::ThemeEntry>& entries) {
  // Each field is made safe on its own: the tabs between them are the format, not content.
  std::string block;
  for (const auto& entry : entries)
    block += fmt::format("{}\t{}\t{}\n", core::text::terminal_safe(entry.name),
                         core::text::terminal_safe(entry.path), whole_seconds(entry.mtime));
  write_raw(out, block);
}

void write_table(std::ostream& out, const std::vector<library::themes::ThemeEntry>& entries,
                 const library::EnvLookup& env) {
  const auto current = library::themes::current(env);
  std::size_t width = 0;
  for (const auto& entry : entries)
    width = std::max(width, entry.name.size());
  std::string block;
  for (const auto& entry : entries) {
    const char marker = current == entry.name ? '*' : ' ';
    append_line(
        block, fmt::format("{} {}  {}  {}", marker, pad(entry.name, width),
                           source_column(entry.name, env), local_date(whole_seconds(entry.mtime))));
  }
  write_raw(out, block);
}

}  // namespace

int cmd_list(std::ostream& out, std::ostream& err, bool porcelain, const library::EnvLookup& env) {
  const auto listed = library::themes::list_themes_checked(env);
  if (!listed) {
    fail(err, listed.error());
    return 1;
  }
  const auto& entries = *listed;
  if (porcelain) {
    write_porcelain(out, entries);
  } else if (entries.empty()) {
    write_line(out, "  no themes yet - create one with: tintra new <name>");
  } else {
    write_table(out, entries, env);
  }
  return 0;
}

}  // namespace tintra::cli
