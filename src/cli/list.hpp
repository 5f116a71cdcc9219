#pragma once

#include <ostream>

namespace tintra::cli {

// `list`: the library's themes as an aligned table, or tab-separated with `porcelain`.
void cmd_list(std::ostream& out, bool porcelain);

}  // namespace tintra::cli
