/*
 * Turns measured data into columns of doubles and ties the columns to a model's variables. A text
 * runs from bytes to code page 865, to lines, to fields, to numbers, with TextReader carrying the
 * separator, decimal mark and columns from line to line; a table file takes its shape from its
 * definitions file before a row is read. Both ways fill a DataFile of their own and move it to the
 * caller at the very end, which is how a fault leaves the caller's data alone. MatchColumns then
 * proposes the variables, and AnswerColumn or NameColumns change them, comparing names through
 * SameName.
 */
#include "analysis/data_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "lang/options.h"
#include "lang/table_files.h"
#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/real6.h"
#include "platform/danish_case.h"

namespace vimra::analysis {

namespace {

// Marks a cell without a value. It is unequal even to itself, so it has to be looked for with
// std::isnan.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
// A definitions file is two short lines; anything much larger is not one.
constexpr std::size_t MaxDefinitionsBytes = 64 * 1024;
// The bytes reckoned for one value when a table file's size is worked out from its definitions.
constexpr std::size_t TableRecordSize = 6;

// The one folding of case the system compares names after.
std::string FoldedName(std::string_view name) { return platform::UpCaseDanish(name); }

// UTF-8 is told as in every text file the system reads. Of the rest,
// Latin-1 has nothing but control codes from 80 to 9F, where code page 865
// keeps its Danish letters, so a byte there tells the two apart; a text with
// bytes beyond 7F only from A0 up reads as Latin-1.
std::string DataTextToCp865(std::string_view bytes) {
  // A text that comes back changed has been converted already and must not be converted again; the
  // guess below is for bytes that came back as they were.
  std::string text = platform::TextFileToCp865(bytes);
  if (text != bytes) return text;
  bool upper = false;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x80 && code <= 0x9F) return text;
    // A byte from A0 up is only noted, since a later byte from 80 to 9F still overrules it: E6
    // alone makes the text Latin-1, E6 followed by 91 leaves it code page 865.
    upper |= code >= 0xA0;
  }
  return upper ? platform::Latin1ToCp865(bytes) : text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes blanks off both ends; a tab counts as a blank unless it separates the fields. Callers with
// no separator in play pass '\0'. The result is a view into the argument's text and lives no
// longer than that.
std::string_view Trimmed(std::string_view text, char separator) {
  const auto trims = [separator](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
  while (!text.empty() && trims(text.front())) text.remove_prefix(1);
  while (!text.empty() && trims(text.back())) text.remove_suffix(1);
  return text;
}

// The first of tab, semicolon and comma outside quotes; a line with none
// is a single column, and its separator is the comma.
char SeparatorOf(std::string_view line) {
  // A doubled quote inside a quoted field flips this twice and so changes nothing.
  bool quoted = false;
  bool semicolon = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    // A tab outranks the others and settles the matter at once, while a semicolon is only noted
    // because a tab may still follow. "1,5;2,5" gives the semicolon, which leaves its commas free
    // to be decimal marks.
    if (c == '\t') return '\t';
    semicolon |= c == ';';
  }
  return semicolon ? ';' : ',';
}

// A line's fields: a field in quotes may hold the separator and "" for a
// quote; blanks around a field are not part of it.
DataFault SplitFields(std::string_view line, char separator, std::vector<std::string>& fields, int& badColumn) {
  fields.clear();
  std::size_t at = 0;
  for (;;) {
    std::string field;
    // Set before the field is looked at, so that on a fault it names the field at fault, counted
    // from 1.
    badColumn = static_cast<int>(fields.size()) + 1;
    // This end takes no notice of quotes. It serves to see how the field begins and to bound an
    // unquoted one; a quoted field finds its own end below. With no separator left, the field runs
    // to the end of the line.
    const std::size_t end = std::min(line.find(separator, at), line.size());
    std::string_view raw = Trimmed(line.substr(at, end - at), separator);
    if (!raw.empty() && raw.front() == '"') {
      // The field runs to its closing quote, wherever the separators are.
      std::size_t i = at + (line.substr(at).find('"')) + 1;
      // A doubled quote adds one quote and skips its twin, and a lone one closes the field: "3""
      // pipe" is read as 3" pipe. Reaching the end of the line is a fault, since the lines are cut
      // before the quotes are seen and a field cannot run on into the next.
      for (;; ++i) {
        if (i >= line.size()) return DataFault::UnmatchedQuote;
        if (line[i] != '"') {
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
      std::size_t after = i + 1;
      while (after < line.size() && line[after] != separator && IsBlank(line[after])) ++after;
      // Nothing but blanks may stand between the closing quote and the separator: "a"b is refused.
      // The loop above tests for the separator before it tests for blanks, as a tab can be both.
      if (after < line.size() && line[after] != separator) return DataFault::UnmatchedQuote;
      at = after;
    } else {
      field = std::string(raw);
      at = end;
    }
    // Tested as unsigned, because the Danish letters lie above 7F and would be negative, hence
    // below a space, where char is signed. A tab can be left inside a quoted field and is allowed.
    for (const char c : field)
      if (static_cast<unsigned char>(c) < ' ' && c != '\t') return DataFault::IllegalCharacter;
    fields.push_back(std::move(field));
    // A line that ends in a separator goes round once more and gets an empty last field: "1;2;"
    // has three fields.
    if (at >= line.size()) return DataFault::None;
    ++at;  // past the separator
  }
}

// The number's text as the system's decimal conversion reads it.
std::string WithPoint(std::string_view text) {
  std::string pointed(text);
  std::replace(pointed.begin(), pointed.end(), ',', '.');
  return pointed;
}

// Asks whether the text could be a number with either decimal mark, without settling the file's
// mark as TextReader::Number does. Two marks, as in "1.234,5", make it no number.
bool IsNumber(std::string_view text) {
  const std::string pointed = WithPoint(text);
  platform::Real6 value;
  return std::count(pointed.begin(), pointed.end(), '.') <= 1 && platform::TextToReal(pointed, value);
}

// A header is a line with a field that is no number.
bool IsHeader(const std::vector<std::string>& fields) {
  // Empty fields say nothing either way, so "1;;3" is still a line of numbers.
  return std::any_of(fields.begin(), fields.end(), [](const std::string& f) { return !f.empty() && !IsNumber(f); });
}

// "t (s)" and "x [m]" are a name and a unit.
DataColumn NamedColumn(std::string_view text) {
  DataColumn column;
  text = Trimmed(text, '\0');
  if (!text.empty() && (text.back() == ')' || text.back() == ']')) {
    // Only a bracket at the very end holds a unit, and the last opening one of its kind is its
    // partner: "f(x) (N)" is the name "f(x)" with the unit "N", while "x (a) b" is a name
    // throughout.
    const char open = text.back() == ')' ? '(' : '[';
    const std::size_t start = text.rfind(open);
    if (start != std::string_view::npos) {
      // The 2 takes off both brackets: "t (s)" has length 5 and its bracket at 2, which leaves 5 -
      // 2 - 2 = 1 character from place 3.
      column.unit = std::string(Trimmed(text.substr(start + 1, text.size() - start - 2), '\0'));
      text = Trimmed(text.substr(0, start), '\0');
    }
  }
  column.name = std::string(text);
  return column;
}

// The reading of one text: where it is, and what the lines so far decided.
struct TextReader {
  DataFile data;
  // The two flags are needed because the separator and decimal mark in data have defaults, which
  // look the same as a choice the file made.
  bool separatorKnown = false;
  bool decimalKnown = false;
  // The current line's fields, kept here so that their storage is used again from line to line.
  std::vector<std::string> fields;

  DataReport Line(std::string_view line, int number);
  DataFault Number(std::string_view field, double& value);
};

// Judges the decimal mark before converting, because WithPoint wipes out the difference between
// comma and point. The value is set only when no fault is returned.
DataFault TextReader::Number(std::string_view field, double& value) {
  const bool comma = field.find(',') != std::string_view::npos;
  const bool point = field.find('.') != std::string_view::npos;
  if (comma && point) return DataFault::NotANumber;
  // Between commas, a field can hold a comma only if it was quoted, as "1,5" in quotes.
  if (comma && data.separator == ',') return DataFault::DecimalCommaBetweenCommas;
  if (comma || point) {
    const char mark = comma ? ',' : '.';
    // The first number with a mark decides for the rest of the file. A number such as 12 has none
    // and fits either.
    if (decimalKnown && data.decimal != mark) return DataFault::BothDecimalMarks;
    data.decimal = mark;
    decimalKnown = true;
  }
  platform::Real6 real;
  if (!platform::TextToReal(WithPoint(field), real)) return DataFault::NotANumber;
  // The value has passed through the 6-byte real, so it is kept with that type's precision.
  value = real.ToDouble();
  return DataFault::None;
}

// Takes one line, the separator first, then a header, then values. A line passed over and a line
// taken both answer without a fault. Between rows each column holds as many values as there are
// entries in data.lines; a fault in the middle of a row breaks this, so reading must end there.
DataReport TextReader::Line(std::string_view line, int number) {
  const std::size_t first = line.find_first_not_of(" \t");
  // Returning before the separator is settled keeps a remark's commas or tabs from deciding it.
  if (first == std::string_view::npos || line[first] == '#') return {};
  if (!separatorKnown) {
    data.separator = SeparatorOf(line);
    separatorKnown = true;
  }
  int column = 0;
  if (const DataFault fault = SplitFields(line, data.separator, fields, column); fault != DataFault::None)
    return {fault, number, column};
  // A line of empty fields, such as ";;", adds neither columns nor rows, so a header may still
  // follow it.
  const bool firstLine = data.columns.empty() && data.lines.empty();
  // Empty fields at the end are dropped, so a trailing separator makes no nameless column; those
  // between names stay and hold their places. IsHeader has found a field with text, so at least
  // one is left.
  if (firstLine && IsHeader(fields)) {
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    if (fields.size() > MaxDataColumns) return {DataFault::TooManyColumns, number, MaxDataColumns + 1};
    for (const std::string& field : fields) data.columns.push_back(NamedColumn(field));
    data.hasHeader = true;
    return {};
  }
  if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); })) return {};
  // Tested before the row is added, so a file of exactly MaxDataRows rows passes.
  if (data.lines.size() >= MaxDataRows) return {DataFault::TooManyRows, number, 0};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].empty()) continue;
    const int place = static_cast<int>(i) + 1;
    // Only a field with a value gets this far, so surplus separators at the end of a row are no
    // fault. Without a header, the columns grow as values turn up.
    if (i >= data.columns.size()) {
      if (data.hasHeader) return {DataFault::MoreFieldsThanNames, number, place};
      if (i >= MaxDataColumns) return {DataFault::TooManyColumns, number, place};
    }
    double value = 0;
    if (const DataFault fault = Number(fields[i], value); fault != DataFault::None) return {fault, number, place};
    // A column that starts late has no values in the rows before.
    while (data.columns.size() <= i) data.columns.push_back({{}, {}, std::vector<double>(data.lines.size(), NoValue), {}});
    data.columns[i].values.resize(data.lines.size() + 1, NoValue);
    data.columns[i].values.back() = value;
  }
  // The row is counted first, so that the resize below brings each column up to it: after "4;;6"
  // the second column gets a NaN.
  data.lines.push_back(number);
  for (DataColumn& c : data.columns) c.values.resize(data.lines.size(), NoValue);
  return {};
}

// What the name says of its folder, with the last slash.
std::string_view FolderOf(std::string_view dosName) {
  const std::size_t slash = dosName.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view() : dosName.substr(0, slash + 1);
}

// The definitions are checked for columns, rows and size before the table itself is read, so that
// a table too large is refused on their word alone.
DataReport ReadTableData(std::string_view dosName, const lang::Options& options, DataFile& data) {
  const std::string_view folder = FolderOf(dosName);
  // The name is made from the file's name without its folder, and the folder is then put back in
  // front.
  const std::string definitionsName =
      std::string(folder) + lang::TableFileNamesOf(options, dosName.substr(folder.size())).definitions;
  // These bytes only prove that the file can be read and is small enough; the definitions
  // themselves come from ReadDefinitionsFile. Whatever goes wrong here counts as bad definitions.
  std::string bytes;
  if (platform::ReadFileUpTo(definitionsName, MaxDefinitionsBytes, bytes) != platform::FileRead::Read)
    return {DataFault::BadDefinitions, 0, 0};
  const lang::TableDefinitions definitions = lang::ReadDefinitionsFile(definitionsName);
  // At least one row is demanded, which also keeps a negative count from turning huge in the
  // unsigned product below.
  if (!definitions.readable || !definitions.hasColumns || definitions.rows < 1) return {DataFault::BadDefinitions, 0, 0};
  const std::vector<std::string> names = definitions.ColumnNames();
  if (names.size() > MaxDataColumns) return {DataFault::TooManyColumns, 0, MaxDataColumns + 1};
  if (definitions.rows > MaxDataRows) return {DataFault::TooManyRows, 0, 0};
  // This limit can bite after the two above have passed: 32 columns take 192 bytes a row, so 43690
  // rows fit in 8 MB though 100000 rows are allowed.
  if (static_cast<std::size_t>(definitions.rows) * names.size() * TableRecordSize > MaxDataFileBytes)
    return {DataFault::TooLarge, 0, 0};

  DataFile read;
  for (const std::string& name : names) read.columns.push_back({name, {}, {}, {}});
  read.hasHeader = true;
  bool complete = true;
  const bool whole = lang::ReadTableRows(dosName, static_cast<int>(names.size()), definitions.rows,
                                         [&](std::span<const platform::Real6> row) {
                                           // A row of another length is not stored, since part of
                                           // a row would leave the columns unequal.
                                           complete = row.size() == names.size();
                                           if (!complete) return;
                                           for (std::size_t i = 0; i < row.size(); ++i)
                                             read.columns[i].values.push_back(row[i].ToDouble());
                                           read.lines.push_back(static_cast<int>(read.lines.size()) + 1);
                                         });
  if (!whole || !complete) {
    // Asked only after the reading failed, to tell a missing file from one that is too short.
    if (!platform::FileExists(dosName)) return {DataFault::NotOpened, 0, 0};
    return {DataFault::TableFileShort, 0, 0};
  }
  data = std::move(read);
  return {};
}

// Finds the first column that holds a variable. An empty name has no holder; without that test it
// would match every unmatched column.
std::optional<std::size_t> ColumnOf(const DataFile& data, std::string_view variable) {
  if (variable.empty()) return std::nullopt;
  for (std::size_t i = 0; i < data.columns.size(); ++i)
    if (SameName(data.columns[i].variable, variable)) return i;
  return std::nullopt;
}

const std::string* ModelName(const ModelVariables& model, std::string_view name) {
  for (const std::string& variable : model.names)
    if (SameName(variable, name)) return &variable;
  return nullptr;
}

}  // namespace

std::span<const double> Abscissae(const DataFile& data) {
  // Also covers data without columns, where place 0 does not exist.
  if (data.abscissaColumn >= data.columns.size()) return {};
  return data.columns[data.abscissaColumn].values;
}

DataReport ReadDataText(std::string_view bytes, DataFile& data) {
  const std::string text = DataTextToCp865(bytes);
  // A DOS editor's end of text ends it here too.
  const std::string_view whole = std::string_view(text).substr(0, text.find('\x1a'));
  TextReader reader;
  // Counts blank lines and remarks too, so that a fault's line is the one an editor shows.
  int number = 0;
  for (std::size_t at = 0; at < whole.size();) {
    std::size_t end = whole.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = whole.size();
    const DataReport report = reader.Line(whole.substr(at, end - at), ++number);
    if (!report.Ok()) return report;
    at = end + 1;
    // CR LF is one line end; taken as two, it would double the line numbers of a DOS file.
    if (end < whole.size() && whole[end] == '\r' && at < whole.size() && whole[at] == '\n') ++at;
  }
  // A header alone is not enough: data.lines grows only with rows that hold a value.
  if (reader.data.lines.empty()) return {DataFault::NoNumbers, 0, 0};
  data = std::move(reader.data);
  return {};
}

DataReport ReadDataFile(std::string_view dosName, const lang::Options& options, DataFile& data) {
  if (lang::HasTableFileExtension(options, dosName)) return ReadTableData(dosName, options, data);
  std::string bytes;
  switch (platform::ReadFileUpTo(dosName, MaxDataFileBytes, bytes)) {
    case platform::FileRead::Read: return ReadDataText(bytes, data);
    case platform::FileRead::NotOpened: return {DataFault::NotOpened, 0, 0};
    case platform::FileRead::TooLarge: return {DataFault::TooLarge, 0, 0};
    case platform::FileRead::Failed: break;
  }
  return {DataFault::ReadFailed, 0, 0};
}

std::string DataFaultMessage(std::string_view fileName, const DataReport& report) {
  std::string reason;
  switch (report.fault) {
    case DataFault::None: return {};
    // The literal is split because a hex escape takes in every hex digit that follows, and the b
    // would become part of it.
    case DataFault::NotOpened: reason = "filen kan ikke \x86" "bnes."; break;
    // Shifting by 20 turns bytes into megabytes: 8 * 1024 * 1024 gives 8.
    case DataFault::TooLarge: reason = "filen er st\x9brre end " + std::to_string(MaxDataFileBytes >> 20) + " MB."; break;
    case DataFault::ReadFailed: reason = "fejl ved l\x91sning af filen."; break;
    case DataFault::NoNumbers: reason = "der er ingen tal i filen."; break;
    case DataFault::IllegalCharacter: reason = "illegalt tegn."; break;
    case DataFault::NotANumber: reason = "ikke et tal."; break;
    case DataFault::DecimalCommaBetweenCommas: reason = "decimalkomma, men kommaer skiller felterne."; break;
    case DataFault::BothDecimalMarks: reason = "decimalkomma og decimalpunktum i samme fil."; break;
    case DataFault::UnmatchedQuote: reason = "anf\x9brselstegnene passer ikke."; break;
    case DataFault::MoreFieldsThanNames: reason = "flere felter end navne i overskriften."; break;
    case DataFault::TooManyColumns: reason = "flere end " + std::to_string(MaxDataColumns) + " kolonner."; break;
    case DataFault::TooManyRows: reason = "flere end " + std::to_string(MaxDataRows) + " r\x91kker."; break;
    case DataFault::BadDefinitions: reason = "definitions-filen mangler eller er forkert."; break;
    case DataFault::TableFileShort: reason = "tabel-filen er kortere end definitions-filen siger."; break;
  }
  std::string message = "Fejl i datafilen " + std::string(fileName);
  if (report.line > 0) message += ", linje " + std::to_string(report.line);
  if (report.column > 0) message += ", kolonne " + std::to_string(report.column);
  return message + ": " + reason;
}

bool SameName(std::string_view a, std::string_view b) { return FoldedName(a) == FoldedName(b); }

std::vector<std::size_t> MatchColumns(DataFile& data, const ModelVariables& model) {
  // Old matches go first, or ColumnOf would take them for holders when the columns are matched a
  // second time.
  for (DataColumn& column : data.columns) column.variable.clear();
  data.abscissaColumn = 0;
  if (data.columns.empty()) return {};
  if (data.hasHeader && !model.abscissa.empty())
    for (std::size_t i = 0; i < data.columns.size(); ++i)
      if (SameName(data.columns[i].name, model.abscissa)) {
        data.abscissaColumn = i;
        break;
      }
  DataColumn& abscissa = data.columns[data.abscissaColumn];
  // The graph's abscissa is given to this column whatever the column is called. With none chosen,
  // the column can still be matched by its own name. Either way it is settled before the others,
  // so that no later column takes the same variable.
  if (!model.abscissa.empty()) {
    abscissa.variable = model.abscissa;
  } else if (const std::string* own = data.hasHeader ? ModelName(model, abscissa.name) : nullptr) {
    abscissa.variable = *own;
  }
  std::size_t curve = 0;
  std::vector<std::size_t> unmatched;
  for (std::size_t i = 0; i < data.columns.size(); ++i) {
    DataColumn& column = data.columns[i];
    if (i != data.abscissaColumn) {
      // Without a header, each column after the abscissa uses up one curve even when that curve's
      // variable is taken already: with abscissa T and curves T, X, column 2 stays unmatched and
      // column 3 gets X.
      const std::string* variable = data.hasHeader ? ModelName(model, column.name)
                                    : curve < model.curves.size() ? &model.curves[curve++]
                                                                  : nullptr;
      if (variable && !ColumnOf(data, *variable)) column.variable = *variable;
    }
    if (column.variable.empty()) unmatched.push_back(i);
  }
  return unmatched;
}

std::string ColumnQuestion(const DataFile& data, std::size_t column) {
  std::string question = "Kolonne " + std::to_string(column + 1);
  if (column < data.columns.size() && !data.columns[column].name.empty())
    question += " (" + data.columns[column].name + ")";
  return question + " er variabel :";
}

// Settles one column and leaves abscissaColumn as it is. Blanks alone count as an empty answer.
ColumnAnswer AnswerColumn(DataFile& data, std::size_t column, std::string_view answer, const ModelVariables& model) {
  if (column >= data.columns.size()) return ColumnAnswer::NoSuchVariable;
  const std::string_view name = Trimmed(answer, '\0');
  if (name.empty()) {
    data.columns[column].variable.clear();
    return ColumnAnswer::LeftOut;
  }
  const std::string* variable = ModelName(model, name);
  if (!variable) return ColumnAnswer::NoSuchVariable;
  const std::optional<std::size_t> holder = ColumnOf(data, *variable);
  // A column may be given again the variable it already holds.
  if (holder && *holder != column) return ColumnAnswer::AlreadyHeld;
  data.columns[column].variable = *variable;
  return ColumnAnswer::Taken;
}

// Gathers the names in a list of its own and touches the columns only when the whole list has
// passed, so an early return changes nothing.
int NameColumns(DataFile& data, std::string_view list, const ModelVariables& model) {
  std::vector<std::string> variables;
  int place = 0;
  // The test includes the end of the list, so that the empty place after a last comma counts: "T,"
  // has two places, and an empty list has one.
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name = Trimmed(list.substr(start, comma - start), '\0');
    ++place;
    start = comma + 1;
    // Tested before the name is looked at, so even an empty place beyond the last column is
    // refused.
    if (static_cast<std::size_t>(place) > data.columns.size()) return place;
    if (name.empty()) {
      variables.emplace_back();
      continue;
    }
    const std::string* variable = ModelName(model, name);
    const auto same = [&](const std::string& v) { return SameName(v, name); };
    if (!variable || std::any_of(variables.begin(), variables.end(), same)) return place;
    variables.push_back(*variable);
  }
  // Filled up with empty names, which clears the columns after the list.
  variables.resize(data.columns.size());
  for (std::size_t i = 0; i < data.columns.size(); ++i) data.columns[i].variable = variables[i];
  // Must follow the loop above, since ColumnOf looks at the variables just written.
  data.abscissaColumn = ColumnOf(data, model.abscissa).value_or(0);
  return 0;
}

}  // namespace vimra::analysis
