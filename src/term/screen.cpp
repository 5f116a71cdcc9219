#include "term/screen.hpp"

#include <utility>

#include "term/draw.hpp"
#include "term/output.hpp"

namespace tintra::term {

void Screen::encode(const Buffer& next) {
  bytes_.clear();
  if (full_) {
    redraw_into(bytes_, next, colour_);
  } else {
    diff_into(bytes_, last_, next, colour_);
  }
  full_ = false;
}

const std::string& Screen::frame(const Buffer& next) {
  encode(next);
  if (&next != &last_) last_ = next;
  return bytes_;
}

std::expected<void, std::string> Screen::draw(const Buffer& next) {
  auto done = write_all(out_fd_, frame(next));
  if (!done) full_ = true;
  return done;
}

Buffer& Screen::canvas(std::uint16_t width, std::uint16_t height) {
  canvas_.reset(width, height);
  return canvas_;
}

std::expected<void, std::string> Screen::draw_canvas() {
  encode(canvas_);
  std::swap(last_, canvas_);
  auto done = write_all(out_fd_, bytes_);
  if (!done) full_ = true;
  return done;
}

}  // namespace tintra::term
