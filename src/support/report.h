// The fatal-error report in its two wordings. Both are built into a caller's buffer without
// allocating, so the termination step can build them inside a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct FaultReport {
  int error_number = 0;
  // Offset of the fault in the program image (the address nm and addr2line show).
  std::uint32_t location = 0;
  // The processor exception behind the fault; 0 when the run-time raised the error itself.
  std::uint32_t exception = 0;
  // The thread that met the fault; the programs have only their main thread, number 1.
  int thread = 1;
};

// The 32-bit wording is built in a buffer of this size, as the run-time it stands for does.
inline constexpr std::size_t kLongReportCapacity = 255;

// Where the report asks the user to send it: a build setting.
std::string_view ReportContact();

// "\r\nA bug #203, was founded at 0012:0A3F.\r\nPlease report to CONTACT.\r\n" followed by the
// exclamation and "\r\n". Answers the bytes written; a buffer too small keeps what fits.
std::size_t FormatSegmentedReport(char* buffer, std::size_t capacity, const FaultReport& report,
                                  std::string_view contact);

// "\r\nWarning! Please report to CONTACT!!!\r\nFound bug number 216 at 1234ABCD (Exception
// C0000005) TID=1.\r\n", the exception part only when there is one. Answers the bytes written.
std::size_t FormatLongReport(char* buffer, std::size_t capacity, const FaultReport& report,
                             std::string_view contact);

// The profile's wording, to the profile's channel.
void WriteReport(const FaultReport& report);
