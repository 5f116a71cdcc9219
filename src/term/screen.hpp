#pragma once

#include <expected>
#include <string>

#include "term/buffer.hpp"

namespace tintra::term {

// The drawing side of a session: remembers what the terminal shows so that each draw sends only
// the cells that changed.
class Screen {
 public:
  // Draws to `out_fd`, in colour when `colour` is set; the first draw sends everything.
  Screen(int out_fd, bool colour) : out_fd_(out_fd), colour_(colour) {}

  // The bytes that bring the terminal from the last frame to `next`, which becomes the last
  // frame: every cell after `invalidate`, on the first frame and when the size changed, else
  // the difference.
  // The bytes live until the next frame.
  const std::string& frame(const Buffer& next);

  // `frame`, written out. A failed write leaves the terminal unknown, so the next draw sends
  // every cell; the error is the system's text.
  std::expected<void, std::string> draw(const Buffer& next);

  // A blank buffer of the given size to paint the next frame into, for `draw_canvas`. Its
  // storage is kept from frame to frame, so a frame allocates nothing.
  Buffer& canvas(std::uint16_t width, std::uint16_t height);

  // `draw` of the canvas, which then swaps places with the last frame instead of being copied.
  std::expected<void, std::string> draw_canvas();

  // The next frame sends every cell: the terminal's contents are no longer what was drawn (a
  // line prompt used it in between).
  void invalidate() { full_ = true; }

  const Buffer& last() const { return last_; }
  bool colour() const { return colour_; }

 private:
  // The bytes that take the screen from the last frame (or from nothing) to `next`, into `bytes_`.
  void encode(const Buffer& next);

  int out_fd_;
  bool colour_;
  bool full_ = true;
  Buffer last_;
  Buffer canvas_;
  std::string bytes_;  // the last frame's bytes; its storage is reused
};

}  // namespace tintra::term
