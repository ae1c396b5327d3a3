// Arbitrary bytes as a table-file pair: the first two bytes say where the
// definitions file ends and the data file begins. Both are read as
// vimra-run --csv-table and READ read them, in a folder of the process's own.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "fuzz/scratch_folder.h"
#include "lang/options.h"
#include "lang/table_files.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vimra::fuzz::KeepPathsAbsolute(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vimra;
  static const bool started = (fuzz::EnterScratchFolder("table_file_fuzz"), true);
  (void)started;
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t split = std::min<std::size_t>(input.size(), data[0] | data[1] << 8);
  std::ofstream("FUZZ.DEF", std::ios::binary | std::ios::trunc) << input.substr(0, split);
  std::ofstream("FUZZ.TAB", std::ios::binary | std::ios::trunc) << input.substr(split);

  const lang::TableFileNames names = lang::TableFileNamesOf(lang::Options{}, "FUZZ");
  const lang::TableDefinitions definitions = lang::ReadDefinitionsFile(names.definitions);
  const int columns = definitions.ColumnCount();
  std::size_t values = 0;
  lang::ReadTableRows(names.data, columns, definitions.rows, [&](auto row) {
    if (row.empty() || static_cast<int>(row.size()) > columns) std::abort();
    values += row.size();
  });
  // Never more than the data file holds.
  if (values > input.size() / 6 + 1) std::abort();
  return 0;
}
