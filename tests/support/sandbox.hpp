#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/tempdir.hpp"

namespace tintra::testing {

// What a program under test gets to see: a temporary HOME and XDG_CONFIG_HOME, PATH, and
// nothing else of the test's own environment. Variables and files are added per test.
class Sandbox {
 public:
  Sandbox() {
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(config_home());
    env_["HOME"] = home().string();
    env_["XDG_CONFIG_HOME"] = config_home().string();
    env_["PATH"] = "/usr/bin:/bin";
  }

  std::filesystem::path home() const { return dir_ / "home"; }
  std::filesystem::path config_home() const { return dir_ / "home/.config"; }
  const TempDir& dir() const { return dir_; }

  // Sets or, with nothing, removes one variable of the program's environment.
  void set_env(const std::string& name, std::optional<std::string> value) {
    if (value) {
      env_[name] = *value;
    } else {
      env_.erase(name);
    }
  }

  const std::map<std::string, std::string>& variables() const { return env_; }

  // The environment as "NAME=value" texts.
  std::vector<std::string> environment() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : env_)
      out.push_back(k + "=" + v);
    return out;
  }

  // Pointers to the texts followed by a null pointer, as exec wants them.
  static std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts)
      out.push_back(t.data());
    out.push_back(nullptr);
    return out;
  }

 private:
  TempDir dir_;
  std::map<std::string, std::string> env_;
};

}  // namespace tintra::testing
