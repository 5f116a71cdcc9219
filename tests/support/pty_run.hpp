#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tintra::testing {

// What one run on a pseudo-terminal left behind: everything the terminal showed (standard
// output and the echo of what was typed) and, apart, standard error.
struct PtyResult {
  std::string screen;
  std::string err;
  int status = -1;
};

// Runs the built program with standard input and output on a new pseudo-terminal (its
// controlling terminal) and standard error on a pipe. `typed` is queued on the terminal before
// the program starts, so it must end every line the program reads: the program would wait
// otherwise. A line of "\x04" alone reads as the end of input.
inline PtyResult run_on_pty(const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env, const std::string& cwd,
                            const std::string& typed) {
  std::vector<std::string> argv_text{TINTRA_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text;
  for (const auto& [k, v] : env)
    env_text.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  for (auto& t : argv_text)
    argv.push_back(t.data());
  argv.push_back(nullptr);
  for (auto& t : env_text)
    envp.push_back(t.data());
  envp.push_back(nullptr);

  int master = -1, slave = -1, err[2];
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || ::pipe(err) != 0)
    throw std::runtime_error("openpty failed");
  if (::write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
    throw std::runtime_error("typing failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(err[1], 2);
    ::close(master);
    ::close(slave);
    ::close(err[0]);
    ::close(err[1]);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(err[1]);
  PtyResult result;
  int fds[2] = {master, err[0]};
  std::string* into[2] = {&result.screen, &result.err};
  while (fds[0] >= 0 || fds[1] >= 0) {
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || p[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i], buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // A terminal whose other side has closed reads as an error (EIO), not as the end.
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

}  // namespace tintra::testing
