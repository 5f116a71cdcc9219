#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tintra::library {

// One environment variable as raw bytes, none when absent. Functions that read the environment
// take one of these so that tests can hand them a table instead of the process environment.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> process_env(std::string_view name);

// The value of a variable that counts as set: present, valid UTF-8 and not empty.
std::optional<std::string> env_set(const EnvLookup& env, std::string_view name);

}  // namespace tintra::library
