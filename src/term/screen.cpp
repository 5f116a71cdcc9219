#include "term/screen.hpp"

#include "term/draw.hpp"
#include "term/output.hpp"

namespace tintra::term {

std::string Screen::frame(const Buffer& next) {
  std::string bytes = full_ ? redraw(next, colour_) : diff(last_, next, colour_);
  full_ = false;
  last_ = next;
  return bytes;
}

std::expected<void, std::string> Screen::draw(const Buffer& next) {
  auto done = write_all(out_fd_, frame(next));
  if (!done) full_ = true;
  return done;
}

}  // namespace tintra::term
