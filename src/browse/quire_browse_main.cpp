// quire-browse: art packs and folders in the terminal, with SAUCE columns, previews, the full
// picture and play.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "browse/browse_app.h"
#include "browse/browse_options.h"
#include "browse/list_model.h"
#include "console/console.h"
#include "console/graphics_support.h"
#include "console/tty_driver.h"
#include "console/tty_sink.h"
#include "console/tty_state.h"
#include "player/play_options.h"
#include "profile.h"
#include "support/command_line.h"
#include "support/terminate.h"
#include "support/write_all.h"

namespace {

constexpr std::string_view kProgram = "quire-browse";

void WriteStderr(std::string_view text) {
  WriteAll(STDERR_FILENO, text);
}

}  // namespace

int main(int argc, char** argv) {
  InstallFaultHandlers();
  // A reader that has gone (`quire-browse --help | head`) makes a failed write, said as
  // quire-convert and quire-play say it.
  ::signal(SIGPIPE, SIG_IGN);
  const browse::BrowseCommandLine command = browse::ParseBrowseCommandLine(argc, argv);
  command_line::EndUnlessRun(kProgram, command.action, command.error, browse::BrowseHelp());

  // The path is listed before the terminal is touched, so a wrong one costs nothing.
  browse::ListModel model;
  const browse::ListModel::Result opened = model.Open(command.path);
  if (!opened.error.empty()) {
    WriteStderr(std::string(kProgram) + ": " + player::Printable(command.path) + ": " +
                player::Printable(opened.error) + "\n");
    Halt(1);
  }

  // A terminal closed under the browser (nohup, a closed window) ends it without a fault report.
  console::tty::SetQuietLoss();
  console::Console& console =
      console::StartConsole(0, {profile::kBreakChecking, profile::kBellNeedsDesktop});
  // Asked once, before the framework reads keys: which images the terminal draws.
  console::ProgramTerminal().SetGraphics(console::DetectGraphics());
  {
    browse::BrowseApp app(console::StartTerminalDriver, console, model, opened.file, command.baud);
    app.Run();
  }
  Halt(0);
}
