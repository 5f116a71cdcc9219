#include "cli/fd_stream.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <ostream>

namespace tintra::cli {
namespace {

std::string read_available(int fd) {
  std::string got;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0)
    got.append(buf, static_cast<std::size_t>(n));
  return got;
}

TEST(FdWriter, LineBufferedOutputGoesOutAtEachLineEnd) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  {
    FdWriter buffer(fds[1], FdWriter::Flush::EachLine);
    std::ostream out(&buffer);
    out << "par" << std::string("tial");
    EXPECT_EQ(read_available(fds[0]), "");
    out << " line\nnext";
    EXPECT_EQ(read_available(fds[0]), "partial line\n");
    out.flush();
    EXPECT_EQ(read_available(fds[0]), "next");
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(FdWriter, AGoneReaderLeavesTheStreamGood) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  {
    FdWriter buffer(fds[1], FdWriter::Flush::EachWrite);
    std::ostream out(&buffer);
    out << "lost\n";
    out.flush();
    EXPECT_TRUE(out.good());
  }
  ::close(fds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace tintra::cli
