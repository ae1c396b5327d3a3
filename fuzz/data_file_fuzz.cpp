// Arbitrary bytes as a measured data file, read from memory, and its columns
// matched, asked for and named as the workbench and vimra-run will do it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/data_file.h"

// Feeds the input to the reader and aborts, which the fuzzer reports as a crash, as soon as a
// promise about the result is broken. A refused text ends the run early; an accepted one goes on
// through matching, answering and naming, all on the same DataFile.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vimra::analysis;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DataFile file;
  const DataReport report = ReadDataText(bytes, file);
  if (!report.Ok()) {
    // A refusal must leave no half-read columns or rows behind.
    if (!DataFaultMessage("FUZZ.CSV", report).starts_with("Fejl i datafilen FUZZ.CSV")) std::abort();
    if (!file.columns.empty() || file.RowCount() != 0) std::abort();
    return 0;
  }
  if (file.RowCount() == 0 || file.RowCount() > MaxDataRows || file.columns.empty() ||
      file.columns.size() > MaxDataColumns)
    std::abort();
  // Line numbers must rise strictly, so no two rows may share one.
  for (std::size_t row = 1; row < file.RowCount(); ++row)
    if (file.lines[row] <= file.lines[row - 1]) std::abort();
  for (const DataColumn& column : file.columns) {
    if (column.values.size() != file.RowCount()) std::abort();
    // NaN passes this check; only infinities abort.
    for (const double value : column.values)
      if (std::isinf(value)) std::abort();
  }

  const ModelVariables model{{"T", "X", "V", "H\x9d" "JDE"}, "T", {"X", "V"}};
  std::string list;
  // The range expression is evaluated once, so answers given in the loop don't change which
  // columns are visited.
  for (const std::size_t column : MatchColumns(file, model)) {
    if (column >= file.columns.size()) std::abort();
    if (!ColumnQuestion(file, column).ends_with(" er variabel :")) std::abort();
    AnswerColumn(file, column, file.columns[column].name, model);
  }
  // Each name gets a comma, the last too: columns A and B give "A,B,".
  for (const DataColumn& column : file.columns) list += column.name + ",";
  const int place = NameColumns(file, list, model);
  // With two columns, places 0 to 3 are accepted.
  if (place < 0 || static_cast<std::size_t>(place) > file.columns.size() + 1) std::abort();
  if (Abscissae(file).size() != file.RowCount()) std::abort();
  return 0;
}
