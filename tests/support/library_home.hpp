#pragma once

#include <map>
#include <string>

#include "support/fake_env.hpp"
#include "support/tempdir.hpp"

namespace tintra::testing {

// A configuration home of its own: an environment whose HOME and XDG_CONFIG_HOME point into a
// fresh temporary directory, so the theme library lands at `config/tintra`. The process's own
// environment is never changed; code under test gets `lookup()`.
struct LibraryHome {
  TempDir dir;
  // HOME, XDG_CONFIG_HOME and whatever else a test sets.
  EnvTable env;

  LibraryHome() {
    env.set("HOME", (dir / "home").string());
    env.set("XDG_CONFIG_HOME", config());
  }

  // The table as an environment, as it stands now, the `extra` variables added (they win).
  library::EnvLookup lookup(std::map<std::string, std::string, std::less<>> extra = {}) const {
    return env.with(std::move(extra));
  }

  std::string config() const { return (dir / "config").string(); }
  std::string themes() const { return config() + "/tintra/themes"; }
  std::string theme(const std::string& name) const { return themes() + "/" + name + ".toml"; }
};

}  // namespace tintra::testing
