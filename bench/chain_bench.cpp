// Reading a configuration whose files name themselves and each other over and over: what `import`,
// `show` and a direct save pay to learn the colours the terminal ends with. A name that leads back
// to a file being read, or to one read before, must cost little, so these grow with the files'
// size and no faster; and a chain thousands of files long, which must be read to its end in time
// that grows with its length and no faster, also when it loops back to its start, and so must a
// globinclude fan of thousands of files named again on every line or by every file of it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "library/detect/configuration.hpp"
#include "support/long_chain.hpp"

namespace {

using namespace tintra;
namespace fs = std::filesystem;

// A scratch directory, removed afterwards.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/tintra-chain-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
  }
  ~Scratch() { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  fs::path dir;
};

const library::EnvLookup NO_ENV = [](std::string_view) { return std::optional<std::string>(); };

// kitty.conf with `lines` lines naming b.conf, and b.conf with a colour and as many naming itself.
void BM_KittySelfNamingChain(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  std::string names;
  for (std::size_t i = 0; i < lines; ++i)
    names += "include b.conf\n";
  const Scratch scratch;
  scratch.write("kitty.conf", names);
  scratch.write("b.conf", "background #0b0b0b\n" + names);
  const std::string root = (scratch.dir / "kitty.conf").string();
  const std::string file = (scratch.dir / "b.conf").string();
  for (auto _ : state) {
    const auto colours = library::detect::configuration_colours("kitty", file, root, NO_ENV);
    if (colours.size() != 1) state.SkipWithError("wrong colours");
    benchmark::DoNotOptimize(colours);
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(lines));
}
BENCHMARK(BM_KittySelfNamingChain)
    ->Arg(1024)
    ->Arg(4097)
    ->Arg(8194)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Five Alacritty files, each importing itself and every later one `rounds` times.
void BM_AlacrittyChainImportingOverAndOver(benchmark::State& state) {
  const auto rounds = static_cast<std::size_t>(state.range(0));
  const Scratch scratch;
  const std::string names[] = {"alacritty.toml", "b", "c", "d", "e"};
  for (std::size_t at = 0; at < 5; ++at) {
    std::string imports;
    for (std::size_t round = 0; round < rounds; ++round) {
      for (std::size_t next = at == 0 ? 1 : at; next < 5; ++next)
        imports += fmt::format("\"{}\",", names[next]);
    }
    scratch.write(names[at], fmt::format("import = [{}]\n[colors.normal]\nred = \"#0000{:02x}\"\n",
                                         imports, at));
  }
  const std::string root = (scratch.dir / names[0]).string();
  const std::string file = (scratch.dir / names[1]).string();
  for (auto _ : state) {
    const auto colours = library::detect::configuration_colours("alacritty", file, root, NO_ENV);
    if (colours.size() != 1) state.SkipWithError("wrong colours");
    benchmark::DoNotOptimize(colours);
  }
}
BENCHMARK(BM_AlacrittyChainImportingOverAndOver)->Arg(30)->Arg(120)->Unit(benchmark::kMillisecond);

// Reads `files` from bytes held in memory, from the first, and checks the eight colours they set.
void read_long(benchmark::State& state, const std::vector<library::detect::ChainText>& files,
               std::size_t length) {
  const std::string& root = files.front().path;
  for (auto _ : state) {
    const auto colours =
        library::detect::effective_colours("kitty", root, std::nullopt, files, NO_ENV);
    if (colours.size() != std::min<std::size_t>(length, 8)) state.SkipWithError("wrong colours");
    benchmark::DoNotOptimize(colours);
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(length));
}

// File `at` of a long chain: it stands on disk empty, only because an include names a file that
// exists, and its bytes set a colour and, when there is one, include the file `next`.
library::detect::ChainText long_member(const Scratch& scratch, std::size_t at,
                                       std::optional<std::size_t> next) {
  const std::string name = fmt::format("b{}.conf", at);
  scratch.write(name, "");
  std::string bytes = fmt::format("color{} #{:06x}\n", at % 8, 0x102030 + at);
  if (next) bytes += fmt::format("include b{}.conf\n", *next);
  return {(scratch.dir / name).string(), std::move(bytes)};
}

// `length` kitty files, each setting a colour and including the next.
void BM_KittyLongChain(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const Scratch scratch;
  std::vector<library::detect::ChainText> files;
  for (std::size_t at = 0; at < length; ++at) {
    files.push_back(
        long_member(scratch, at, at + 1 < length ? std::optional(at + 1) : std::nullopt));
  }
  read_long(state, files, length);
}
BENCHMARK(BM_KittyLongChain)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// kitty.conf naming each of `length` files, as `globinclude b*.conf` does, and each of them setting
// a colour and including the next, the last the first: every file is entered from every place in
// the loop, each time with another set of files being read.
void BM_KittyLongLoop(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const Scratch scratch;
  std::vector<library::detect::ChainText> files{{(scratch.dir / "kitty.conf").string(), ""}};
  for (std::size_t at = 0; at < length; ++at) {
    files.front().bytes += fmt::format("include b{}.conf\n", at);
    files.push_back(long_member(scratch, at, (at + 1) % length));
  }
  read_long(state, files, length);
}
BENCHMARK(BM_KittyLongLoop)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A kitty fan of `files` files (`testing::kitty_fan`) laid out on disk and read from kitty.conf,
// checking the colour the terminal ends with.
void read_fan(benchmark::State& state, testing::Fan shape) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Scratch scratch;
  for (const auto& [name, text] : testing::kitty_fan(shape, count))
    scratch.write(name, text);
  const std::string root = (scratch.dir / "kitty.conf").string();
  const std::string file = (scratch.dir / testing::fan_name(1)).string();
  const core::SlotMap expected{
      {testing::FAN_SLOT, testing::fan_colour(testing::fan_winner(shape, count))}};
  for (auto _ : state) {
    const auto colours = library::detect::configuration_colours("kitty", file, root, NO_ENV);
    if (colours != expected) state.SkipWithError("wrong colours");
    benchmark::DoNotOptimize(colours);
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(count));
}

// kitty.conf with as many lines `globinclude f*.conf` as there are files.
void BM_KittyGlobLinesFan(benchmark::State& state) {
  read_fan(state, testing::Fan::LINES);
}
BENCHMARK(BM_KittyGlobLinesFan)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// kitty.conf naming every file once with `globinclude f*.conf`, and each file naming them all
// again after its colour.
void BM_KittyGlobEachFan(benchmark::State& state) {
  read_fan(state, testing::Fan::EACH_COLOUR_FIRST);
}
BENCHMARK(BM_KittyGlobEachFan)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
