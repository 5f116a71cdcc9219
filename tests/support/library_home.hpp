#pragma once

#include <string>

#include "support/env_guard.hpp"
#include "support/tempdir.hpp"

namespace tintra::testing {

// A configuration home of its own: HOME and XDG_CONFIG_HOME point into a fresh temporary
// directory for as long as the object lives, so the theme library lands at `config/tintra`.
struct LibraryHome {
  TempDir dir;
  EnvGuard env{"HOME", "XDG_CONFIG_HOME"};

  LibraryHome() {
    env.set("HOME", (dir / "home").string());
    env.set("XDG_CONFIG_HOME", (dir / "config").string());
  }

  std::string config() const { return (dir / "config").string(); }
  std::string themes() const { return config() + "/tintra/themes"; }
  std::string theme(const std::string& name) const { return themes() + "/" + name + ".toml"; }
};

}  // namespace tintra::testing
