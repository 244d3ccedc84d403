#include "console/graphics_support.h"

#include <cstdlib>
#include <vector>

namespace console {
namespace {

// The id kitty's query carries, to tell its answer from another program's.
constexpr std::string_view kKittyQueryId = "i=31";

// Believable cell sizes in pixels: a terminal that says 0 or 5000 tells nothing.
bool BelievableCell(int width, int height) {
  return width >= 2 && width <= 256 && height >= 4 && height <= 512;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A sequence's parameters: numbers between semicolons, -1 for one that is empty or not a number.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> out;
  int value = 0;
  bool digits = false, bad = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';') {
      out.push_back(digits && !bad ? value : -1);
      value = 0;
      digits = bad = false;
    } else if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
      if (value < 10000000) value = value * 10 + (text[i] - '0');
    } else {
      bad = true;
    }
  }
  return out;
}

// Where a CSI sequence starting at text[at] (ESC [) ends: the index of its final byte; npos when
// it is cut off by the end of text; broken set (and the index of the byte that broke it) when
// a control byte came first.
std::size_t CsiEnd(std::string_view text, std::size_t at, bool* broken = nullptr) {
  for (std::size_t i = at + 2; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x40 && b <= 0x7E) return i;
    if (b < 0x20 || b > 0x7E) {
      if (broken == nullptr) return std::string_view::npos;
      *broken = true;
      return i;
    }
  }
  return std::string_view::npos;
}

// A CSI answer: true when it was one of ours (then taken into a, whether usable or not).
bool TakeCsi(std::string_view body, char final, GraphicsAnswers& a) {
  const bool private_marker = !body.empty() && body[0] == '?';
  if (private_marker && final == 'c') {
    a.da1 = true;
    for (const int n : Numbers(body.substr(1)))
      if (n == 4) a.da1_sixel = true;
    return true;
  }
  if (private_marker && final == 'S') {
    // XTSMGRAPHICS: item; status; values. A status other than 0 or values missing or out of
    // range (mlterm has answered with fewer) tell nothing.
    const std::vector<int> n = Numbers(body.substr(1));
    if (n.size() == 3 && n[0] == 1 && n[1] == 0 && n[2] > 0 && n[2] <= 65536)
      a.colour_registers = n[2];
    if (n.size() == 4 && n[0] == 2 && n[1] == 0 && n[2] > 0 && n[3] > 0 && n[2] <= 100000 &&
        n[3] <= 100000) {
      a.sixel_max_width = n[2];
      a.sixel_max_height = n[3];
    }
    return true;
  }
  if (private_marker && final == 'y' && body.size() > 1 && body.back() == '$') {
    // DECRQM: mode; state, 1 set and 2 reset being the modes a terminal has.
    const std::vector<int> n = Numbers(body.substr(1, body.size() - 2));
    if (n.size() == 2 && n[0] == 2026 && (n[1] == 1 || n[1] == 2)) a.synchronized_output = true;
    return true;
  }
  if (!private_marker && final == 't') {
    const std::vector<int> n = Numbers(body);
    if (n.empty() || n[0] != 6) return false;
    if (n.size() == 3 && BelievableCell(n[2], n[1])) {
      a.cell_width = n[2];
      a.cell_height = n[1];
    }
    return true;
  }
  return false;
}

}  // namespace

GraphicsEnvironment GraphicsEnvironment::FromProcess() {
  const auto get = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v != nullptr ? v : "");
  };
  return {get("TERM"), get("TERM_PROGRAM"), get("LC_TERMINAL"),           get("KITTY_WINDOW_ID"),
          get("TMUX"), get("STY"),          get("QUIRE_GRAPHICS_WAIT_MS")};
}

int GraphicsWaitMs(std::string_view value) {
  if (value.empty() || value.size() > 5) return kGraphicsWaitMs;
  int ms = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return kGraphicsWaitMs;
    ms = ms * 10 + (c - '0');
  }
  return ms >= 1 && ms <= kMostGraphicsWaitMs ? ms : kGraphicsWaitMs;
}

std::string GraphicsQueries(bool inside_tmux) {
  std::string kitty = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  if (inside_tmux) {
    // tmux's passthrough: ESC P tmux; with every ESC inside doubled.
    std::string wrapped = "\x1bPtmux;";
    for (const char c : kitty) {
      if (c == '\x1b') wrapped += '\x1b';
      wrapped += c;
    }
    kitty = wrapped + "\x1b\\";
  }
  return kitty + "\x1b[?1;1;0S\x1b[?2;1;0S\x1b[16t\x1b[?2026$p\x1b[c";
}

bool InsideTmux(const GraphicsEnvironment& env) {
  return !env.tmux.empty() || StartsWith(env.term, "tmux");
}

bool MayQueryGraphics(const GraphicsEnvironment& env) {
  if (env.term.empty() || env.term == "dumb" || env.term == "linux") return false;
  // GNU screen passes neither the images nor the queries on.
  if (!env.sty.empty() || (StartsWith(env.term, "screen") && env.tmux.empty())) return false;
  return true;
}

GraphicsAnswers ParseGraphicsAnswers(std::string_view bytes) {
  GraphicsAnswers a;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
      a.keys += bytes[i++];
      continue;
    }
    if (bytes[i + 1] == '[') {
      bool broken = false;
      const std::size_t end = CsiEnd(bytes, i, &broken);
      if (end == std::string_view::npos) {  // cut off: the decoder's to read with what follows
        a.keys += bytes[i++];
        continue;
      }
      if (broken) {  // garbage, no key: kept, it would swallow a key that comes after an answer
        i = end;
        continue;
      }
      if (!TakeCsi(bytes.substr(i + 2, end - i - 2), bytes[end], a))
        a.keys.append(bytes.substr(i, end - i + 1));
      i = end + 1;
      continue;
    }
    if (bytes[i + 1] == '_') {
      // An application program command, which no key sends: kitty's answer, ESC _ G ... ESC \.
      const std::size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) {
        a.keys += bytes[i++];
        continue;
      }
      const std::string_view body = bytes.substr(i + 2, end - i - 2);
      const std::size_t semicolon = body.find(';');
      if (StartsWith(body, "G") && semicolon != std::string_view::npos) {
        const std::string_view keys = body.substr(1, semicolon - 1);
        bool ours = false;
        for (std::size_t k = 0; k <= keys.size();) {
          const std::size_t comma = std::min(keys.find(',', k), keys.size());
          if (keys.substr(k, comma - k) == kKittyQueryId) ours = true;
          k = comma + 1;
        }
        if (ours) a.kitty_ok = body.substr(semicolon + 1) == "OK";
      }
      i = end + 2;
      continue;
    }
    a.keys += bytes[i++];
  }
  return a;
}

bool HasDa1Answer(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b[?"); at != std::string_view::npos;
       at = bytes.find("\x1b[?", at + 1)) {
    const std::size_t end = CsiEnd(bytes, at);
    if (end != std::string_view::npos && bytes[end] == 'c') return true;
  }
  return false;
}

GraphicsSupport DecideGraphics(const GraphicsEnvironment& env, const GraphicsAnswers* answers,
                               int window_cell_width, int window_cell_height) {
  GraphicsSupport g;
  if (BelievableCell(window_cell_width, window_cell_height)) {
    g.cell_width = window_cell_width;
    g.cell_height = window_cell_height;
  }
  if (!MayQueryGraphics(env)) return g;
  const bool tmux = InsideTmux(env);
  if (answers != nullptr) {
    // A terminal that did not answer DA1 in time is taken to show no images: its other answers,
    // if any, may be another program's.
    g.answered = answers->da1;
    if (!g.answered) return g;
    g.kitty = answers->kitty_ok;
    // Inside tmux the DA1 answer is tmux's own: it draws sixel itself when it says so, while
    // kitty's answer can only have come from outside, through the passthrough.
    g.tmux_passthrough = tmux && g.kitty;
    g.sixel = answers->da1_sixel;
    g.sixel_max_width = answers->sixel_max_width;
    g.sixel_max_height = answers->sixel_max_height;
    g.colour_registers = answers->colour_registers;
    g.synchronized_output = answers->synchronized_output;
    if (answers->cell_width > 0) {
      g.cell_width = answers->cell_width;
      g.cell_height = answers->cell_height;
    }
  } else if (!tmux) {
    // Without answers only what the terminals say of themselves.
    g.kitty = !env.kitty_window_id.empty() || env.term == "xterm-kitty" ||
              env.term == "xterm-ghostty" || env.term_program == "ghostty";
    g.sixel = env.term == "foot" || StartsWith(env.term, "foot-") || env.term == "mlterm" ||
              StartsWith(env.term, "yaft");
  }
  g.iterm = !tmux && (env.term_program == "iTerm.app" || env.lc_terminal == "iTerm2" ||
                      env.term_program == "WezTerm");
  g.protocol = g.kitty   ? ImageProtocol::kKitty
               : g.iterm ? ImageProtocol::kIterm
               : g.sixel ? ImageProtocol::kSixel
                         : ImageProtocol::kNone;
  return g;
}

}  // namespace console
