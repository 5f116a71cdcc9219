// The program as tests run it when they need a fence of their own: the directory that
// TINTRA_TEST_FENCE names is fenced besides "/etc", so that a test can watch a refusal without
// ever reaching the real "/etc". Built with the tests only; the program itself has no such way.
#include <cstdlib>

#include "cli/entry.hpp"
#include "library/backend.hpp"

int main(int argc, char** argv) {
  if (const char* fence = std::getenv("TINTRA_TEST_FENCE")) {
    tintra::library::backend::fence_also_for_tests(fence);
  }
  return tintra::cli::main_entry(argc, argv);
}
