// quire-convert as a whole: one file to standard output, many to a directory with one failing,
// the same files at any -j, SAUCE and its overrides, --info, and the command lines it refuses.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../unit/platform_temp_dir.h"
#include "program_runner.h"
#include "sauce_fixture.h"

namespace {

// The path of the built program, set by the build. RunProgram starts it directly, without a shell
// or a search of PATH.
const std::string kConvert = QUIRE_CONVERT;

// A file that cannot be opened reads as an empty string, so an output that was never written fails
// the comparison with its expected text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two rows that end in a line break, which leaves the cursor in column 1 of row 3, the [1,3] of
// the JSON case.
const std::string kArt = "\x1b[0;1;31mRed\x1b[0;44m Blue \x1b[5;33mblink\x1b[0m\r\nnext\r\n";

TEST(QuireConvert, OneFileGoesToStandardOutputInEachFormat) {
  TempDir dir;
  const std::string file = dir.MakeFile("a.ans", kArt);
  struct Case {
    const char* format;
    const char* expect;  // found in the output
  };
  const Case cases[] = {
      {"utf8", "\x1b[0;91;40mRed\x1b[44m \x1b[37mBlue \x1b[33;5mblink\x1b[0m\n"},
      {"txt", "Red Blue blink\nnext\n"},
      {"html", "<div>Red Blue blink</div>"},
      {"json", "\"rows\":[\"520c650c640c2017"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(kConvert, {"--to", c.format, "--colours", "16", file});
    EXPECT_EQ(run.exit_code, 0) << c.format << run.err;
    EXPECT_NE(run.out.find(c.expect), std::string::npos) << c.format << ": " << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// JSON goes through the same loaders as the other formats: a BIN's bytes are character and
// attribute pairs (an ESC is a glyph), 160 columns unless SAUCE says otherwise.
TEST(QuireConvert, JsonHoldsThePictureTheLoadersRead) {
  TempDir dir;
  std::string bin = std::string("A\x1b[\x1f", 4);
  bin.resize(160 * 2 * 2, '\x07');
  const ProgramRun run = RunProgram(kConvert, {"--to", "json", dir.MakeFile("art.bin", bin)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string head = "{\"cursor\":[0,2],\"textAttr\":7,\"fillAttr\":7,\"rows\":[\"";
  ASSERT_EQ(run.out.rfind(head, 0), 0u) << run.out.substr(0, 200);
  const std::string row = run.out.substr(head.size(), run.out.find('"', head.size()) - head.size());
  EXPECT_EQ(row.size(), 160u * 4);
  EXPECT_EQ(row.substr(0, 8), "411b5b1f");
  EXPECT_EQ(run.out.substr(run.out.size() - 4), "\"]}\n");
}

// "-" reads standard input whole, SAUCE record and all, to standard output, to a file, or beside
// other files as stdin.EXT.
TEST(QuireConvert, DashIsStandardInput) {
  TempDir dir;
  const std::string art = "\x1b[0;5;41mX\x1b[0m\r\n";
  const std::string ice = art + "\x1a" + Sauce("From a pipe", "someone", 80, 1, art.size());
  const std::string other = dir.MakeFile("other.ans", "other\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;         // standard output
    std::string file;        // a file the run writes, under the scratch directory
    std::string file_holds;  // and what it holds
  };
  const Case cases[] = {
      {{"--to", "txt", "-"}, kArt, "Red Blue blink\nnext\n", "", ""},
      // Bare line feeds keep every line, the blank ones too.
      {{"--to", "txt", "-"}, "A\n\nB\n", "A\n\nB\n", "", ""},
      {{"--colours", "16", "-"}, ice, "\x1b[0;37;101mX\x1b[0m\n", "", ""},
      {{"--to", "txt", "-o", dir.path() + "/one.txt", "-"}, "one\r\n", "", "one.txt", "one\n"},
      {{"--to", "txt", "-o", dir.path() + "/many", other, "-"},
       "piped\r\n",
       "",
       "many/stdin.txt",
       "piped\n"},
      {{"--info", "-"}, ice, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const ProgramRun run = RunProgram(kConvert, c.args, c.input);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (c.args.front() == "--info")
      EXPECT_NE(run.out.find("Title: From a pipe\n"), std::string::npos) << run.out;
    else
      EXPECT_EQ(run.out, c.out);
    if (!c.file.empty()) {
      EXPECT_EQ(ReadFile(dir.path() + "/" + c.file), c.file_holds);
    }
  }
  EXPECT_EQ(ReadFile(dir.path() + "/many/other.txt"), "other\n");
}

TEST(QuireConvert, ManyFilesToADirectoryTheFailingOneNamedTheOthersWritten) {
  TempDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i)
    files.push_back(dir.MakeFile("f" + std::to_string(i) + ".ans",
                                 kArt + "file " + std::to_string(i) + "\r\n"));
  // Placed fourth of seven, so that good files come before and after the failure. The name holds a
  // real escape sequence, which the message must show as \x1b: printed raw, it would clear the
  // terminal.
  files.insert(files.begin() + 3, dir.path() + "/missing\x1b[2J.ans");
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    // Each job count gets its own directory, or files left by the first run would hide ones the
    // second failed to write.
    const std::string out = dir.path() + "/out" + jobs;
    std::vector<std::string> args = {"--to", "txt", "-j", jobs, "-o", out};
    args.insert(args.end(), files.begin(), files.end());
    const ProgramRun run = RunProgram(kConvert, args);
    // One failure is enough for status 1, even though the other six files were converted.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "quire-convert: " + dir.path() + "/missing\\x1b[2J.ans: No such file or directory\n");
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(out))
      written.push_back(entry.path().filename().string());
    // The directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(written.begin(), written.end());
    // The exact list also shows that the missing file left no empty output behind.
    EXPECT_EQ(written, (std::vector<std::string>{"f0.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt",
                                                 "f5.txt"}));
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(ReadFile(out + "/f" + std::to_string(i) + ".txt"),
                "Red Blue blink\nnext\nfile " + std::to_string(i) + "\n");
  }
}

// A picture the viewer's engine could not hold within a memory ceiling of 1 MiB (it would end
// with run-time error 203) is art like any other to the converter, in every format: the batch
// converts every file, the tall one whole.
TEST(QuireConvert, APictureTallerThanTheEnginesCeilingConvertsWithTheBatch) {
  TempDir dir;
  std::string tall;
  for (int i = 0; i < 4000; ++i) tall += "\x1b[78Cx\r\n";  // 4000 rows of 79 cells
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i)
    files.push_back(dir.MakeFile("f" + std::to_string(i) + ".ans", "file " + std::to_string(i)));
  files.insert(files.begin() + 2, dir.MakeFile("tall.ans", tall));
  for (const char* to : {"txt", "json", "png"}) {
    SCOPED_TRACE(to);
    const std::string out = dir.path() + "/out-" + to;
    std::vector<std::string> args = {"--to", to, "-j", "2", "-o", out};
    args.insert(args.end(), files.begin(), files.end());
    const ProgramRun run = RunProgram(kConvert, args, "", {"QUIRE_MEMORY_CEILING=1"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(out))
      written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    const std::string ext = std::string(".") + to;
    EXPECT_EQ(written, (std::vector<std::string>{"f0" + ext, "f1" + ext, "f2" + ext, "f3" + ext,
                                                 "tall" + ext}));
  }
  std::string rows;
  for (int i = 0; i < 4000; ++i) rows += std::string(78, ' ') + "x\n";
  EXPECT_EQ(ReadFile(dir.path() + "/out-txt/tall.txt"), rows);
}

// Outputs are named in the order of the command line, also with two jobs. The second and third
// "pic" become pic-2 and pic-3, since .ans and .asc both turn into .txt. The real pic-2.ans then
// finds its name taken and becomes pic-2-2.
TEST(QuireConvert, FilesOfTheSameNameGetNumberedOutputs) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/x");
  std::filesystem::create_directory(dir.path() + "/y");
  const std::string a = dir.MakeFile("pic.ans", "one\r\n");
  const std::string b = dir.MakeFile("x/pic.ans", "two\r\n");
  const std::string c = dir.MakeFile("y/pic.asc", "three\r\n");
  const std::string d = dir.MakeFile("pic-2.ans", "four\r\n");
  const ProgramRun run =
      RunProgram(kConvert, {"--to", "txt", "-j", "2", "-o", dir.path() + "/out", a, b, c, d});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.path() + "/out/pic.txt"), "one\n");
  EXPECT_EQ(ReadFile(dir.path() + "/out/pic-2.txt"), "two\n");
  EXPECT_EQ(ReadFile(dir.path() + "/out/pic-3.txt"), "three\n");
  EXPECT_EQ(ReadFile(dir.path() + "/out/pic-2-2.txt"), "four\n");
}

TEST(QuireConvert, SauceDecidesIceAndTitleUnlessTold) {
  TempDir dir;
  // The art sets blink on a red background. With iCE colours the blink bit means a bright
  // background, 101; without them it stays red with blink, 41;5.
  const std::string art = "\x1b[0;5;41mX\x1b[0m\r\n";
  const std::string file =
      dir.MakeFile("ice.ans", art + "\x1a" + Sauce("Ice & Fire", "someone", 80, 1, art.size()));
  struct Case {
    std::vector<std::string> options;
    const char* expect;
  };
  const Case cases[] = {
      {{}, "\x1b[0;37;101mX"},             // iCE from SAUCE: a bright red background
      {{"--no-ice"}, "\x1b[0;37;41;5mX"},  // blink
      {{"--ice"}, "\x1b[0;37;101mX"},
  };
  for (const Case& c : cases) {
    // The 16-colour output writes plain SGR codes, which the expected strings can spell out.
    std::vector<std::string> args = {"--colours", "16"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(file);
    const ProgramRun run = RunProgram(kConvert, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.expect) + "\x1b[0m\n");
    // The record itself never shows.
    EXPECT_EQ(run.out.find("SAUCE"), std::string::npos);
  }
  const ProgramRun html = RunProgram(kConvert, {"--to", "html", file});
  // The ampersand must be escaped in the page's title, while --info prints it as it is.
  EXPECT_NE(html.out.find("<title>Ice &amp; Fire by someone</title>"), std::string::npos);
  const ProgramRun info = RunProgram(kConvert, {"--info", file});
  EXPECT_EQ(info.exit_code, 0);
  EXPECT_NE(info.out.find("Title: Ice & Fire\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Author: someone\n"), std::string::npos);
  EXPECT_NE(info.out.find("iCE colours: yes\n"), std::string::npos);
}

TEST(QuireConvert, WidthFromSauceOrTheCommandLine) {
  TempDir dir;
  const std::string art(100, 'w');
  const std::string file =
      dir.MakeFile("wide.ans", art + "\x1a" + Sauce("", "", 100, 0, art.size()));
  // At 100 columns the art is one row. With --width 80 the engine wraps it, so the last 20
  // characters move to a second row and none are lost.
  EXPECT_EQ(RunProgram(kConvert, {"--to", "txt", file}).out, art + "\n");
  EXPECT_EQ(RunProgram(kConvert, {"--to", "txt", "--width", "80", file}).out,
            art.substr(0, 80) + "\n" + art.substr(80) + "\n");
}

TEST(QuireConvert, PngOfTheRightSize) {
  TempDir dir;
  const std::string file = dir.MakeFile("a.ans", kArt);
  const std::string png = dir.path() + "/a.png";
  const ProgramRun run = RunProgram(kConvert, {"--to", "png", "-o", png, file});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  png_image image{};
  // libpng's simplified interface refuses an image whose version is not set before the first call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str())) << image.message;
  // 80 columns of 8 pixels make 640. Rows are 16 pixels high, and the two rows of art need at
  // least 32.
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height % 16, 0u);
  EXPECT_GE(image.height, 32u);
  png_image_free(&image);

  // QUIRE_FONT replaces the usual font. If it cannot be used the conversion fails with status 1,
  // not with the status 2 of a wrong command line.
  const ProgramRun no_font =
      RunProgram(kConvert, {"--to", "png", "-o", png, file}, "", {"QUIRE_FONT=/nonexistent.psf"});
  EXPECT_EQ(no_font.exit_code, 1);
  EXPECT_NE(no_font.err.find("cannot use the font /nonexistent.psf"), std::string::npos)
      << no_font.err;
}

// An image or a page ends with the last row the art drew into: not with the empty rows a final
// line break leaves the cursor in, but a row of blanks on a colour is the art's.
TEST(QuireConvert, ImagesAndPagesEndWithTheLastDrawnRow) {
  struct Case {
    const char* art;
    unsigned rows;
    std::uint32_t bottom_left;  // the colour of the last row's first pixel, 0xRRGGBB
  };
  const Case cases[] = {
      {"one\r\n", 1, 0x000000},
      {"one\r\n\r\n\r\n", 1, 0x000000},
      {"a\r\n\x1b[44m   \x1b[0m\r\n", 2, 0x0000AA},
      {"\x1b[5;1H\x1b[41m \x1b[0m\r\n\r\n", 5, 0xAA0000},
      {"", 1, 0x000000},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.art)));
    const std::string file = dir.MakeFile("a.ans", c.art);
    const std::string png = dir.path() + "/a.png";
    ASSERT_EQ(RunProgram(kConvert, {"--to", "png", "-o", png, file}).exit_code, 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str())) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 16 * c.rows);
    const std::size_t at = (image.height - 1) * image.width * 3;
    EXPECT_EQ(static_cast<std::uint32_t>(pixels[at] << 16 | pixels[at + 1] << 8 | pixels[at + 2]),
              c.bottom_left);

    const ProgramRun html = RunProgram(kConvert, {"--to", "html", file});
    const std::size_t pre = html.out.find("<pre>"), end = html.out.find("</pre>");
    ASSERT_NE(end, std::string::npos) << html.out;
    // One block of text a row.
    int rows = 0;
    for (std::size_t at = pre; (at = html.out.find("<div>", at)) < end; at += 5) ++rows;
    EXPECT_EQ(rows, c.rows);
  }
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Refused(const std::string& message) {
  return "quire-convert: " + message + "\nTry 'quire-convert --help' for more information.\n";
}

// What -o names decides how it is written: a regular file (or a link to one) is replaced whole,
// anything else is written into and stays what it was; "-" and /dev/stdout are standard output.
TEST(QuireConvert, OutputsThatAreNotRegularFilesAreWrittenIntoNeverReplaced) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string& d = dir.path();
  const std::string art = dir.MakeFile("a.ans", "one\r\n");
  const std::string target = dir.MakeFile("target.txt", "old");
  ::chmod(target.c_str(), 0640);
  fs::create_symlink(target, d + "/link.txt");
  fs::create_symlink("/dev/null", d + "/null.txt");
  ASSERT_EQ(::mkfifo((d + "/fifo").c_str(), 0666), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod((d + "/device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }

  struct Case {
    std::string out;
    std::string printed;  // on standard output
    fs::file_type type;   // what out is afterwards (not followed)
  };
  std::vector<Case> cases = {
      {d + "/link.txt", "", fs::file_type::symlink},
      {d + "/null.txt", "", fs::file_type::symlink},
      {"-", "one\n", fs::file_type::not_found},
      {"/dev/stdout", "one\n", fs::file_type::symlink},
  };
  if (root) cases.push_back({d + "/device", "", fs::file_type::character});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const ProgramRun run = RunProgram(kConvert, {"--to", "txt", "-o", c.out, art});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(fs::symlink_status(c.out).type(), c.type);
  }
  // The link's file got the picture and kept its mode.
  EXPECT_EQ(ReadFile(target), "one\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A FIFO's reader gets the picture; the FIFO stays.
  const int reader = ::open((d + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ProgramRun fifo = RunProgram(kConvert, {"--to", "txt", "-o", d + "/fifo", art});
  EXPECT_EQ(fifo.exit_code, 0) << fifo.err;
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 4);
  EXPECT_EQ(std::string(got), "one\n");
  ::close(reader);
  EXPECT_EQ(fs::symlink_status(d + "/fifo").type(), fs::file_type::fifo);

  std::vector<std::string> expected = {"a.ans", "fifo", "link.txt", "null.txt", "target.txt"};
  if (root) expected.insert(expected.begin() + 1, "device");
  EXPECT_EQ(Listing(d), expected);
}

// An output that is one of the inputs, by any name, is refused before anything is written.
TEST(QuireConvert, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string& d = dir.path();
  const std::string a = dir.MakeFile("a.txt", "first\r\n");
  fs::create_directory(d + "/out");
  const std::string inner = dir.MakeFile("out/a.txt", "second\r\n");
  const std::string b = dir.MakeFile("b.ans", "third\r\n");
  fs::create_symlink(a, d + "/link.txt");
  fs::create_hard_link(a, d + "/hard.txt");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--to", "txt", "-o", a, a}, "the output " + a + " is the input " + a},
      {{"--to", "txt", "-o", d + "/out", a, inner},
       "the output " + inner + " is the input " + inner},
      {{"--to", "txt", "-o", d + "/link.txt", a}, "the output " + a + " is the input " + a},
      {{"--to", "txt", "-o", d + "/hard.txt", a},
       "the output " + d + "/hard.txt is the input " + a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ProgramRun run = RunProgram(kConvert, c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, Refused(c.message + ": not written"));
  }
  // Standard output that is an input file.
  const ProgramRun appended = RunProgram(kConvert, {"--to", "txt", b}, "", {}, b);
  EXPECT_EQ(appended.exit_code, 2);
  EXPECT_EQ(appended.err, Refused("standard output is the input " + b + ": not written"));

  EXPECT_EQ(ReadFile(a), "first\r\n");
  EXPECT_EQ(ReadFile(inner), "second\r\n");
  EXPECT_EQ(Listing(d),
            (std::vector<std::string>{"a.txt", "b.ans", "hard.txt", "link.txt", "out"}));
  EXPECT_EQ(Listing(d + "/out"), std::vector<std::string>{"a.txt"});
}

// Ctrl-C (the whole process group), or SIGINT, SIGTERM or SIGHUP to quire-convert alone, while a
// worker is writing: nothing is left behind. The input is a FIFO that never ends, so the worker
// waits with its temporary output open.
TEST(QuireConvert, AnEndingSignalLeavesNoTemporaryFile) {
  struct Case {
    int signal;
    bool group;
  };
  const Case cases[] = {{SIGINT, true}, {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.group ? " to the group" : ""));
    TempDir dir;
    const std::string fifo = dir.path() + "/in.ans";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR);  // open, silent, never ended
    ASSERT_GE(writer, 0);
    const std::string out = dir.path() + "/out.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execl(kConvert.c_str(), kConvert.c_str(), "--to", "txt", "-o", out.c_str(), fifo.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    // Waits (a bounded while) for the worker's temporary file to appear beside the output.
    bool writing = false;
    for (int i = 0; i < 2000 && !writing; ++i) {
      writing = Listing(dir.path()).size() > 1;
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(writing);
    ::kill(c.group ? -pid : pid, c.signal);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 2000 && !ended; ++i) {
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"in.ans"});
    ::kill(-pid, SIGKILL);  // whatever may be left of the group
    if (!ended) ::waitpid(pid, &status, 0);
    ::close(writer);
  }
}

// Any name the file system takes is written: the temporary name is short, whatever the output's.
TEST(QuireConvert, LongNamesAreWritten) {
  TempDir dir;
  const std::string stem(251, 'n');  // with ".txt", the longest name a folder takes
  const std::string art = dir.MakeFile(stem + ".ans", "long\r\n");
  const ProgramRun one =
      RunProgram(kConvert, {"--to", "txt", "-o", dir.path() + "/" + stem + ".txt", art});
  EXPECT_EQ(one.exit_code, 0) << one.err;
  EXPECT_EQ(ReadFile(dir.path() + "/" + stem + ".txt"), "long\n");
  // In a folder, the second of two names gets "-2" and is the longest.
  const std::string shorter = dir.MakeFile(stem.substr(2) + ".ans", "short\r\n");
  const ProgramRun many =
      RunProgram(kConvert, {"--to", "txt", "-o", dir.path() + "/out", shorter, shorter});
  EXPECT_EQ(many.exit_code, 0) << many.err;
  EXPECT_EQ(Listing(dir.path() + "/out"),
            (std::vector<std::string>{stem.substr(2) + "-2.txt", stem.substr(2) + ".txt"}));
}

// An input is read up to a bound and refused past it, by name, whatever it is.
TEST(QuireConvert, InputsPastTheLimitAreRefusedByName) {
  TempDir dir;
  const std::string big = dir.path() + "/big.ans";
  std::filesystem::resize_file(dir.MakeFile("big.ans", ""), (std::uint64_t{64} << 20) + 1);
  const std::string why = ": larger than the input limit of 64 MiB\n";
  for (const char* to : {"txt", "png", "json"}) {
    const ProgramRun run = RunProgram(kConvert, {"--to", to, "-o", dir.path() + "/out", big});
    EXPECT_EQ(run.exit_code, 1) << to;
    EXPECT_EQ(run.err, "quire-convert: " + big + why);
  }
  // A device that never ends, converted or asked for its SAUCE fields.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--to", "txt", "-o", dir.path() + "/out", "/dev/zero"},
        std::vector<std::string>{"--info", "/dev/zero"}}) {
    const ProgramRun run = RunProgram(kConvert, args);
    EXPECT_EQ(run.exit_code, 1) << args.front();
    EXPECT_EQ(run.err, "quire-convert: /dev/zero" + why);
  }
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"big.ans"});
}

// A picture cut to the most cells a picture may have says so, whatever the format (the note
// comes from the loaded picture, before any writer runs; a page or a JSON dump of 32 Mi cells
// would only make the test slow): 600 rows of a SAUCE width of 65535 columns are cut at 512.
TEST(QuireConvert, CutPicturesSayWhatWasCut) {
  TempDir dir;
  std::string art;
  for (int i = 0; i < 600; ++i) art += "x\r\n";
  const std::string file =
      dir.MakeFile("wide.ans", art + "\x1a" + Sauce("", "", 65535, 0, art.size()));
  const std::string note = "quire-convert: " + file + ": picture cut at 512 rows\n";
  for (const char* to : {"txt", "utf8"}) {
    const ProgramRun run =
        RunProgram(kConvert, {"--to", to, "-o", dir.path() + "/out." + to, file});
    EXPECT_EQ(run.exit_code, 0) << to;
    EXPECT_EQ(run.err, note) << to;
  }
  // Said before the image is written (an image of 4 Gi pixels), and said when it cannot be.
  std::filesystem::create_symlink("/dev/full", dir.path() + "/full.png");
  const ProgramRun png =
      RunProgram(kConvert, {"--to", "png", "-o", dir.path() + "/full.png", file});
  EXPECT_EQ(png.exit_code, 1);
  EXPECT_EQ(png.err, note + "quire-convert: " + file + ": cannot write: No space left on device\n");
}

// A write that fails names its reason, for an image too.
TEST(QuireConvert, WriteFailuresNameTheirReason) {
  TempDir dir;
  const std::string art = dir.MakeFile("a.ans", kArt);
  for (const char* to : {"png", "txt", "utf8", "html", "json", "gif", "cast"}) {
    const std::string full = dir.path() + "/full." + to;
    std::filesystem::create_symlink("/dev/full", full);
    const ProgramRun run = RunProgram(kConvert, {"--to", to, "-o", full, art});
    EXPECT_EQ(run.exit_code, 1) << to;
    EXPECT_EQ(run.err, "quire-convert: " + art + ": cannot write: No space left on device\n");
    // Standard output whose reader has gone (`| head -c 10`) is a failed write like any other.
    const ProgramRun closed = RunProgram(kConvert, {"--to", to, art}, "", {}, kClosedPipe);
    EXPECT_EQ(closed.exit_code, 1) << to;
    EXPECT_EQ(closed.err, "quire-convert: " + art + ": cannot write: Broken pipe\n");
  }
}

// libpng's own limit of a million pixels a side is not the image's: 62,501 cell rows are
// 1,000,016 pixels.
TEST(QuireConvert, PngTallerThanAMillionPixels) {
  TempDir dir;
  std::string art;
  for (int i = 0; i < 62501; ++i) art += "x\r\n";
  const std::string file = dir.MakeFile("tall.ans", art);
  const std::string png = dir.path() + "/tall.png";
  const ProgramRun run = RunProgram(kConvert, {"--to", "png", "--width", "2", "-o", png, file});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string header = ReadFile(png).substr(16, 8);         // IHDR: width, height, big-endian
  EXPECT_EQ(header, std::string("\0\0\0\x10\0\x0f\x42\x50", 8));  // 16 x 1,000,016
}

TEST(QuireConvert, WrongCommandLinesEndWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "no file given"},
      {{"--to", "mpeg", "a"},
       "unknown format 'mpeg': utf8, txt, html, png, json, sixel, kitty, iterm, auto, gif, apng, "
       "webp or cast"},
      {{"--to", "gif", "--fps", "0", "a"},
       "bad frame rate '0': a whole number from 1 to 50 is needed"},
      {{"--to", "gif", "--fps", "1000", "a"},
       "bad frame rate '1000': a whole number from 1 to 50 is needed"},
      {{"--to", "gif", "--baud", "-1", "a"},
       "bad baud rate '-1': a whole number from 0 to 10000000 is needed"},
      {{"--to", "gif", "--loop", "x", "a"},
       "bad loop count 'x': a whole number from 0 to 65535 is needed"},
      {{"--to", "gif", "--max-frames", "0", "a"},
       "bad frame count '0': a whole number from 1 to 10000000 is needed"},
      {{"--colours", "8", "a"}, "unknown colours '8': 16, 256 or 24bit"},
      {{"--width", "0", "a"}, "bad width '0': a whole number from 1 to 4096 is needed"},
      {{"--width", "80x", "a"}, "bad width '80x': a whole number from 1 to 4096 is needed"},
      {{"-j", "0", "a"}, "bad job count '0': a whole number from 1 to 1024 is needed"},
      {{"-j"}, "option '-j' needs a value"},
      {{"--to"}, "option '--to' needs a value"},
      {{"--ice=1", "a"}, "option '--ice' takes no value"},
      {{"--frobnicate", "a"}, "unknown option '--frobnicate'"},
      {{"-q", "a"}, "unknown option '-q'"},
      {{"--to\x9b"
        "2J",
        "a"},
       "unknown option '--to\\x9b2J'"},
      {{"a", "b"}, "several files need '-o DIR' for what they become"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(kConvert, c.args);
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_EQ(run.err, std::string("quire-convert: ") + c.message +
                           "\nTry 'quire-convert --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
  const ProgramRun help = RunProgram(kConvert, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("usage: quire-convert", 0), 0u);
}

}  // namespace
