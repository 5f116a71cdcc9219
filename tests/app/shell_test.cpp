#include <gtest/gtest.h>

#include "shell_support.hpp"

namespace tintra::app::shell {
namespace {

TEST(ShellTest, StartsWithAnEmptyModelAt80By24) {
  const Shell shell = testing::make_shell();
  EXPECT_EQ(shell.width, 80u);
  EXPECT_EQ(shell.height, 24u);
  EXPECT_EQ(shell.mode, Mode::Bare);
  EXPECT_TRUE(shell.hits.empty());
  EXPECT_TRUE(shell.body_lines.empty());
  EXPECT_TRUE(shell.footer_lines.empty());
  EXPECT_TRUE(shell.popup_lines.empty());
  EXPECT_FALSE(shell.popup || shell.top || shell.stacked || shell.side);
  EXPECT_TRUE(shell.collapsed.empty());
  EXPECT_FALSE(shell.import_scroll);
  EXPECT_FALSE(shell.import_open);
  EXPECT_EQ(shell.stat_blocks + shell.stat_widest, 0u);
  EXPECT_TRUE(shell.import_writer.has_value());
  EXPECT_EQ(shell.import.sources.size(), 2u);
}

TEST(ShellTest, WidthClassFollowsTheLaidOutWidth) {
  struct Case {
    std::size_t width;
    WidthClass want;
  };
  const Case cases[] = {{160, {50, 48, false, true}}, {100, {50, 48, false, true}},
                        {99, {29, 27, true, true}},   {80, {29, 27, true, true}},
                        {79, {11, 9, true, false}},   {40, {11, 9, true, false}}};
  for (const Case& c : cases) {
    const WidthClass got = width_class(c.width);
    EXPECT_EQ(got.base, c.want.base) << c.width;
    EXPECT_EQ(got.column, c.want.column) << c.width;
    EXPECT_EQ(got.compact, c.want.compact) << c.width;
    EXPECT_EQ(got.labelled, c.want.labelled) << c.width;
  }
}

TEST(ShellTest, FrameRequestNamesTheTargetOnlyForALibraryTheme) {
  Shell shell = testing::make_shell();
  shell.editor.status = "hello";
  render::frame::FrameOpts opts = frame_request(shell.editor, "  ", 90, 30);
  EXPECT_EQ(opts.subhead, "/themes/demo.toml");
  EXPECT_EQ(opts.gutter, "  ");
  EXPECT_EQ(opts.status, "hello");
  EXPECT_FALSE(opts.hints);
  EXPECT_EQ(opts.banner, render::frame::BannerMode::Auto);
  shell.editor.theme_name.reset();
  EXPECT_EQ(frame_request(shell.editor, "", 90, 30).subhead, "");
}

}  // namespace
}  // namespace tintra::app::shell
