#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace tintra::app::shell {

// The full-screen session: the editor, the import browser and the screen model.
class Shell;

// Runs one full-screen session on the shell and hands it back when the user quits, or gives the
// terminal layer's error (the shell is then lost). Replacing it runs a session without a
// terminal. The shell moves through it whole, owned by the pointer.
using SessionRunner = std::move_only_function<std::expected<std::unique_ptr<Shell>, std::string>(
    std::unique_ptr<Shell>)>;

}  // namespace tintra::app::shell
