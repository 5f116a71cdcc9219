#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace tintra::cli {

// An output buffer over a file descriptor whose writes never fail: bytes the descriptor refuses
// (a closed pipe, a full disk) are dropped, so the stream stays good and a lost reader never
// changes what the program does or the status it ends with.
class FdWriter : public std::streambuf {
 public:
  // When the buffered bytes go out: at the end of every line, or at every write.
  enum class Flush { EachLine, EachWrite };

  FdWriter(int fd, Flush flush) : fd_(fd), flush_(flush) {}
  ~FdWriter() override { sync(); }
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void drain(std::size_t count);

  int fd_;
  Flush flush_;
  std::string pending_;
};

}  // namespace tintra::cli
