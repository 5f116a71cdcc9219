#include "core/safe_text.hpp"

#include <gtest/gtest.h>

namespace tintra::core::text {
namespace {

TEST(SafeText, ControlCharactersAndBadBytesBecomeReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"/home/u/kitty.conf", "/home/u/kitty.conf"},
      {"a\x1b]0;pwned\x07z", "a" + r + "]0;pwned" + r + "z"},
      {std::string("nul\0x", 5), "nul" + r + "x"},
      {"tab\tnl\ndel\x7f", "tab" + r + "nl" + r + "del" + r},
      {"c1 \xC2\x9B csi", "c1 " + r + " csi"},
      {"edge \xC2\x9F \xC2\xA0", "edge " + r + " \xC2\xA0"},
      {"bad \xFF byte", "bad " + r + " byte"},
      {"\u00e9\u2014\U0001F600", "\u00e9\u2014\U0001F600"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminal_safe(c.text), c.expected) << c.expected;
}

}  // namespace
}  // namespace tintra::core::text
