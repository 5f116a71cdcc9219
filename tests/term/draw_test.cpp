#include "term/draw.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "term/buffer.hpp"
#include "term/screen.hpp"

namespace tintra::term {
namespace {

render::Cell cell(char32_t ch, std::string_view fg = "", std::string_view bg = "",
                  bool bold = false) {
  render::Cell c(ch, fg, bg);
  c.bold = bold;
  return c;
}

// A blank buffer with the text in its first row.
Buffer filled(std::uint16_t width, std::uint16_t height, std::string_view text) {
  Buffer b(width, height);
  b.put_row(0, 0, render::plain(text), width);
  return b;
}

#define EXPECT_BYTES(actual, expected) \
  EXPECT_EQ(core::debug_quote(actual), core::debug_quote(expected))

TEST(TermBuffer, StartsBlankAndPlacesCellsByWidth) {
  Buffer b(4, 2);
  EXPECT_EQ(b.at(3, 1), render::Cell());
  EXPECT_EQ(b.set(0, 0, cell(U'a')), 1u);
  EXPECT_EQ(b.set(1, 0, cell(U'界', "#ff0000", "#000000", true)), 2u);
  EXPECT_EQ(b.at(1, 0).ch, U'界');
  EXPECT_EQ(b.at(2, 0), cell(U' ', "#ff0000", "#000000", true));
  // Without width, or outside the buffer, nothing is placed.
  EXPECT_EQ(b.set(3, 0, cell(U'\u0301')), 0u);
  EXPECT_EQ(b.at(3, 0), render::Cell());
  EXPECT_EQ(b.set(4, 0, cell(U'x')), 0u);
  EXPECT_EQ(b.set(0, 2, cell(U'x')), 0u);
  // A wide character in the last column does not fit; a blank in its colours stands there.
  EXPECT_EQ(b.set(3, 1, cell(U'界', "#00ff00", "")), 1u);
  EXPECT_EQ(b.at(3, 1), cell(U' ', "#00ff00", ""));
  // Writing over the right half of a wide character blanks its left half.
  EXPECT_EQ(b.set(2, 0, cell(U'z')), 1u);
  EXPECT_EQ(b.at(1, 0), cell(U' ', "#ff0000", "#000000", true));
  b.clear();
  EXPECT_EQ(b, Buffer(4, 2));
}

TEST(TermBuffer, PutsRowsWithinTheLimitAndTheEdge) {
  Buffer b(6, 1);
  EXPECT_EQ(b.put_row(1, 0, render::plain("ab界cd"), 4), 4u);
  EXPECT_EQ(b.at(0, 0).ch, U' ');
  EXPECT_EQ(b.at(1, 0).ch, U'a');
  EXPECT_EQ(b.at(3, 0).ch, U'界');
  EXPECT_EQ(b.at(5, 0).ch, U' ');
  Buffer c(4, 1);
  // The wide character would pass the edge: the row stops before it.
  EXPECT_EQ(c.put_row(1, 0, render::plain("ab界"), 10), 2u);
  EXPECT_EQ(c.at(3, 0), render::Cell());
  EXPECT_EQ(c.put_row(4, 0, render::plain("x"), 10), 0u);
}

TEST(TermDiff, UnchangedScreenSendsNothing) {
  const Buffer b = filled(5, 2, "hello");
  EXPECT_EQ(diff(b, b, true), "");
  EXPECT_EQ(diff(b, b, false), "");
}

TEST(TermDiff, OneChangedCellSendsOneMoveAndTheCell) {
  const Buffer before = filled(5, 3, "hello");
  Buffer after = before;
  after.set(3, 2, cell(U'x'));
  EXPECT_BYTES(diff(before, after, true), "\x1b[3;4Hx");
}

TEST(TermDiff, RunsOfCellsShareOneMoveAndAttributesChangeOnlyWhenNeeded) {
  const Buffer before(6, 2);
  Buffer after = before;
  after.put_row(1, 0, render::painted("ab", "#ff0010", "#000000"), 6);
  after.set(3, 0, cell(U'c', "#ff0010", "", true));
  after.set(0, 1, cell(U'd'));
  EXPECT_BYTES(diff(before, after, true),
               "\x1b[1;2H\x1b[38;2;255;0;16m\x1b[48;2;0;0;0mab"
               "\x1b[1m\x1b[49mc"
               "\x1b[2;1H\x1b[22m\x1b[39md");
  // The attributes in force at the end are reset.
  Buffer coloured = before;
  coloured.set(5, 1, cell(U'e', "#ABCDEF", "", true));
  EXPECT_BYTES(diff(before, coloured, true), "\x1b[2;6H\x1b[1m\x1b[38;2;171;205;239me\x1b[0m");
}

TEST(TermDiff, ColoursThatAreNotHexAreTheDefault) {
  const Buffer before(2, 1);
  Buffer after = before;
  after.set(0, 0, cell(U'x', "red", "#12345"));
  EXPECT_BYTES(diff(before, after, true), "\x1b[1;1Hx");
}

TEST(TermDiff, ControlAndZeroWidthCharactersGoOutAsSpaces) {
  const Buffer before = filled(3, 1, "abc");
  Buffer after = before;
  after.set(0, 0, cell(U'\x1b'));
  after.set(1, 0, cell(U'\x85'));
  EXPECT_BYTES(diff(before, after, true), "\x1b[1;1H  ");
}

TEST(TermDiff, WideCharactersCoverTheirNeighbour) {
  const Buffer before = filled(5, 1, "abcde");
  Buffer after = before;
  after.set(1, 0, cell(U'界'));
  // The cell it covers is not sent; the cursor is already past it.
  EXPECT_BYTES(diff(before, after, true), "\x1b[1;2H界");
  // Replacing the wide character: its right half is sent again, as the terminal blanked it.
  Buffer back = after;
  back.set(1, 0, cell(U'x'));
  back.set(2, 0, cell(U' '));
  EXPECT_BYTES(diff(after, back, true), "\x1b[1;2Hx ");
  Buffer narrow = after;
  narrow.set(1, 0, cell(U'y'));
  EXPECT_BYTES(diff(after, narrow, true), "\x1b[1;2Hy ");
  // A wide character in the second-to-last column leaves the cursor unknown.
  Buffer edge = before;
  edge.set(3, 0, cell(U'界'));
  edge.set(0, 0, cell(U'z'));
  EXPECT_BYTES(diff(before, edge, true), "\x1b[1;1Hz\x1b[1;4H界");
  // Overwriting a wide character's left half with another wide one shifted right.
  Buffer shifted = after;
  shifted.set(2, 0, cell(U'国'));
  EXPECT_BYTES(diff(after, shifted, true), "\x1b[1;2H 国");
}

TEST(TermDiff, TheLastColumnEndsTheKnownCursor) {
  const Buffer before(3, 2);
  Buffer after = before;
  after.put_row(0, 0, render::plain("abc"), 3);
  after.set(0, 1, cell(U'd'));
  EXPECT_BYTES(diff(before, after, true), "\x1b[1;1Habc\x1b[2;1Hd");
}

TEST(TermDiff, WithoutColoursNoColourIsSentOrCompared) {
  const Buffer before = filled(4, 1, "abcd");
  Buffer after = before;
  after.set(0, 0, cell(U'a', "#ff0000", "#00ff00"));
  after.set(2, 0, cell(U'X', "#ff0000", "#00ff00", true));
  EXPECT_BYTES(diff(before, after, false), "\x1b[1;3H\x1b[1mX\x1b[0m");
  EXPECT_BYTES(diff(before, after, true),
               "\x1b[1;1H\x1b[38;2;255;0;0m\x1b[48;2;0;255;0ma\x1b[1;3H\x1b[1mX\x1b[0m");
}

TEST(TermDiff, FullRedrawClearsAndSendsEveryCell) {
  Buffer b(3, 2);
  b.set(0, 0, cell(U'界', "#010203", ""));
  b.set(2, 1, cell(U'z'));
  EXPECT_BYTES(redraw(b, true), "\x1b[2J\x1b[1;1H\x1b[38;2;1;2;3m界\x1b[39m \x1b[2;1H  z");
  EXPECT_BYTES(redraw(b, false), "\x1b[2J\x1b[1;1H界 \x1b[2;1H  z");
  // Buffers of different sizes are redrawn in full.
  EXPECT_EQ(diff(Buffer(2, 2), b, true), redraw(b, true));
}

TEST(TermDiff, NoColorMustBeSetAndNotEmptyToTurnColoursOff) {
  EXPECT_TRUE(colours_allowed(nullptr));
  EXPECT_TRUE(colours_allowed(""));
  EXPECT_FALSE(colours_allowed("1"));
  EXPECT_FALSE(colours_allowed("0"));
}

TEST(TermScreen, SendsEverythingFirstThenDifferencesAndEverythingAfterInvalidate) {
  Screen screen(-1, true);
  const Buffer first = filled(3, 1, "abc");
  EXPECT_EQ(screen.frame(first), redraw(first, true));
  EXPECT_EQ(screen.frame(first), "");
  Buffer second = first;
  second.set(1, 0, cell(U'x'));
  EXPECT_BYTES(screen.frame(second), "\x1b[1;2Hx");
  EXPECT_EQ(screen.last(), second);
  screen.invalidate();
  EXPECT_EQ(screen.frame(second), redraw(second, true));
  const Buffer bigger = filled(4, 2, "abcd");
  EXPECT_EQ(screen.frame(bigger), redraw(bigger, true));
}

TEST(TermScreen, AFailedDrawSendsEverythingNextTime) {
  Screen screen(-1, false);
  const Buffer b = filled(2, 1, "ab");
  EXPECT_FALSE(screen.draw(b));
  EXPECT_EQ(screen.frame(b), redraw(b, false));
}

}  // namespace
}  // namespace tintra::term
