// Measured data read from a file, to lie beside a model's run: the columns
// as text files from data loggers and spreadsheets write them, or the
// system's own table files, and the matching of the columns to the model's
// variables.
//
// A text file is comma-, semicolon- or tab-separated; the separator is the
// first of tab, semicolon and comma found outside quotes on the first line
// that counts. The decimal mark is a point with commas between the fields,
// and with a semicolon or a tab whichever mark the first number with one
// shows; a file using both is refused, so no file reads two ways. Its bytes
// are UTF-8 (with or without a byte-order mark), Latin-1 or code page 865;
// lines end in CR LF, LF or CR. Blank lines and lines starting with # count
// for nothing, and an empty field is no value. A first line that is not all
// numbers holds the columns' names, each with its unit in parentheses or
// brackets after it ("t (s)", "x [m]").
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/options.h"

namespace vimra::analysis {

// The largest file read; anything larger is refused before it is read.
inline constexpr std::size_t MaxDataFileBytes = 8 * 1024 * 1024;
inline constexpr int MaxDataColumns = 32;
inline constexpr int MaxDataRows = 100000;

// Texts are code page 865.
struct DataColumn {
  std::string name;  // as written, without the quotes, the unit and the blanks
  std::string unit;  // empty without one
  // One value a row; NaN where the row's field was empty.
  std::vector<double> values;
  // The model variable the column holds; empty while unmatched, and for a
  // column the user left out.
  std::string variable;
};

struct DataFile {
  std::vector<DataColumn> columns;
  // The line of the file each row came from (its number in a table file).
  std::vector<int> lines;
  bool hasHeader = false;
  char separator = ',';
  char decimal = '.';
  std::size_t abscissaColumn = 0;

  std::size_t RowCount() const { return lines.size(); }
};

// Each row's abscissa: the values of the abscissa column.
std::span<const double> Abscissae(const DataFile& data);

enum class DataFault {
  None,
  NotOpened,
  TooLarge,
  ReadFailed,
  NoNumbers,
  IllegalCharacter,
  NotANumber,
  DecimalCommaBetweenCommas,
  BothDecimalMarks,
  UnmatchedQuote,
  MoreFieldsThanNames,
  TooManyColumns,
  TooManyRows,
  BadDefinitions,
  TableFileShort,
};

// Where the first bad field is: the file's line and the field's place on it,
// both from 1; 0 where the fault is the whole file's.
struct DataReport {
  DataFault fault = DataFault::None;
  int line = 0;
  int column = 0;

  bool Ok() const { return fault == DataFault::None; }
};

// The bytes of a text file. On a fault `data` is left as it was.
DataReport ReadDataText(std::string_view bytes, DataFile& data);

// A file by its DOS name: a table file when the name ends in the table files'
// extension of the options (its definitions file beside it), else a text file. Only a
// regular file is opened, and one larger than MaxDataFileBytes is refused at
// once. On a fault `data` is left as it was.
DataReport ReadDataFile(std::string_view dosName, const lang::Options& options, DataFile& data);

// "Fejl i datafilen NAVN, linje 5, kolonne 2: ikke et tal."
std::string DataFaultMessage(std::string_view fileName, const DataReport& report);

// --- the columns and the model's variables ---------------------------------

// What the data is matched against; names in code page 865, in any case.
struct ModelVariables {
  std::vector<std::string> names;   // every variable of the model
  std::string abscissa;             // the graph's abscissa; empty when none is chosen
  std::vector<std::string> curves;  // the graph's curves in order
};

// Names are equal when they are after the system's folding of case, Danish
// letters included.
bool SameName(std::string_view a, std::string_view b);

// Sets each column's variable and the abscissa column: the column named like
// the graph's abscissa, else the first, holds the abscissa. A named column
// holds the variable of its name; without a header the columns after the
// abscissa hold the graph's curves in order. Answers the columns (from 0)
// that hold no variable yet, to be asked for: no such name in the model, a
// variable an earlier column holds already, or no curve left for them.
std::vector<std::size_t> MatchColumns(DataFile& data, const ModelVariables& model);

// "Kolonne 2 (Position) er variabel :"; a column without a name has no
// parenthesis.
std::string ColumnQuestion(const DataFile& data, std::size_t column);

enum class ColumnAnswer { Taken, LeftOut, NoSuchVariable, AlreadyHeld };

// The user's answer to the question for a column: a variable of the model,
// or nothing to leave the column out. Any other answer changes nothing.
ColumnAnswer AnswerColumn(DataFile& data, std::size_t column, std::string_view answer, const ModelVariables& model);

// The columns named in order by a list such as "T,X": an empty place, and
// every column after the list, is left out. The abscissa is then the column
// named like the graph's abscissa, else the first, whatever it was named.
// 0 when the list is taken, else the place in it (from 1) of the first name
// that is no variable of the model, names a variable twice or has no column;
// then nothing is changed.
int NameColumns(DataFile& data, std::string_view list, const ModelVariables& model);

}  // namespace vimra::analysis
