// Every key press rebuilds the whole screen model and draws it; these measure that per-key work,
// the first paint, and the cost of an event that changes nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "app/session.hpp"
#include "app/shell.hpp"
#include "core/slots.hpp"
#include "library/themes/ramp.hpp"
#include "render/frame.hpp"
#include "term/buffer.hpp"
#include "term/screen.hpp"

namespace {

using namespace tintra;

core::Slots ramp() {
  core::Slots slots = core::Slots::grey();
  for (const auto& [name, value] : library::themes::ramp_slots())
    slots.set(name, value);
  return slots;
}

void BM_Frame(benchmark::State& state) {
  const core::Slots slots = ramp();
  render::frame::FrameOpts opts;
  opts.head = "theme dusk";
  opts.width = static_cast<std::size_t>(state.range(0));
  opts.height = static_cast<std::size_t>(state.range(1));
  opts.banner = render::frame::BannerMode::Auto;
  for (auto _ : state) {
    benchmark::DoNotOptimize(render::frame::frame(opts, slots, render::frame::Switches{}));
  }
}
BENCHMARK(BM_Frame)->Args({80, 24})->Args({120, 40})->Args({200, 60});

void BM_RefreshAndRender(benchmark::State& state) {
  const auto width = static_cast<std::uint16_t>(state.range(0));
  const auto height = static_cast<std::uint16_t>(state.range(1));
  app::shell::Shell shell(editor::state::EditorState(ramp(), {}),
                          editor::import::ImportState({}, nullptr), std::nullopt);
  shell.set_size(width, height);
  const app::shell::Switches switches;
  for (auto _ : state) {
    shell.refresh(switches);
    term::Buffer buffer(width, height);
    shell.render(buffer);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_RefreshAndRender)->Args({80, 24})->Args({120, 40})->Args({200, 60});

// The session's own steps on a screen that writes to /dev/null: the shell laid out for the size
// and drawn once, as the editor is after its first paint.
class Session {
 public:
  Session(std::uint16_t width, std::uint16_t height)
      : shell_(editor::state::EditorState(ramp(), {}), editor::import::ImportState({}, nullptr),
               std::nullopt),
        null_(::open("/dev/null", O_WRONLY | O_CLOEXEC)),
        screen_(null_, true),
        width_(width),
        height_(height) {
    shell_.set_size(width, height);
    shell_.refresh(switches_);
    first_ = draw();
  }
  ~Session() { ::close(null_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // What the event loop does with one event: handle it, and refresh and draw unless the event
  // could not change anything. The bytes the frame wrote.
  std::size_t event(const term::Event& event) {
    if (app::shell::inert(shell_, event)) return 0;
    app::shell::handle_event(shell_, event);
    shell_.refresh(switches_);
    return draw();
  }

  // The bytes of the first paint.
  std::size_t first() const { return first_; }

  // A refresh and a draw whatever happened.
  std::size_t frame() {
    shell_.refresh(switches_);
    return draw();
  }

 private:
  std::size_t draw() {
    term::Buffer& canvas = screen_.canvas(width_, height_);
    shell_.render(canvas);
    const std::size_t bytes = screen_.frame(canvas).size();
    benchmark::DoNotOptimize(bytes);
    return bytes;
  }

  app::shell::Shell shell_;
  app::shell::Switches switches_;
  int null_;
  term::Screen screen_;
  std::uint16_t width_;
  std::uint16_t height_;
  std::size_t first_ = 0;
};

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({80, 24})->Args({160, 50})->Args({240, 70});
}

// Pointer motion over the screen: nothing changes, nothing is written.
void BM_IdleEvent(benchmark::State& state) {
  Session session(static_cast<std::uint16_t>(state.range(0)),
                  static_cast<std::uint16_t>(state.range(1)));
  std::size_t bytes = 0;
  std::uint16_t i = 0;
  for (auto _ : state) {
    ++i;
    bytes += session.event(term::MouseEvent{term::MouseKind::Moved, term::MouseButton::None,
                                            static_cast<std::uint16_t>(i % 40),
                                            static_cast<std::uint16_t>(i % 10)});
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleEvent)->Apply(sizes);

// What the same event would cost if the screen were rebuilt and diffed anyway.
void BM_UnchangedFrame(benchmark::State& state) {
  Session session(static_cast<std::uint16_t>(state.range(0)),
                  static_cast<std::uint16_t>(state.range(1)));
  std::size_t bytes = 0;
  for (auto _ : state)
    bytes += session.frame();
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnchangedFrame)->Apply(sizes);

// A one-step hue nudge, up and down in turn: the key, the refresh, the render and the diff.
void BM_Nudge(benchmark::State& state) {
  Session session(static_cast<std::uint16_t>(state.range(0)),
                  static_cast<std::uint16_t>(state.range(1)));
  std::size_t bytes = 0;
  bool up = false;
  for (auto _ : state) {
    up = !up;
    bytes += session.event(term::KeyEvent{term::KeyCode::character(up ? U'w' : U'e')});
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Nudge)->Apply(sizes);

// The first frame of a session: the shell laid out, rendered and sent whole.
void BM_FirstPaint(benchmark::State& state) {
  const auto width = static_cast<std::uint16_t>(state.range(0));
  const auto height = static_cast<std::uint16_t>(state.range(1));
  std::size_t bytes = 0;
  for (auto _ : state) {
    Session session(width, height);
    bytes += session.first();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstPaint)->Apply(sizes);

}  // namespace
