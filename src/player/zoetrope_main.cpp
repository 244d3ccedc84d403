// zoetrope: plays an ANSI file on the console while it reads it, so pictures that draw over
// themselves play as animations. No timing of its own: the pace is the console's.
#include <string_view>

#include "console/console.h"
#include "player/interpreter.h"
#include "player/play_file.h"
#include "profile.h"
#include "support/file_name.h"
#include "support/platform.h"
#include "support/terminate.h"

int main(int argc, char** argv) {
  InstallFaultHandlers();
  console::Console& console =
      console::StartConsole(80, {profile::kBreakChecking, profile::kBellNeedsDesktop});

  console.ConsoleWrite("\r\nanimated ansi viewer\r\n");
  console.ConsoleWrite("by the quire project\r\n");

  const ByteString argument = FirstArgument(argc, argv);
  if (argument.empty()) {
    console.ConsoleWrite("usage: zoetrope <filename.ext>\r\n");
    Halt(0);
  }
  if (!FileExists(argument)) {
    console.ConsoleWrite("[");
    console.ConsoleWrite(argument.view());
    console.ConsoleWrite("] is NOT found!\r\n");
    Halt(0);
  }

  console.ConsoleClear();
  console.ConsoleHideCursor();
  player::Interpreter interpreter(console);
  // The console acts on the break key at a write; an empty one lets it act while the file is
  // awaited too (a FIFO without a writer, a slow device).
  player::PlayFile(HostFileName(argument), interpreter,
                   [&console] { console.ConsoleWrite(std::string_view()); });
  Halt(0);
}
