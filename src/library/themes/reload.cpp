#include "library/themes/reload.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <limits>
#include <system_error>

#include "core/text.hpp"

namespace tintra::library::themes {
namespace {

namespace fs = std::filesystem;
namespace text = core::text;

// At most this many ancestors are looked at, so a table whose parents loop cannot hang the walk.
constexpr int MAX_ANCESTORS = 64;

std::optional<std::string> read_text(const fs::path& path) {
  return read_entry(AT_FDCWD, path.c_str());
}

std::optional<std::string> read_lossy(const fs::path& path) {
  auto bytes = read_text(path);
  if (!bytes) return std::nullopt;
  return text::lossy(*bytes);
}

fs::path proc_file(const fs::path& root, std::uint32_t pid, const char* name) {
  return root / std::to_string(pid) / name;
}

// ASCII digits with an optional leading "+"; none when the number does not fit 32 bits.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || !std::ranges::all_of(s, text::is_ascii_digit)) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The pieces of the text between runs of white space.
std::vector<std::string_view> pieces(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size();) {
    const text::Decoded d = text::decode_at(s, i);
    if (d.valid && text::is_unicode_space(d.cp)) {
      if (i > start) out.push_back(s.substr(start, i - start));
      start = i + d.len;
    }
    i += d.len;
  }
  if (start < s.size()) out.push_back(s.substr(start));
  return out;
}

// The parent's pid from "stat": the command name in parentheses may itself hold ")" and blanks,
// so only the text after the last ")" is split (state first, parent second).
std::optional<std::uint32_t> parent_of(const fs::path& root, std::uint32_t pid) {
  const auto stat = read_text(proc_file(root, pid, "stat"));
  if (!stat || !text::is_valid_utf8(*stat)) return std::nullopt;
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  const auto fields = pieces(std::string_view(*stat).substr(close + 1));
  if (fields.size() < 2) return std::nullopt;
  return parse_u32(fields[1]);
}

bool comm_is(const fs::path& root, std::uint32_t pid, std::string_view name) {
  const auto comm = read_lossy(proc_file(root, pid, "comm"));
  return comm && text::trim(*comm) == name;
}

// The value of a "Name:" line of "status": its fields after the colon.
std::optional<std::vector<std::string_view>> status_fields(std::string_view status,
                                                           std::string_view name) {
  for (std::size_t start = 0; start < status.size();) {
    std::size_t end = status.find('\n', start);
    if (end == std::string_view::npos) end = status.size();
    const std::string_view line = status.substr(start, end - start);
    if (line.starts_with(name) && line.substr(name.size()).starts_with(':')) {
      return pieces(line.substr(name.size() + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

// True when the process is a whole one (not one thread of another program: /proc answers for
// thread ids too) whose real and effective user are `uid`, the user who would send the signal.
bool own_process(const ProcessDir& process, std::uint32_t uid) {
  const auto status = process.read("status");
  if (!status || !text::is_valid_utf8(*status)) return false;
  const auto tgid = status_fields(*status, "Tgid");
  if (!tgid || tgid->size() != 1 || parse_u32(tgid->front()) != process.pid()) return false;
  // Real, effective, saved and file-system ids, in this order.
  const auto uids = status_fields(*status, "Uid");
  return uids && uids->size() >= 2 && parse_u32((*uids)[0]) == uid && parse_u32((*uids)[1]) == uid;
}

std::uint32_t own_uid() {
  return static_cast<std::uint32_t>(::geteuid());
}

std::optional<ProcessDir> kitty_process(int table, const EnvLookup& env) {
  const auto pid = env_pid("KITTY_PID", env);
  if (!pid) return std::nullopt;
  auto process = ProcessDir::open(table, *pid);
  if (!process) return std::nullopt;
  // A stale KITTY_PID may name any process by now; only one whose name is exactly kitty's is
  // signalled, since SIGUSR1 ends most other programs. A thread of another program may carry
  // that name, and a signal to its id reaches the whole program; another user's kitty is none
  // of ours, even for root.
  auto comm = process->read("comm");
  if (!comm) return std::nullopt;
  if (comm->ends_with('\n')) comm->pop_back();
  if (*comm != "kitty" || !own_process(*process, own_uid())) return std::nullopt;
  return process;
}

bool kitty_env(const EnvLookup& env) {
  return env_set(env, "KITTY_PID") || env_set(env, "KITTY_LISTEN_ON");
}

bool kitty_ancestor(const fs::path& proc_root, std::uint32_t pid) {
  std::uint32_t current = pid;
  for (int i = 0; i < MAX_ANCESTORS; ++i) {
    const auto parent = parent_of(proc_root, current);
    if (!parent || *parent <= 1) return false;
    if (comm_is(proc_root, *parent, "kitty")) return true;
    current = *parent;
  }
  return false;
}

// The process table below a root, opened once.
class Table {
 public:
  explicit Table(const fs::path& root)
      : fd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Whether the table is that of this process's own pid namespace: its "self" names this process
// by the pid it has here, and this process's "status" there lists that one pid. The table of an
// ancestor namespace names this process by another number (which may by chance be the same) and
// lists both.
bool table_is_ours(int table) {
  char target[32];
  const ssize_t n = ::readlinkat(table, "self", target, sizeof target);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return false;
  if (parse_u32(std::string_view(target, static_cast<std::size_t>(n))) !=
      static_cast<std::uint32_t>(::getpid())) {
    return false;
  }
  const auto status = read_entry(table, "self/status");
  // A kernel without pid namespaces has no such line, and no other namespace to be in.
  const auto ids = status ? status_fields(*status, "NSpid") : std::nullopt;
  return !ids || ids->size() == 1;
}

bool is_ghostty_app(const ProcessRow& row) {
  return text::trim(row.comm) == "ghostty" && row.cmdline.contains("ghostty") &&
         row.cmdline.contains("single-instance");
}

const std::vector<std::string> KITTY_RELOAD_COMMAND{"kitty", "@", "load-config"};

}  // namespace

std::optional<std::uint32_t> env_pid(std::string_view var, const EnvLookup& env) {
  const auto value = env_set(env, var);
  // A minus sign can only lead to zero or a negative number, both outside the range.
  if (!value || value->starts_with('-')) return std::nullopt;
  const auto number = parse_u32(*value);
  if (!number || *number < 1 || *number > std::uint32_t{std::numeric_limits<std::int32_t>::max()}) {
    return std::nullopt;
  }
  return number;
}

bool in_kitty(const fs::path& proc_root, std::uint32_t pid, const EnvLookup& env) {
  return kitty_env(env) || kitty_ancestor(proc_root, pid);
}

std::vector<ProcessRow> ghostty_app_rows_proc(const fs::path& proc_root) {
  std::vector<ProcessRow> rows;
  std::error_code ec;
  for (fs::directory_iterator it(proc_root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!std::ranges::all_of(name, text::is_ascii_digit)) continue;
    const auto pid = parse_u32(name);
    if (!pid) continue;
    auto comm = read_lossy(proc_file(proc_root, *pid, "comm"));
    if (!comm) continue;
    auto cmdline = read_lossy(proc_file(proc_root, *pid, "cmdline"));
    if (!cmdline) continue;
    rows.push_back(ProcessRow{*pid, std::move(*comm), std::move(*cmdline)});
  }
  std::ranges::sort(rows);
  return rows;
}

std::optional<std::uint32_t> pick_ghostty_app(std::span<const ProcessRow> rows,
                                              const std::function<bool(std::uint32_t)>& ours) {
  // Only the single-instance application reloads every window; a plain Ghostty process is left
  // alone. A row `ours` refuses is passed over rather than ending the search, so another user's
  // Ghostty can neither be signalled nor hide the user's own behind a lower pid.
  const auto it = std::ranges::find_if(
      rows, [&](const ProcessRow& row) { return is_ghostty_app(row) && ours(row.pid); });
  if (it == rows.end()) return std::nullopt;
  return it->pid;
}

std::optional<ProcessDir> ghostty_app_pid(const fs::path& proc_root, int table) {
  std::optional<ProcessDir> found;
  const auto checked = [&](std::uint32_t pid) {
    auto process = ProcessDir::open(table, pid);
    if (!process) return false;
    // The row was read by its pid, which may name another process by now: what is signalled is
    // what is read through the entry opened here.
    const auto comm = process->read("comm");
    const auto cmdline = process->read("cmdline");
    if (!comm || !cmdline || !is_ghostty_app({pid, text::lossy(*comm), text::lossy(*cmdline)}) ||
        !own_process(*process, own_uid())) {
      return false;
    }
    found = std::move(process);
    return true;
  };
  if (!pick_ghostty_app(ghostty_app_rows_proc(proc_root), checked)) return std::nullopt;
  return found;
}

ReloadRequest reload_request(std::string_view terminal, const fs::path& proc_root,
                             const EnvLookup& env) {
  if (terminal != "kitty" && terminal != "ghostty") return std::monostate{};
  const Table table(proc_root);
  const bool ours = table.fd() >= 0 && table_is_ours(table.fd());
  if (terminal == "kitty") {
    if (auto process = ours ? kitty_process(table.fd(), env) : std::nullopt) {
      return SignalRequest{std::move(*process), SIGNAL_USR1};
    }
    if (kitty_env(env) ||
        (ours && kitty_ancestor(proc_root, static_cast<std::uint32_t>(::getpid())))) {
      return CommandRequest{KITTY_RELOAD_COMMAND};
    }
  } else if (ours) {
    if (auto process = ghostty_app_pid(proc_root, table.fd())) {
      return SignalRequest{std::move(*process), SIGNAL_USR2};
    }
  }
  return std::monostate{};
}

std::string reloaded_line(std::string_view terminal, const ReloadRequest& request) {
  if (const auto* s = std::get_if<SignalRequest>(&request)) {
    return fmt::format("{}: reloaded (config re-read, pid {})", terminal, s->process.pid());
  }
  if (const auto* c = std::get_if<CommandRequest>(&request)) {
    return fmt::format("{}: reloaded ({})", terminal, fmt::join(c->words, " "));
  }
  return {};
}

}  // namespace tintra::library::themes
