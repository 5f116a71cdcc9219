#include "cli/entry.hpp"

int main(int argc, char** argv) {
  return tintra::cli::main_entry(argc, argv);
}
