/*
 * Turns one art file into the chosen output format, reports a file's SAUCE details, and builds the
 * name of an output file. A conversion reads the whole input into memory, loads it into a canvas,
 * and then either plays it into an animation or hands the canvas to a still writer that writes to
 * the caller's stream. Failures come back as false, with the reason in error where one was found;
 * note carries remarks about a conversion that may still have succeeded. No state is kept between
 * calls, and the output stream is flushed or written here but not closed.
 */
#include "convert/convert_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "formats/animation_writer.h"
#include "formats/html_writer.h"
#include "formats/iterm_writer.h"
#include "formats/json_writer.h"
#include "formats/kitty_writer.h"
#include "formats/load.h"
#include "formats/png_writer.h"
#include "formats/sauce_info.h"
#include "formats/sixel_writer.h"
#include "formats/terminal_picture.h"
#include "formats/utf8_writer.h"

namespace convert {
namespace {

// The file's bytes; "-" is standard input, read to its end. At most limit bytes: a device that
// never ends (/dev/zero) or a file too large to hold is refused by that limit, not by the memory.
bool ReadWhole(const std::string& name, std::uint64_t limit, std::vector<std::uint8_t>& bytes,
               std::string& error) {
  // Only the exact name "-" means standard input; a file really called that can be reached as
  // "./-".
  const bool standard_input = name == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error = std::strerror(errno), false;
  // Every return after the open goes through here, so an opened descriptor is closed once and
  // standard input stays open for the process.
  const auto done = [&](bool ok) {
    if (!standard_input) ::close(fd);
    return ok;
  };
  // Zeroed so that a failed fstat leaves a mode that is neither directory nor regular file; the
  // read loop then decides.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    return error = std::strerror(EISDIR), done(false);
  const auto too_large = [&] {
    error = "larger than the input limit of " + std::to_string(limit >> 20) + " MiB";
    return done(false);
  };
  // Refuses an oversized regular file before reading any of it. Pipes and devices have no useful
  // size here, so the loop checks the limit again as bytes arrive.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) return too_large();
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error = std::strerror(errno), done(false);
    if (n == 0) break;
    // Checked before the append, so bytes never grows past limit. With a limit of 100000 and 65536
    // bytes held, another 65536 would make 131072 and is refused; an input of exactly limit bytes
    // passes.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return too_large();
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return done(true);
}

bool WriteAll(const std::string& text, std::FILE* out, std::string& error) {
  // The flush belongs to the check: a short text may sit in the stream's buffer, and a full disk
  // would show only when it is written out.
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
    return error = std::string("cannot write: ") + std::strerror(errno), false;
  return true;
}

// The file played into an animation: ANSI art and text play byte by byte, the other formats are
// stills (their picture, blinking where it blinks).
bool ConvertMotion(const formats::Loaded& loaded, std::span<const std::uint8_t> bytes,
                   const ConvertOptions& options, const formats::Font* font, std::FILE* out,
                   std::string& error, std::string& note) {
  const formats::AnimationWriter* writer = AnimationWriterFor(options.to);
  formats::MotionOptions motion_options;
  motion_options.baud = options.baud;
  motion_options.fps = options.fps;
  motion_options.max_frames = options.max_frames;
  // A cast's terminal blinks by itself.
  motion_options.blink = options.blink && options.to != Target::kCast;
  formats::AnimationSettings settings;
  settings.replacement = font;
  settings.loop = options.loop;
  // A depth counts only when the caller gave one; otherwise animations use true colour, whatever
  // options.colours holds.
  settings.colours = options.colours_given ? options.colours : formats::ColourDepth::kTrueColour;
  settings.baud = options.baud;
  const bool plays =
      loaded.kind == formats::ArtKind::kAnsi || loaded.kind == formats::ArtKind::kText;
  std::optional<formats::Motion> motion;
  if (plays) {
    // Plays only the content before the SAUCE record, whose bytes would otherwise be drawn as
    // text.
    motion.emplace(loaded.canvas, bytes.first(formats::ReadSauce(bytes).content_size),
                   motion_options);
  } else {
    // Works on a copy because loaded is const. A canvas of 25 rows with 12 drawn shrinks to 12,
    // one with 0 drawn keeps 1, and a negative drawn_rows leaves the height alone.
    formats::Canvas still = loaded.canvas;
    if (still.drawn_rows >= 0) still.Resize(still.width, std::max(still.drawn_rows, 1));
    motion.emplace(still, motion_options);
  }
  const bool ok = writer->write(*motion, settings, out, error);
  // The loader already said where rows were cut (it reads no more rows than frames hold).
  const bool said =
      note.find("cut at") != std::string::npos && motion->Note().find("rows") != std::string::npos;
  // Added after the loader's remark, separated by "; ", and even when the writer failed. The check
  // above matches the wording of both notes, so rewording either one can bring the duplicate back.
  if (!motion->Note().empty() && !said) note += (note.empty() ? "" : "; ") + motion->Note();
  return ok;
}

}  // namespace

// The target must be settled by the caller: kAuto converts nothing and returns false. Once loading
// succeeds, note is overwritten with the canvas's own, so earlier text in it is lost.
bool ConvertFile(const std::string& name, const ConvertOptions& options, const formats::Font* font,
                 std::FILE* out, std::string& error, std::string& note) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(name, kInputLimit, bytes, error)) return false;
  formats::LoadOptions load;
  load.width = options.width;
  load.ice = options.ice;
  // An animation's frames hold fewer cells than a picture: the rows past them are not read.
  if (Animates(options.to))
    load.max_cells = std::min(load.max_cells, formats::MotionOptions{}.max_cells);
  formats::Loaded loaded = formats::LoadArt(name, bytes, load);
  if (!loaded.error.empty()) return error = loaded.error, false;
  note = loaded.canvas.note;
  // Must stay ahead of the line that empties bytes, since playing ANSI art and text reads them
  // again.
  if (Animates(options.to)) return ConvertMotion(loaded, bytes, options, font, out, error, note);
  bytes = {};
  formats::Canvas& canvas = loaded.canvas;
  // An image or a page ends with the art's last drawn row, not with the room the picture keeps
  // for its cursor (text drops every blank row at the end anyway). An empty picture keeps one.
  const bool image = options.to == Target::kPng || options.to == Target::kHtml ||
                     options.to == Target::kSixel || options.to == Target::kKitty ||
                     options.to == Target::kIterm;
  if (image && canvas.drawn_rows >= 0) canvas.Resize(canvas.width, std::max(canvas.drawn_rows, 1));
  switch (options.to) {
    case Target::kUtf8:
      return WriteAll(formats::Utf8Text(canvas, options.colours), out, error);
    case Target::kText:
      return WriteAll(formats::PlainText(canvas), out, error);
    case Target::kHtml: {
      std::vector<std::uint8_t> png;
      // The picture is made before any of the page is written, so a failure here leaves out
      // untouched.
      if (!formats::PngBytes(canvas, font, png, error)) return false;
      return WriteAll(formats::HtmlPage(canvas, loaded.sauce ? &*loaded.sauce : nullptr, png), out,
                      error);
    }
    case Target::kPng:
      return formats::WritePng(canvas, font, out, error);
    case Target::kJson:
      if (!formats::WriteCanvasJson(canvas, out))
        return error = std::string("cannot write: ") + std::strerror(errno), false;
      return true;
    case Target::kSixel: {
      const formats::SixelOptions sixel{options.colour_registers};
      return formats::WriteTerminalPicture(
          canvas, font, options.image_limits,
          [&](const formats::WindowPixels& p, const formats::ImageTile& t) {
            return formats::SixelImage(p, t, sixel);
          },
          out, error, options.terminal_columns);
    }
    case Target::kKitty:
      return formats::WriteTerminalPicture(
          canvas, font, options.image_limits,
          [&](const formats::WindowPixels& p, const formats::ImageTile& t) {
            const std::string image = formats::KittyImage(p, t, {.keep_cursor = true});
            // The wrapping is applied to each tile's sequence separately, as the callback returns
            // it.
            return options.tmux_passthrough ? formats::TmuxPassthrough(image) : image;
          },
          out, error, options.terminal_columns);
    case Target::kIterm:
      return formats::WriteTerminalPicture(canvas, font, options.image_limits, formats::ItermImage,
                                           out, error, options.terminal_columns);
    case Target::kAuto:
      break;  // decided before any conversion
    case Target::kGif:
    case Target::kApng:
    case Target::kWebp:
    case Target::kCast:
      break;  // played above
  }
  return false;
}

// A file without a SAUCE record is no error: SauceInfo gets null and supplies the text for that
// case.
bool FileInfo(const std::string& name, std::string& text, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(name, kInputLimit, bytes, error)) return false;
  const formats::SauceSplit split = formats::ReadSauce(bytes);
  text = formats::SauceInfo(split.sauce ? &*split.sauce : nullptr);
  return true;
}

// For dir "out" and file "art/logo.ans" the base becomes "logo.ans", then "logo", and the result
// is "out/logo." plus the target's extension. An empty dir gives a name relative to the current
// directory.
std::string OutputName(const std::string& dir, const std::string& file, Target target) {
  if (file == "-") return OutputName(dir, "stdin", target);
  std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
  const std::size_t dot = base.rfind('.');
  // Only the last extension goes, so "a.tar.gz" becomes "a.tar". A dot in first place is part of
  // the name: ".ans" stays whole.
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  // Catches names with nothing usable left: "art/" gives an empty base, and ".." has already been
  // cut to "." by the line above.
  if (base.empty() || base == "." || base == "..") base = "picture";
  std::string out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  return out + base + "." + std::string(Extension(target));
}

}  // namespace convert
