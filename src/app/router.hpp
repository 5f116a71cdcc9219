#pragma once

#include <string_view>

#include "app/shell.hpp"

// Who gets a key of the full-screen session: the import browser while it is open, the shell for
// the section keys and the import key in the main view, else the editor; then what the editor
// asked of the shell (ending the session, opening the import browser) is carried out.
namespace tintra::app::router {

// Routes one key name; true when the session must end. Clicks on buttons and headers come
// through here too, so a click and its key always do the same thing.
bool route_key(shell::Shell& shell, std::string_view key);

// The import browser's Enter: creates the selected themes through the shell's import writer,
// shows the outcome, adopts the first imported theme into a session without one, and closes the
// browser. With nothing imported and nothing to say the browser stays open.
void confirm_popup(shell::Shell& shell);

// Opens the import browser with its list scrolled anew.
void open_browser(shell::Shell& shell);

}  // namespace tintra::app::router
