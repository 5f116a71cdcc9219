#pragma once

#include <string>

#include "support/env_guard.hpp"
#include "support/fake_env.hpp"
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

  // The same two variables as a table for code that takes an environment lookup, the `extra`
  // ones added.
  library::EnvLookup lookup(std::map<std::string, std::string, std::less<>> extra = {}) const {
    extra.try_emplace("HOME", (dir / "home").string());
    extra.try_emplace("XDG_CONFIG_HOME", config());
    return fake_env(std::move(extra));
  }

  std::string config() const { return (dir / "config").string(); }
  std::string themes() const { return config() + "/tintra/themes"; }
  std::string theme(const std::string& name) const { return themes() + "/" + name + ".toml"; }
};

}  // namespace tintra::testing
