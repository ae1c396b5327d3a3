// Table files: the READ and WRITE statements, the reading of the columns
// into tables right after compilation, and the output a run writes.
//
// A table file is a pair. The data file holds 6-byte reals with no header,
// one record per column and row after row; a run's file has one row more
// than its definitions count, its start row, after the others. The definitions file is two text
// lines, "Points n" and "VARIABLES A,B,...", and until the first run of the
// model that wrote it has been left, only "Variables A,B,..." with no line end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/names.h"
#include "platform/dos.h"
#include "platform/real6.h"
#include "platform/short_string.h"

namespace vimra::lang {

inline constexpr int MaxTableColumns = 10;
inline constexpr int MaxWriteVars = 10;

// A model's table-file output: the pair of its last WRITE statement, whose
// data file is open from the start of a run until FinishTableFile.
struct TableOutput {
  // The WRITE list: the name numbers of the variables a run writes, in
  // statement order, entries 1..writeCount.
  std::uint8_t writeCount = 0;
  std::array<std::uint8_t, MaxWriteVars + 1> writeVars{};
  std::string dataFileName;
  std::string definitionsFileName;
  platform::RecordFile dataFile;
  // Set by a file operation whose failure nobody was told about.
  bool ioErrorPending = false;
  // The last WRITE could not write its definitions file: a run of it would
  // leave a data file nobody can read back, so it does not start its output.
  bool definitionsFailed = false;
  // The run's start row, which the rows proper leave out (their first is
  // the second step, so that READ meets each row at the step that made it).
  // It goes after them, where READ never looks, for whoever converts the
  // pair.
  std::vector<std::uint8_t> startRow;
  std::int32_t rowsWritten = 0;
};

// Where the tables of one READ statement come from; hangs on the last of
// them, on the heap.
struct TableSource {
  std::uint8_t columns = 0;  // records per row, 1..10
  // For each column the name number of the table that receives it; 0 skips
  // the column.
  std::array<std::uint8_t, MaxTableColumns + 1> columnMap{};
  platform::ShortString<79> dataFile;
};

struct CompileContext;
struct CompiledModel;
struct Options;

// At the READ or WRITE token; neither emits nodes.
void CompileWrite(CompileContext& ctx);
void CompileRead(CompileContext& ctx);

// Empties the WRITE list; part of the reset of every compilation.
void ResetTableOutput(TableOutput& output);

// Fills the tables of the READ whose last table this is; false when the data
// file could not be opened, was shorter than its definitions promise or
// could not be closed.
bool ReadTableFile(CompiledModel& model, TableDescriptor& table);

// The pair's names as READ and WRITE make them from the text of their
// string: without a dot the table-file extension is put behind it, and a name
// that then begins with a dot gets the table-file name in front; the
// definitions file takes the definitions extension instead, its name cut to
// 15 characters.
struct TableFileNames {
  std::string data;
  std::string definitions;
};
TableFileNames TableFileNamesOf(const Options& options, std::string_view name);
// Whether a file's name ends in the table files' extension, whatever its case.
bool HasTableFileExtension(const Options& options, std::string_view name);

// A definitions file as READ reads it, its lines upper-cased: the number
// after POINTS (0 when there is none, or it is no whole number), and the
// column list after VARIABLES.
struct TableDefinitions {
  bool readable = false;
  std::int32_t rows = 0;
  bool hasColumns = false;
  std::string columns;
  // One more than the commas in the list.
  int ColumnCount() const;
  // The list's names, without the blanks around them.
  std::vector<std::string> ColumnNames() const;
};
TableDefinitions ReadDefinitionsFile(std::string_view dosName);

// The rows of a data file of that many columns, one after the other, at most
// rows of them, and a last row cut short by the end of the file with the
// values it has; false when the file could not be opened, ended before them
// or could not be closed.
using TableRowReader = std::function<void(std::span<const platform::Real6> row)>;
bool ReadTableRows(std::string_view dosName, int columns, std::int32_t rows, const TableRowReader& row);

// At the start of a run. With a WRITE list, creates or truncates its data
// file; when that fails, or the WRITE could not write its definitions file,
// the list is emptied, so that the model writes nothing until it is compiled
// again, and the answer is false.
bool OpenTableOutput(TableOutput& output);

// The run's first step, which has no row of its own: kept for the end of
// the data file.
void KeepStartRow(TableOutput& output, const std::array<platform::Real6, MaxNames + 1>& values);

// One row: the value slot of each WRITE variable, in list order.
bool WriteTableRecord(TableOutput& output, const std::array<platform::Real6, MaxNames + 1>& values);

// When a run that wrote a data file is left: puts the start row behind the
// rows, closes the file and rewrites the definitions file with the number of
// rows written (the start row not counted). false when any of that failed,
// for the caller to say so; true also when there was nothing to finish.
bool FinishTableFile(TableOutput& output, std::int32_t rows);

}  // namespace vimra::lang
