// How much memory a program lets data that grows with its input take (a picture's rows), so
// that input too large for the machine ends as a failed allocation, with the terminal put back
// and the out-of-memory report, instead of at the hands of the system's out-of-memory killer.
#pragma once

#include <cstdint>
#include <string_view>

// The setting's value: QUIRE_MEMORY_CEILING, a whole number of MiB (1 or more), replaces the
// ceiling worked out from the machine.
inline constexpr const char* kMemoryCeilingVariable = "QUIRE_MEMORY_CEILING";

// The ceiling in bytes: the setting when it is a number of MiB, else three quarters of the
// smaller of the physical memory and the address-space limit (0 stands for unknown or
// unlimited), leaving the rest to the program's other needs and to the system.
std::uint64_t MemoryCeilingFor(std::uint64_t physical_bytes, std::uint64_t address_space_limit,
                               std::string_view setting);

// The ceiling for this process, worked out once from the setting, the machine and RLIMIT_AS.
std::uint64_t MemoryCeiling();
