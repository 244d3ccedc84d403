#include "support/report.h"

#include <unistd.h>

#include <cerrno>

#include "profile.h"
#include "support/write_all.h"

#ifndef QUIRE_REPORT_CONTACT
#define QUIRE_REPORT_CONTACT "the quire project's issue tracker"
#endif

namespace {

// The code page 866 exclamation 82 AE E2 20 A2 A5 A4 EC 20 A1 AB EF 21, as UTF-8: terminals here
// speak UTF-8 and would show the raw bytes as invalid characters.
constexpr std::string_view kExclamation =
    "\u0412\u043e\u0442 \u0432\u0435\u0434\u044c \u0431\u043b\u044f!";

// Appends to a fixed buffer and drops what does not fit.
class ReportWriter {
 public:
  ReportWriter(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void Put(std::string_view text) {
    for (char c : text) {
      if (size_ == capacity_) return;
      buffer_[size_++] = c;
    }
  }
  void PutDecimal(unsigned value, int min_digits) {
    char digits[10];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 || n < min_digits);
    while (n > 0) Put(std::string_view(&digits[--n], 1));
  }
  void PutHex(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
      Put(std::string_view(&kDigits[(value >> shift) & 0xF], 1));
  }
  std::size_t size() const { return size_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace

std::string_view ReportContact() {
  return QUIRE_REPORT_CONTACT;
}

std::size_t FormatSegmentedReport(char* buffer, std::size_t capacity, const FaultReport& report,
                                  std::string_view contact) {
  ReportWriter out(buffer, capacity);
  out.Put("\r\nA bug #");
  out.PutDecimal(static_cast<unsigned>(report.error_number) & 0xFF, 3);
  out.Put(", was founded at ");
  out.PutHex(report.location >> 16, 4);
  out.Put(":");
  out.PutHex(report.location & 0xFFFF, 4);
  out.Put(".\r\nPlease report to ");
  out.Put(contact);
  out.Put(".\r\n");
  out.Put(kExclamation);
  out.Put("\r\n");
  return out.size();
}

std::size_t FormatLongReport(char* buffer, std::size_t capacity, const FaultReport& report,
                             std::string_view contact) {
  ReportWriter out(buffer, capacity);
  out.Put("\r\nWarning! Please report to ");
  out.Put(contact);
  out.Put("!!!\r\nFound bug number ");
  out.PutDecimal(static_cast<unsigned>(report.error_number), 1);
  out.Put(" at ");
  out.PutHex(report.location, 8);
  if (report.exception != 0) {
    out.Put(" (Exception ");
    out.PutHex(report.exception, 8);
    out.Put(")");
  }
  out.Put(" TID=");
  out.PutDecimal(static_cast<unsigned>(report.thread), 1);
  out.Put(".\r\n");
  return out.size();
}

void WriteReport(const FaultReport& report) {
  char buffer[512];
  if constexpr (profile::kSegmentedReport) {
    // The 16-bit wording's channel; the 32-bit one is written in a single write.
    WriteAll(STDOUT_FILENO,
             std::string_view(
                 buffer, FormatSegmentedReport(buffer, sizeof buffer, report, ReportContact())));
  } else {
    // One write, its result not looked at: there is nothing left to tell a failure to.
    const std::size_t n = FormatLongReport(buffer, kLongReportCapacity, report, ReportContact());
    (void)!::write(STDERR_FILENO, buffer, n);
  }
}
