#pragma once

#include <string>

#include "library/backend.hpp"
#include "support/tempdir.hpp"

namespace tintra::testing {

// A scratch directory that this process fences as it fences "/etc", for the length of a test: a
// test reaches a system directory of its own, and never writes to the real "/etc".
class SystemDir {
 public:
  SystemDir() { library::backend::fence_also_for_tests(dir_.str()); }
  ~SystemDir() { library::backend::fence_also_for_tests(""); }
  SystemDir(const SystemDir&) = delete;
  SystemDir& operator=(const SystemDir&) = delete;

  std::string path() const { return dir_.str(); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

}  // namespace tintra::testing
