#pragma once

#include "library/backend.hpp"

namespace tintra::testing {

// For the length of a test, this process writes as on a file system that has neither a rename
// that never replaces nor hard links (an rclone mount), which a test cannot mount.
class NoExclusiveRename {
 public:
  NoExclusiveRename() { library::backend::no_exclusive_rename_for_tests(true); }
  ~NoExclusiveRename() { library::backend::no_exclusive_rename_for_tests(false); }
  NoExclusiveRename(const NoExclusiveRename&) = delete;
  NoExclusiveRename& operator=(const NoExclusiveRename&) = delete;
};

}  // namespace tintra::testing
