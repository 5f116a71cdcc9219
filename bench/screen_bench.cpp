// Every key press rebuilds the whole screen model and draws it; these measure that per-key work.
#include <benchmark/benchmark.h>

#include "app/shell.hpp"
#include "core/slots.hpp"
#include "library/themes/ramp.hpp"
#include "render/frame.hpp"
#include "term/buffer.hpp"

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

}  // namespace
