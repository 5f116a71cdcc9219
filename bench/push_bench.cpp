// A push into a large kitty configuration: how often the push reads the file and how much memory
// it holds beyond the file itself. Both are reported as multiples of the file's size: "reads" is
// the bytes the process read (from /proc/self/io) over the size, "peak_x" the most heap the push
// held at once over the size. A program of its own, as it counts every allocation.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <fmt/format.h>

#include "core/slots.hpp"
#include "library/backend.hpp"
#include "library/themes/push.hpp"

namespace {

// Every heap block the program holds, counted by its usable size, and the most held since the
// last `reset_peak`.
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

void* counted(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t now =
      held.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t top = peak.load(std::memory_order_relaxed);
  while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
  }
  return p;
}

void uncounted(void* p) noexcept {
  if (p == nullptr) return;
  held.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  return counted(size);
}
void* operator new[](std::size_t size) {
  return counted(size);
}
void operator delete(void* p) noexcept {
  uncounted(p);
}
void operator delete[](void* p) noexcept {
  uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
  uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  uncounted(p);
}

namespace {

using namespace tintra;
namespace fs = std::filesystem;

// Bytes this process has read through read(2) and its kin so far.
std::size_t bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::size_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

// A kitty configuration of about `size` bytes: settings, comments and key maps, with a colour
// line for every kitty colour key now and then.
std::string large_kitty(std::size_t size) {
  std::string out;
  out.reserve(size + 256);
  for (std::size_t n = 0; out.size() < size; ++n) {
    out += fmt::format("# setting block {}\nfont_size {}\nmap ctrl+shift+{} new_tab\n", n,
                       10 + n % 8, n % 26);
    out += fmt::format("color{} #{:06x}\n", n % 16, n % 0xffffff);
    if (n % 64 == 0) out += "background #101010\nforeground #e0e0e0\ncursor #ffffff\n";
  }
  return out;
}

core::SlotMap colours() {
  core::SlotMap out;
  for (std::size_t i = 0; i < core::SLOT_COUNT; ++i)
    out[std::string(core::SLOT_NAMES[i])] = fmt::format("#{:02x}{:02x}{:02x}", i, 2 * i, 3 * i);
  return out;
}

// `tintra use` without `--format` on a home whose only terminal configuration is a kitty.conf of
// the given size in MB.
void BM_PushLargeKitty(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  char pattern[] = "/tmp/tintra-push-bench-XXXXXX";
  const fs::path home = ::mkdtemp(pattern);
  const fs::path conf = home / "cfg/kitty/kitty.conf";
  fs::create_directories(conf.parent_path());
  const std::string text = large_kitty(size);
  const library::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
    if (name == "HOME") return home.string();
    if (name == "XDG_CONFIG_HOME") return (home / "cfg").string();
    return std::nullopt;
  };
  const library::themes::PushOptions options{.theme = "bench", .reload = false};
  const core::SlotMap push = colours();
  const auto ops = library::themes::push_ops_of<library::backend::RealBackend>();
  double reads = 0;
  double extra = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!library::backend::atomic_replace(conf.string(), text)) state.SkipWithError("setup");
    const std::size_t read_before = bytes_read();
    const std::size_t held_before = held.load();
    peak.store(held_before);
    state.ResumeTiming();
    const auto result = library::themes::push_with(ops, push, options, {}, {}, env);
    state.PauseTiming();
    if (!result || result->pushed.empty()) state.SkipWithError("push failed");
    reads = static_cast<double>(bytes_read() - read_before) / static_cast<double>(text.size());
    extra = static_cast<double>(peak.load() - held_before) / static_cast<double>(text.size());
    state.ResumeTiming();
  }
  state.counters["reads"] = reads;
  state.counters["peak_x"] = extra;
  fs::remove_all(home);
}
BENCHMARK(BM_PushLargeKitty)
    ->Arg(16)
    ->Arg(64)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
