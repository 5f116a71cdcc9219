#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "library/env.hpp"

namespace tintra::testing {

// An environment made of the given variables only.
inline library::EnvLookup fake_env(std::map<std::string, std::string, std::less<>> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Variables a test sets and unsets, handed to the code under test as an environment instead of
// changing the process's own.
class EnvTable {
 public:
  void set(const std::string& name, const std::string& value) { vars_[name] = value; }
  void unset(const std::string& name) { vars_.erase(name); }

  // The table as an environment, the `extra` variables added (they win over the table's).
  library::EnvLookup with(std::map<std::string, std::string, std::less<>> extra = {}) const {
    extra.insert(vars_.begin(), vars_.end());
    return fake_env(std::move(extra));
  }

 private:
  std::map<std::string, std::string, std::less<>> vars_;
};

}  // namespace tintra::testing
