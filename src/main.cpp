#include <cstdio>
#include <cstring>
#include <exception>

#include "core/error.hpp"

int main(int argc, char** argv) {
  try {
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
      std::fputs("tintra " TINTRA_VERSION "\n", stdout);
      return 0;
    }
    std::fputs("usage: tintra [ACTION] [NAME] [OPTIONS]\n", stderr);
    std::fputs("tintra: the commands are not part of this build yet\n", stderr);
    return 1;
  } catch (const tintra::core::InternalError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 101;
  }
}
