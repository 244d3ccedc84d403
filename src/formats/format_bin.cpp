// BIN: character and attribute bytes, row after row, at the width SAUCE gives (160 without one).
#include "formats/format.h"

namespace formats {

namespace {

constexpr int kBinColumns = 160;

void LoadBin(const LoadInput& in, Loaded& out) {
  ReadCells(in.bytes, in.width > 0 ? in.width : kBinColumns, in.max_cells, out.canvas);
}

bool SauceSaysBin(const SauceRecord& record) {
  return record.data_type == 5;
}

constexpr std::string_view kExtensions[] = {"bin"};

}  // namespace

const Format kBinFormat = {ArtKind::kBin, "BIN",   kExtensions, nullptr,
                           SauceSaysBin,  nullptr, LoadBin};

}  // namespace formats
