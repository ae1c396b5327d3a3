#include "lang/table_files.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang/compile_context.h"
#include "lang/compiled_model.h"
#include "lang/options.h"
#include "platform/danish_case.h"
#include "platform/dos.h"
#include "platform/heap.h"

namespace vimra::lang {

namespace {

constexpr std::size_t RecordSize = 6;
constexpr std::size_t DefinitionsNameLength = 15;

// The pair a READ or WRITE names; nothing is read or written under a name
// that could reach outside the folder the model runs in.
struct NamedPair : TableFileNames {
  bool leavesFolder = false;
};

constexpr char LeavesFolderMessage[] = "Tabel-fil uden for modellens katalog.";

// Absolute, with a drive, or with a ".." anywhere: a model from someone else
// must not write (or read) beside the folder it was given.
bool LeavesFolder(std::string_view name) {
  if (name.empty()) return false;
  if (name.front() == '/' || name.front() == '\\') return true;
  if (name.find(':') != std::string_view::npos) return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

bool OnSameLine(const CompileContext& ctx) { return !ctx.scan.newLineBefore; }

// At the string token that names the pair (or at whatever stands there).
NamedPair MakeFileNames(CompileContext& ctx) {
  CompiledModel& model = *ctx.model;
  if (model.output.ioErrorPending) {
    // A file operation went wrong unnoticed; the disk gets a moment before
    // the next one.
    if (model.options.wait) model.options.wait(2500);
    model.output.ioErrorPending = false;
  }
  NamedPair names{TableFileNamesOf(model.options, ctx.scan.token == TokString ? ctx.scan.tokenText.View() : std::string_view())};
  names.leavesFolder = LeavesFolder(names.data);
  if (names.leavesFolder) ReportError(ctx, LeavesFolderMessage, true);
  return names;
}

// The row count of a "Points n" line: leading blanks, an optional sign and
// digits, nothing after them; 0 when the line says no such thing.
std::int32_t PointsOf(std::string_view line) {
  constexpr std::string_view Word = "POINTS";
  const std::size_t at = line.find(Word);
  if (at == std::string_view::npos) return 0;
  std::string_view rest = line.substr(at + Word.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return 0;
  std::int64_t value = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return 0;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// The column of the current token's name in a column list: the first place
// the name stands in the list, even inside a longer name.
int FindColumn(CompileContext& ctx, std::string_view columns) {
  const std::string_view name = ctx.scan.tokenText.View();
  const std::size_t at = name.empty() ? std::string_view::npos : columns.find(name);
  if (at == std::string_view::npos) {
    ReportError(ctx, "Identifier mangler i fil.", true);
    return 1;
  }
  return 1 + static_cast<int>(std::count(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(at + 1), ','));
}

// The table that receives a column. A table of the READ that was declared
// anew afterwards keeps its new contents: its number then names another
// descriptor, which the file must not touch.
TableDescriptor* Receiver(CompiledModel& model, TableDescriptor& reading, std::uint8_t number) {
  if (number == 0 || number > MaxNames) return nullptr;
  TableDescriptor* table = model.tables[number];
  if (table == &reading || (table && table->sourceKind == TableSourceKind::SharedRead)) return table;
  return nullptr;
}

}  // namespace

void ResetTableOutput(TableOutput& output) {
  output.writeCount = 0;
  output.definitionsFailed = false;
}

void CompileWrite(CompileContext& ctx) {
  NextToken(ctx);
  const NamedPair names = MakeFileNames(ctx);
  TableOutput& output = ctx.model->output;
  output.dataFileName = names.data;
  output.definitionsFileName = names.definitions;
  Expect(ctx, TokString, false);
  std::string definitions = "Variables ";
  Expect(ctx, TokColon, false);
  std::uint8_t count = 0;
  do {
    if (count == MaxWriteVars) {
      SkipLine(ctx, "H\x9bjst 10 variable i WRITE-s\x91tning.", true);
      break;
    }
    const std::string name = ctx.scan.tokenText.Str();
    std::uint8_t number = FindName(ctx.model->names, name);
    if (number == 0) number = AddName(ctx.model->names, name, PlainVariable);
    output.writeVars[++count] = number;
    // The comma goes in front of the next name, so that a comma closing the
    // line does not promise the reader one column more than the data holds.
    if (count > 1) definitions += ',';
    definitions += name;
    Expect(ctx, TokIdentifier, false);
    if (OnSameLine(ctx)) Expect(ctx, TokComma, false);
  } while (ctx.scan.token == TokIdentifier && OnSameLine(ctx));
  if (names.leavesFolder || !ctx.model->options.tableOutput) {
    output.writeCount = 0;
    return;
  }
  output.definitionsFailed = !platform::WriteFileBytes(names.definitions, definitions);
  if (output.definitionsFailed) output.ioErrorPending = true;
  output.writeCount = count;
}

void CompileRead(CompileContext& ctx) {
  NextToken(ctx);
  const NamedPair names = MakeFileNames(ctx);

  const TableDefinitions definitions = names.leavesFolder ? TableDefinitions{} : ReadDefinitionsFile(names.definitions);
  std::int32_t rows = definitions.rows;
  const std::string& columns = definitions.columns;
  if (names.leavesFolder) {
    rows = 0;
  } else if (!definitions.readable || !definitions.hasColumns || rows < 1) {
    ReportError(ctx, "Fejl i definitions-fil : \"" + names.definitions + "\".", true);
    rows = std::max(rows, 0);
  }
  if (rows > MaxTableSize) {
    ReportError(ctx, "For stor tabel i fil.", true);
    rows = 1;
  }
  const int columnCount = definitions.ColumnCount();
  if (columnCount > MaxTableColumns) ReportError(ctx, "H\x9bjst 10 kolonner i en tabel-fil.", true);
  std::array<std::uint8_t, MaxTableColumns + 1> columnMap{};

  Expect(ctx, TokString, false);
  Expect(ctx, TokColon, false);
  TableDescriptor* last = nullptr;
  do {
    const std::uint8_t number = AddName(ctx.model->names, ctx.scan.tokenText.View(), TableName);
    if (number == 0) throw CompileAbort{NamesFull};
    Expect(ctx, TokIdentifier, false);
    Expect(ctx, TokComma, false);
    TableDescriptor* table = NewTableDescriptor(ctx.model->arena, rows);
    if (!table) throw CompileAbort{OutOfMemory};
    table->sourceKind = TableSourceKind::SharedRead;
    ctx.model->tables[number] = table;
    last = table;
    const int column = names.leavesFolder ? 1 : FindColumn(ctx, columns);
    if (column <= MaxTableColumns) columnMap[static_cast<std::size_t>(column)] = number;
    else ReportError(ctx, "Kun kolonne 1 til 10 kan l\x91ses.", true);
    Expect(ctx, TokIdentifier, false);
    if (OnSameLine(ctx)) Expect(ctx, TokComma, false);
  } while (ctx.scan.token == TokIdentifier && OnSameLine(ctx));

  TableSource* source = platform::HeapNew<TableSource>(ctx.model->arena);
  if (!source) throw CompileAbort{OutOfMemory};
  // Without columns the data file is never opened.
  source->columns = names.leavesFolder ? 0 : static_cast<std::uint8_t>(std::min(columnCount, MaxTableColumns));
  source->columnMap = columnMap;
  source->dataFile.Assign(names.data);
  last->sourceKind = TableSourceKind::TableFile;
  last->file = source;
}

TableFileNames TableFileNamesOf(const Options& options, std::string_view name) {
  TableFileNames names;
  names.data = std::string(name);
  if (names.data.find('.') == std::string::npos) names.data += "." + options.tableFileExt;
  if (names.data.front() == '.') names.data = options.tableFileName + names.data;
  names.definitions = names.data.substr(0, names.data.find('.') + 1) + options.definitionsFileExt;
  if (names.definitions.size() > DefinitionsNameLength) names.definitions.resize(DefinitionsNameLength);
  return names;
}

bool HasTableFileExtension(const Options& options, std::string_view name) {
  const std::size_t dot = name.find_last_of("./\\");
  return dot != std::string_view::npos && name[dot] == '.' &&
         platform::UpCaseDanish(name.substr(dot + 1)) == platform::UpCaseDanish(options.tableFileExt);
}

int TableDefinitions::ColumnCount() const {
  return 1 + static_cast<int>(std::count(columns.begin(), columns.end(), ','));
}

std::vector<std::string> TableDefinitions::ColumnNames() const {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= columns.size();) {
    const std::size_t comma = std::min(columns.find(',', start), columns.size());
    // The list follows VARIABLES after a blank; a name has none in it.
    std::string_view name = std::string_view(columns).substr(start, comma - start);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    names.emplace_back(name);
    start = comma + 1;
  }
  return names;
}

TableDefinitions ReadDefinitionsFile(std::string_view dosName) {
  TableDefinitions definitions;
  std::vector<std::string> lines;
  definitions.readable = platform::ReadTextLines(dosName, lines);
  const std::string first = lines.size() > 0 ? platform::UpCaseDanish(lines[0]) : std::string();
  const std::string second = lines.size() > 1 ? platform::UpCaseDanish(lines[1]) : std::string();
  definitions.rows = PointsOf(first);
  constexpr std::string_view Variables = "VARIABLES";
  const std::size_t variablesAt = second.find(Variables);
  definitions.hasColumns = variablesAt != std::string::npos;
  if (definitions.hasColumns) definitions.columns = second.substr(variablesAt + Variables.size());
  return definitions;
}

bool ReadTableRows(std::string_view dosName, int columns, std::int32_t rows, const TableRowReader& row) {
  platform::RecordFile file;
  if (columns < 1 || !file.Open(dosName, RecordSize)) return false;
  std::vector<platform::Real6> values(static_cast<std::size_t>(columns));
  std::array<std::uint8_t, RecordSize> record{};
  bool complete = true;
  for (std::int32_t r = 1; complete && r <= rows; ++r) {
    std::size_t read = 0;
    while (read < values.size() && file.Read(record)) values[read++] = platform::Real6::FromBytes(record);
    complete = read == values.size();
    if (read > 0) row(std::span<const platform::Real6>(values.data(), read));
  }
  return file.Close() && complete;
}

bool ReadTableFile(CompiledModel& model, TableDescriptor& table) {
  const TableSource* source = table.file;
  if (!source || source->columns == 0) return true;
  int row = 0;
  return ReadTableRows(source->dataFile.View(), source->columns, table.size, [&](std::span<const platform::Real6> values) {
    ++row;
    for (int column = 1; column <= static_cast<int>(values.size()); ++column) {
      TableDescriptor* target = Receiver(model, table, source->columnMap[static_cast<std::size_t>(column)]);
      if (target && row <= target->size) target->Element(row) = values[static_cast<std::size_t>(column - 1)];
    }
  });
}

bool OpenTableOutput(TableOutput& output) {
  output.startRow.clear();
  output.rowsWritten = 0;
  if (output.writeCount == 0) return true;
  if (!output.definitionsFailed && output.dataFile.Create(output.dataFileName, RecordSize)) return true;
  output.writeCount = 0;
  return false;
}

void KeepStartRow(TableOutput& output, const std::array<platform::Real6, MaxNames + 1>& values) {
  output.startRow.clear();
  for (int i = 1; i <= output.writeCount; ++i)
    for (const std::uint8_t byte : values[output.writeVars[static_cast<std::size_t>(i)]].ToBytes())
      output.startRow.push_back(byte);
}

bool WriteTableRecord(TableOutput& output, const std::array<platform::Real6, MaxNames + 1>& values) {
  for (int i = 1; i <= output.writeCount; ++i) {
    if (!output.dataFile.Write(values[output.writeVars[static_cast<std::size_t>(i)]].ToBytes())) return false;
  }
  ++output.rowsWritten;
  return true;
}

bool FinishTableFile(TableOutput& output, std::int32_t rows) {
  if (output.writeCount == 0 || !output.dataFile.IsOpen()) return true;
  std::vector<std::uint8_t>& startRow = output.startRow;
  // Only behind exactly the rows the definitions promise can it be told
  // from them.
  bool written = true;
  if (!startRow.empty() && output.rowsWritten == std::max(rows, 0))
    for (std::size_t at = 0; written && at < startRow.size(); at += RecordSize)
      written = output.dataFile.Write(std::span<const std::uint8_t>(startRow).subspan(at, RecordSize));
  startRow.clear();
  if (!output.dataFile.Close() || !written) {
    output.ioErrorPending = true;
    return false;
  }
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(output.definitionsFileName, lines)) {
    output.ioErrorPending = true;
    return false;
  }
  // A file finished before already starts with its Points line; the names
  // line after it is the one to keep.
  std::string kept = lines.empty() ? std::string() : platform::UpCaseDanish(lines[0]);
  if (kept.starts_with("POINTS")) kept = lines.size() > 1 ? platform::UpCaseDanish(lines[1]) : std::string();
  // A run stopped in VÆRDIER ends at step 0 and so hands over minus one.
  const std::string points = "Points " + std::to_string(std::max(rows, 0));
  if (platform::WriteTextLines(output.definitionsFileName, {points, kept})) return true;
  output.ioErrorPending = true;
  return false;
}

}  // namespace vimra::lang
