#pragma once

#include <optional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "format/base.hpp"

namespace tintra::testing {

// One line of a flat format: the key it is read under, or no colour line, and the value read.
struct LineCase {
  std::string line;
  std::optional<std::string> key;
  std::string read;
};

// Checks the matcher's verdict on each line and what the reader makes of that line alone.
inline void expect_line_cases(format::base::Matcher match,
                              core::SlotMap (*read)(std::string_view text),
                              std::span<const LineCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(match(c.line).has_value(), c.key.has_value()) << c.line;
    const auto expected = c.key ? core::SlotMap{{*c.key, c.read}} : core::SlotMap{};
    EXPECT_EQ(read(c.line), expected) << c.line;
  }
}

}  // namespace tintra::testing
