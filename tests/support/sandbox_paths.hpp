#pragma once

#include <string>

namespace tintra::testing {

// Where the files of a `BinaryRun` sandbox lie, relative to its directory.
inline const std::string KITTY = "home/.config/kitty/kitty.conf";
inline const std::string GHOSTTY = "home/.config/ghostty/config";
inline const std::string ALACRITTY = "home/.config/alacritty/alacritty.toml";
inline const std::string THEMES = "home/.config/tintra/themes/";
inline const std::string STATE = "home/.config/tintra/state.toml";

}  // namespace tintra::testing
