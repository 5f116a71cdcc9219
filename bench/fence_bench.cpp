// What the write fence costs with many mounts inside /etc: working out where /etc shows from the
// mount table, paid once per command and again when the mounts change, must grow with the
// table's length and no faster; each fenced open after that pays the same whatever the table.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "library/backend.hpp"
#include "library/files/mount_table.hpp"

namespace {

using namespace tintra::library::backend;

// A mountinfo text: the root file system, a scratch tmpfs, and `count` bind mounts of one
// directory of it below "/etc", as a container host or a test rig may hold.
std::string mountinfo(std::size_t count) {
  std::string out =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
      "23 22 0:50 / /scratch rw,relatime shared:2 - tmpfs tintra-bench rw,size=65536k\n";
  for (std::size_t i = 0; i < count; ++i) {
    out += fmt::format(
        "{} 23 0:50 /shown /etc/tintra-mounts/{} rw,relatime shared:2 - tmpfs tintra-bench "
        "rw,size=65536k\n",
        100 + i, i);
  }
  return out;
}

// Every path a directory of its own, told apart by its name, as stat would tell them apart but
// without the disk: the table's paths need not exist.
std::optional<FileId> id_by_name(const std::string& path) {
  return FileId{1, std::hash<std::string>{}(path)};
}

// The table read and indexed, and the fence worked out from it.
void BM_FenceFromMountTable(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::string text = mountinfo(count);
  const std::vector<std::string> fenced{std::string(files::FENCED_DIR)};
  for (auto _ : state) {
    const files::MountTable table(text);
    const files::Fences fences = files::fences_of(table, fenced, id_by_name);
    // "/etc" and each mount point.
    if (fences.ids.size() != count + 1) state.SkipWithError("wrong fence");
    benchmark::DoNotOptimize(fences);
  }
}
BENCHMARK(BM_FenceFromMountTable)
    ->Arg(0)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

// A fenced question once the fence is known, against this machine's own mount table: a poll of
// the table's file and the fenced directories' identities tell that it still holds.
void BM_FencedQueryKnown(benchmark::State& state) {
  char pattern[] = "/tmp/tintra-fence-bench-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  const std::string file = dir + "/kitty.conf";
  in_fenced_dir(file);
  for (auto _ : state) {
    if (in_fenced_dir(file)) state.SkipWithError("a scratch file fenced");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FencedQueryKnown)->Unit(benchmark::kMicrosecond);

}  // namespace
