/*
 * Works out a memory limit in bytes, from a setting in MiB or else from the machine's own figures.
 * MemoryCeiling gathers physical memory, the address-space limit and the environment variable, and
 * MemoryCeilingFor decides from those arguments alone, with 0 for an unknown figure.
 */
#include "support/memory_ceiling.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

std::uint64_t MemoryCeilingFor(std::uint64_t physical_bytes, std::uint64_t address_space_limit,
                               std::string_view setting) {
  // Up to 2^40 MiB, so the bytes fit; anything else is no setting.
  if (!setting.empty() && setting.size() <= 13 &&
      std::all_of(setting.begin(), setting.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::uint64_t mib = 0;
    for (char c : setting) mib = mib * 10 + static_cast<std::uint64_t>(c - '0');
    // "512" gives 536870912 bytes; 0 or a too large number falls through to the machine's figures.
    if (mib > 0 && mib <= (std::uint64_t{1} << 40)) return mib << 20;
  }
  std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
  if (physical_bytes != 0) room = physical_bytes;
  if (address_space_limit != 0) room = std::min(room, address_space_limit);
  if (room == std::numeric_limits<std::uint64_t>::max()) return room;
  // Dividing first keeps the product from overflowing: 8 GiB gives 6 GiB.
  return room / 4 * 3;
}

std::uint64_t MemoryCeiling() {
  // Computed on the first call only, so later changes to the environment or limits have no effect.
  static const std::uint64_t ceiling = [] {
    std::uint64_t physical = 0;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page_size > 0)
      physical = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
    std::uint64_t limit = 0;
    rlimit as{};
    if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY)
      limit = static_cast<std::uint64_t>(as.rlim_cur);
    const char* setting = std::getenv(kMemoryCeilingVariable);
    return MemoryCeilingFor(physical, limit, setting ? setting : "");
  }();
  return ceiling;
}
