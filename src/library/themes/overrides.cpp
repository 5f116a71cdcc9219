#include "library/themes/overrides.hpp"

#include <string_view>
#include <vector>

#include "core/text.hpp"
#include "format/base.hpp"
#include "format/ghostty.hpp"

namespace tintra::library::themes {

std::expected<std::size_t, format::FsError> clear_overrides_in(
    const std::optional<std::string>& config) {
  if (!config) return 0;
  const auto read = backend::read_file_id(*config);
  if (!read) return 0;
  const std::string* bytes = &read->bytes;
  // Pieces between line feeds keep their carriage returns, and the empty piece after a final
  // line feed stays, so joining the kept pieces with "\n" changes nothing but the removed lines.
  // A byte order mark stays at the start, whichever lines go.
  std::string_view rest = tintra::format::base::skip_bom(*bytes);
  std::string kept = bytes->substr(0, bytes->size() - rest.size());
  std::size_t removed = 0;
  bool first = true;
  for (;;) {
    const std::size_t feed = rest.find('\n');
    const std::string_view piece = rest.substr(0, feed);
    if (tintra::format::ghostty::match_line(core::text::lossy(piece))) {
      ++removed;
    } else {
      if (!first) kept += '\n';
      kept += piece;
      first = false;
    }
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  if (removed == 0) return 0;
  if (auto written = backend::rewrite_same_file(*config, kept, read->id); !written) {
    return std::unexpected(written.error());
  }
  return removed;
}

}  // namespace tintra::library::themes
