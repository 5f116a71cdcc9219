#include "term/event_source.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "term/decode.hpp"
#include "term/device.hpp"

namespace tintra::term {
namespace {

volatile std::sig_atomic_t resize_pipe = -1;
bool source_open = false;

extern "C" void on_window_change(int) {
  const int saved_errno = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up; losing this one loses nothing.
  if (resize_pipe >= 0) (void)!::write(resize_pipe, &byte, 1);
  errno = saved_errno;
}

std::string system_error() {
  return std::strerror(errno);
}

// Whether a byte waits on `fd` right now.
bool input_waiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, 0);
  } while (rc < 0 && errno == EINTR);
  return rc > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace

std::expected<std::unique_ptr<EventSource>, std::string> EventSource::open(int fd) {
  if (source_open) return std::unexpected(std::string("an event source is already open"));
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return std::unexpected(system_error());
  std::unique_ptr<EventSource> source(new EventSource(fd, ends[0], ends[1]));
  resize_pipe = ends[1];
  struct sigaction action {};
  action.sa_handler = on_window_change;
  sigemptyset(&action.sa_mask);
  // Reads and writes elsewhere in the program go on across a resize.
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGWINCH, &action, &source->previous_) != 0) {
    const std::string error = system_error();
    resize_pipe = -1;
    ::close(ends[0]);
    ::close(ends[1]);
    source->wake_ = source->waker_ = -1;
    return std::unexpected(error);
  }
  source_open = true;
  return source;
}

EventSource::~EventSource() {
  if (wake_ < 0) return;
  ::sigaction(SIGWINCH, &previous_, nullptr);
  resize_pipe = -1;
  source_open = false;
  ::close(wake_);
  ::close(waker_);
}

std::expected<Event, std::string> EventSource::read() {
  while (queue_.empty())
    if (auto filled = fill(-1); !filled) return std::unexpected(filled.error());
  Event event = std::move(queue_.front());
  queue_.pop_front();
  return event;
}

std::expected<bool, std::string> EventSource::poll() {
  if (queue_.empty())
    if (auto filled = fill(0); !filled) return std::unexpected(filled.error());
  return !queue_.empty();
}

void EventSource::discard_input() {
  pending_.clear();
  std::erase_if(queue_, [](const Event& e) { return !std::holds_alternative<ResizeEvent>(e); });
}

std::expected<void, std::string> EventSource::fill(int timeout_ms) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
  int rc;
  do {
    rc = ::poll(fds, 2, timeout_ms);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return std::unexpected(system_error());
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(wake_, drain, sizeof drain) > 0) {
    }
    auto size = window_size(fd_);
    if (!size) return std::unexpected(size.error());
    queue_.emplace_back(std::in_place_type<ResizeEvent>, ResizeEvent{size->columns, size->rows});
  }
  if (fds[0].revents & POLLNVAL) return std::unexpected(std::string(std::strerror(EBADF)));
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) return read_input();
  return {};
}

std::expected<void, std::string> EventSource::read_input() {
  char buffer[4096];
  ssize_t n;
  do {
    n = ::read(fd_, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {};
    return std::unexpected(system_error());
  }
  if (n == 0) return std::unexpected(std::string("end of input from the terminal"));
  pending_.append(buffer, static_cast<std::size_t>(n));
  const bool more = input_waiting(fd_);
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const DecodeStep step = decode_step(rest, more);
    if (step.used == 0) break;
    if (step.event) queue_.push_back(*step.event);
    rest.remove_prefix(step.used);
  }
  pending_.erase(0, pending_.size() - rest.size());
  return {};
}

}  // namespace tintra::term
