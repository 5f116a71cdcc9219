#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace tintra::testing {

// Saves the named environment variables and puts them back (or removes them) when it goes out
// of scope, so a test can set or unset them freely.
class EnvGuard {
 public:
  explicit EnvGuard(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

  // Only variables named at construction may be changed, so none escapes restoration.
  void set(const std::string& name, const std::string& value) const {
    check(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) const {
    check(name);
    ::unsetenv(name.c_str());
  }

 private:
  void check(const std::string& name) const {
    if (!saved_.contains(name)) throw std::logic_error("EnvGuard does not guard " + name);
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// Changes the working directory and goes back to the old one when it goes out of scope.
class CwdGuard {
 public:
  explicit CwdGuard(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CwdGuard() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  CwdGuard(const CwdGuard&) = delete;
  CwdGuard& operator=(const CwdGuard&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace tintra::testing
