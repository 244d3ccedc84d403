// Packs made in the tests through libarchive's writer: zip (deflated or stored), 7z, tar.gz.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The two zip values share one container and differ only in whether the data is deflated or kept
// as it is.
enum class PackFormat { kZip, kZipStored, k7z, kTarGz };

// A folder is marked by the flag and not by its name, and it carries no data.
struct PackEntry {
  std::string name;
  std::string data;
  bool folder = false;
};

// Switches this thread to a UTF-8 character type while it lives, whatever the test's locale.
class Utf8Thread {
 public:
  Utf8Thread() {
    locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (locale_ != locale_t{}) previous_ = uselocale(locale_);
  }
  ~Utf8Thread() {
    if (previous_ != locale_t{}) uselocale(previous_);
    if (locale_ != locale_t{}) freelocale(locale_);
  }
  Utf8Thread(const Utf8Thread&) = delete;
  Utf8Thread& operator=(const Utf8Thread&) = delete;

 private:
  locale_t locale_{};
  locale_t previous_{};
};

// With `unicode_names`, names are UTF-8 and stored as each format marks Unicode: zip's UTF-8
// flag, 7z's UTF-16, pax's UTF-8.
inline std::vector<std::uint8_t> MakePack(PackFormat format, const std::vector<PackEntry>& entries,
                                          bool unicode_names = false) {
  std::optional<Utf8Thread> utf8;
  if (unicode_names) utf8.emplace();
  archive* a = archive_write_new();
  switch (format) {
    case PackFormat::kZip:
      archive_write_set_format_zip(a);
      break;
    case PackFormat::kZipStored:
      archive_write_set_format_zip(a);
      archive_write_set_format_option(a, "zip", "compression", "store");
      break;
    case PackFormat::k7z:
      archive_write_set_format_7zip(a);
      break;
    case PackFormat::kTarGz:
      archive_write_set_format_pax_restricted(a);
      archive_write_add_filter_gzip(a);
      break;
  }
  if (unicode_names && format != PackFormat::k7z) archive_write_set_options(a, "hdrcharset=UTF-8");
  // Room for the data, even where it does not compress, and every header; the writer reports how
  // much it used.
  std::size_t room = 1u << 20;
  for (const PackEntry& e : entries)
    room += e.data.size() + e.data.size() / 64 + e.name.size() * 4 + 1024;
  std::vector<std::uint8_t> out(room);
  std::size_t used = 0;
  if (archive_write_open_memory(a, out.data(), out.size(), &used) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a));
  for (const PackEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, e.folder ? 0755 : 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    archive_entry_set_mtime(entry, 820000000, 0);
    if (archive_write_header(a, entry) != ARCHIVE_OK)
      throw std::runtime_error(archive_error_string(a));
    if (!e.data.empty() && archive_write_data(a, e.data.data(), e.data.size()) !=
                               static_cast<la_ssize_t>(e.data.size()))
      throw std::runtime_error(archive_error_string(a));
    archive_entry_free(entry);
  }
  if (archive_write_close(a) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
  archive_write_free(a);
  out.resize(used);
  return out;
}

// Bytes that do not compress: a fixed pseudo-random sequence.
inline std::string Noise(std::size_t size, std::uint32_t seed = 1) {
  std::string s(size, '\0');
  for (char& c : s) {
    // Unsigned arithmetic wraps modulo 2^32, so the same seed gives the same bytes on every run.
    // The top byte is taken because the low bits of such a generator repeat quickly.
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}
