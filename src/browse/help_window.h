// The help window: every key of the list, the full view and play, in a dialog that Esc or Enter
// closes.
#pragma once

#include <string_view>

namespace browse {

// The help text, one key a line.
std::string_view HelpText();

// Shows the help window modally over the application's desktop.
void ShowHelp();

}  // namespace browse
