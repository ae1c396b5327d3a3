/*
 * Checks how measured data gets from bytes or a file into a DataFile, and how its columns are then
 * tied to a model's variables. The reading tests turn each outcome into one UTF-8 string, a
 * listing on success and the Danish fault message otherwise, so a single comparison covers values,
 * names, separator and decimal mark. The matching tests start from data read the same way, run
 * MatchColumns, and then answer for the open columns one by one or name them all with a list.
 * Tests that need real files build them in a folder under the working directory.
 */
#include "analysis/data_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/real6.h"

namespace vimra::analysis {
namespace {

namespace fs = std::filesystem;

// A file as one line: separator and decimal mark, the columns with their
// units, then each row ("-" for no value); texts in UTF-8 for reading.
std::string Listing(const DataFile& data) {
  // A tab is spelled out so that it can be seen in the expected strings.
  std::string text = std::string(data.separator == '\t' ? "tab" : std::string(1, data.separator)) + " " + data.decimal;
  text += " |";
  // Without a header nothing follows the first bar, so such a file shows two bars in a row, as in
  // ", . | | 0 1".
  if (data.hasHeader)
    for (const DataColumn& column : data.columns)
      text += " " + column.name + (column.unit.empty() ? "" : "(" + column.unit + ")");
  // Each column is indexed by the same row, so all must hold RowCount() values; one that starts
  // late has to be filled up with NaN from the top.
  for (std::size_t row = 0; row < data.RowCount(); ++row) {
    text += " |";
    for (const DataColumn& column : data.columns) {
      const double value = column.values[row];
      // %g keeps six significant digits, so 1.2345E-02 lists as 0.012345 and tiny rounding
      // differences stay out of the comparison.
      char number[32];
      std::snprintf(number, sizeof number, " %g", value);
      text += std::isnan(value) ? " -" : number;
    }
  }
  // The names are held in cp865, so the whole text is converted once, at the end.
  return platform::Cp865ToUtf8(text);
}

// The file name is made up and shows only in messages; its \x8f is the cp865 Å, which comes out as
// MÅLING.CSV.
std::string Loaded(std::string_view bytes) {
  DataFile data;
  const DataReport report = ReadDataText(bytes, data);
  return report.Ok() ? Listing(data) : platform::Cp865ToUtf8(DataFaultMessage("M\x8fLING.CSV", report));
}

// The bytes are a std::string because some cases contain zero bytes. The listing is the expected
// text, a fault message in the second test; a null one, used in the first test only, asks just
// that the reading succeeds.
struct LoadCase {
  const char* what;
  std::string bytes;
  const char* listing;
};

TEST(DataText, EachFormatLoads) {
  std::string manyColumns;
  // Gives "1;2;3" and so on with no separator at the end, which is exactly the largest number of
  // columns allowed.
  for (int i = 1; i <= MaxDataColumns; ++i) manyColumns += (i > 1 ? ";" : "") + std::to_string(i);
  // Literals are split where a letter after an escape would be read as another hex digit, as in
  // "\x86" "ble". The expected texts also fix some defaults: integers alone count as decimal
  // point, and a single column as comma-separated. A row of nothing but separators is dropped,
  // while "0;;1" keeps its gap as "-".
  const LoadCase cases[] = {
      {"comma and point, units both ways", "t (s),x [m]\n0,1.5\n0.1,2.25\n", ", . | t(s) x(m) | 0 1.5 | 0.1 2.25"},
      {"semicolon and decimal comma, CR LF", "t;x\r\n0;1,5\r\n0,1;2,25\r\n", "; , | t x | 0 1.5 | 0.1 2.25"},
      {"semicolon and point", "t;x\n0;1.5\n", "; . | t x | 0 1.5"},
      {"tab and decimal comma, CR alone", "t\tx\r0\t1,5\r1\t-2\r", "tab , | t x | 0 1.5 | 1 -2"},
      {"tab and point, blanks around", "Tid (s)\t Vej (m) \n 0.5 \t 3 \n", "tab . | Tid(s) Vej(m) | 0.5 3"},
      {"no header", "0,1\n1,2\n", ", . | | 0 1 | 1 2"},
      {"no header, a column that starts late", "1\n2,3\n", ", . | | 1 - | 2 3"},
      {"integers only with semicolons", "1;2\n", "; . | | 1 2"},
      {"one column", "x\n1\n2\n", ", . | x | 1 | 2"},
      {"quotes, a separator and a quote inside",
       "\"t (s)\",\"x, \"\"y\"\"\"\n\"0\", \"1.5\" \n", ", . | t(s) x, \"y\" | 0 1.5"},
      {"quoted decimal comma between semicolons", "\"t\";\"x\"\n\"0,5\";\"1\"\n", "; , | t x | 0.5 1"},
      {"E notation", "t;x\n1.2345E-02;-3e+2\n+1E3;.5\n", "; . | t x | 0.012345 -300 | 1000 0.5"},
      {"comments, blank lines and empty fields", "# logger 7\n\n  \nt;x;v\n# paused\n0;;1\n;;\n1;2;\n\n",
       "; . | t x v | 0 - 1 | 1 2 -"},
      {"a header's empty names at the end", "t;x;;\n1;2;;\n", "; . | t x | 1 2"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFTid (s);H\xC3\xB8jde (m)\n0;1\n", "; . | Tid(s) Højde(m) | 0 1"},
      {"UTF-8 without one", "Tid;\xC3\x86" "ble (\xC2\xB0)\n0;1\n", "; . | Tid Æble(°) | 0 1"},
      {"Latin-1", "Tid;H\xF8jde (\xB0)\n0;1\n", "; . | Tid Højde(°) | 0 1"},
      {"code page 865", "Tid;H\x9Bjde;\x86r\n0;1;2\n", "; . | Tid Højde år | 0 1 2"},
      {"a DOS end of text", "t,x\r\n1,2\r\n\x1A\x01\x02", ", . | t x | 1 2"},
      {"as many columns as there may be", manyColumns + "\n", nullptr},
  };
  for (const LoadCase& c : cases) {
    if (c.listing) {
      EXPECT_EQ(Loaded(c.bytes), c.listing) << c.what;
    } else {
      // The listing of the widest file would be long and add little, so only its acceptance is
      // checked.
      DataFile data;
      EXPECT_TRUE(ReadDataText(c.bytes, data).Ok()) << c.what;
    }
  }
}

TEST(DataText, EachBadFormGetsItsMessage) {
  std::string tooManyNames, tooManyFields, tooManyRows = "t\n";
  // The loop includes MaxDataColumns itself, so both texts get one column more than allowed; the
  // messages therefore point at column 33 for a limit of 32.
  for (int i = 0; i <= MaxDataColumns; ++i) {
    tooManyNames += "n" + std::to_string(i) + ";";
    tooManyFields += "1;";
  }
  for (int i = 0; i <= MaxDataRows; ++i) tooManyRows += "1\n";
  const LoadCase cases[] = {
      {"a word among numbers", "t;x\n0;1\n\n0;abc\n", "Fejl i datafilen MÅLING.CSV, linje 4, kolonne 2: ikke et tal."},
      {"beyond the range of a real", "t;x\n0;1E99\n", "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 2: ikke et tal."},
      {"a thousands' mark", "t;x\n0;1.234,5\n", "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 2: ikke et tal."},
      {"two points", "t;x\n0;1.2.3\n", "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 2: ikke et tal."},
      {"a number in a header's place, a word after", "1;2\nt;x\n",
       "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 1: ikke et tal."},
      {"decimal comma between commas", "t,x\n\"1,5\",2\n",
       "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 1: decimalkomma, men kommaer skiller felterne."},
      {"a point after a comma", "t;x\n1,5;2\n2;2.5\n",
       "Fejl i datafilen MÅLING.CSV, linje 3, kolonne 2: decimalkomma og decimalpunktum i samme fil."},
      {"a comma after a point", "t\tx\n1.5\t2,5\n",
       "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 2: decimalkomma og decimalpunktum i samme fil."},
      {"a quote left open", "t;x\n1;\"2\n", "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 2: anførselstegnene passer ikke."},
      {"text after a closing quote", "\"t\"s;x\n", "Fejl i datafilen MÅLING.CSV, linje 1, kolonne 1: anførselstegnene passer ikke."},
      {"more fields than names", "t;x\n1;2;3\n",
       "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 3: flere felter end navne i overskriften."},
      {"too many names", tooManyNames, "Fejl i datafilen MÅLING.CSV, linje 1, kolonne 33: flere end 32 kolonner."},
      {"too many fields without names", tooManyFields, "Fejl i datafilen MÅLING.CSV, linje 1, kolonne 33: flere end 32 kolonner."},
      {"too many rows", tooManyRows, "Fejl i datafilen MÅLING.CSV, linje 100002: flere end 100000 rækker."},
      {"a control character", "t;x\n1;2\x01\n", "Fejl i datafilen MÅLING.CSV, linje 2, kolonne 2: illegalt tegn."},
      {"a binary file", std::string("\x7F" "ELF\x02\x01\x01\x00\x00\x00", 10),
       "Fejl i datafilen MÅLING.CSV, linje 1, kolonne 1: illegalt tegn."},
      {"UTF-16", std::string("\xFF\xFEt\0;\0x\0", 8), "Fejl i datafilen MÅLING.CSV, linje 1, kolonne 1: illegalt tegn."},
      {"names only", "t;x\n", "Fejl i datafilen MÅLING.CSV: der er ingen tal i filen."},
      {"comments only", "# t;x\n\n", "Fejl i datafilen MÅLING.CSV: der er ingen tal i filen."},
      {"nothing", "", "Fejl i datafilen MÅLING.CSV: der er ingen tal i filen."},
  };
  for (const LoadCase& c : cases) EXPECT_EQ(Loaded(c.bytes), c.listing) << c.what;
}

TEST(DataText, AFaultLeavesTheDataAsItWas) {
  DataFile data;
  ASSERT_TRUE(ReadDataText("t;x\n1;2\n", data).Ok());
  // Set by hand as a mark: a reader that cleared or rebuilt the data before finding the fault
  // would lose it.
  data.columns[1].variable = "X";
  // The fault sits in the last field, after a good header and a good number, so there is already
  // something read that must not reach the data.
  EXPECT_EQ(ReadDataText("t;x\n1;y\n", data).fault, DataFault::NotANumber);
  EXPECT_EQ(Listing(data), "; . | t x | 1 2");
  EXPECT_EQ(data.columns[1].variable, "X");
}

// SetUp empties the folder before each test and nothing removes it afterwards, so the last test's
// files stay behind. The path is relative and shared, so these tests must run one at a time in a
// working directory.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all("maaling");
    fs::create_directories("maaling");
  }
  static std::string Message(const std::string& name) {
    DataFile data;
    const DataReport report = ReadDataFile(name, lang::Options{}, data);
    return report.Ok() ? Listing(data) : platform::Cp865ToUtf8(DataFaultMessage(name, report));
  }
  // The contents of a table file: the values as Real6 bytes, row after row. With the variables T
  // and X, {0, 1.5, 0.25, 2} is the two rows 0, 1.5 and 0.25, 2.
  static std::string Records(std::initializer_list<double> values) {
    std::string bytes;
    for (const double v : values)
      for (const std::uint8_t b : platform::Real6::FromDouble(v).ToBytes()) bytes += static_cast<char>(b);
    return bytes;
  }
};

TEST_F(DataFiles, TextAndTableFilesLoadFromTheirFolder) {
  ASSERT_TRUE(platform::WriteFileBytes("maaling/Fjeder.csv", "t (s);x (m)\r\n0;0,1\r\n"));
  // The name differs from the one on disk in case and uses a backslash, so this also checks that
  // DOS-style names are resolved.
  EXPECT_EQ(Message("MAALING\\FJEDER.CSV"), "; , | t(s) x(m) | 0 0.1");
  // The table itself has neither names nor a row count; both come from the .DEF file of the same
  // name beside it.
  ASSERT_TRUE(platform::WriteFileBytes("maaling/SKUB.DEF", "Points 2\r\nVARIABLES T, X\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes("maaling/SKUB.TAB", Records({0, 1.5, 0.25, 2})));
  EXPECT_EQ(Message("maaling/skub.tab"), ", . | T X | 0 1.5 | 0.25 2");
}

// Whatever lies in a data file's place, the answer comes at once, and a file
// too large is refused by its size, not read.
TEST_F(DataFiles, FilesThatCannotBeDataAreRefusedAtOnce) {
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so the
  // reader must look at the kind of file before opening it.
  ASSERT_EQ(std::system("mkfifo maaling/fifo.csv"), 0);
  fs::create_directory("maaling/mappe.csv");
  {
    std::ofstream("maaling/stor.csv") << "t;x\n";
  }
  // Stretches the small file far past the 8 MB limit without writing the contents out.
  fs::resize_file("maaling/stor.csv", 100 * 1024 * 1024);
  ASSERT_TRUE(platform::WriteFileBytes("maaling/KORT.DEF", "Points 3\r\nVARIABLES T,X\r\n"));
  // Three points of two variables need six values; only five are written.
  ASSERT_TRUE(platform::WriteFileBytes("maaling/KORT.TAB", Records({0, 1, 2, 3, 4})));
  ASSERT_TRUE(platform::WriteFileBytes("maaling/ALENE.TAB", Records({0, 1})));
  // The row limit is expected to be reported although the table is also far too short, so the
  // announced count has to be checked before the length.
  ASSERT_TRUE(platform::WriteFileBytes("maaling/LANG.DEF", "Points 2000000\r\nVARIABLES T,X\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes("maaling/LANG.TAB", Records({0, 1})));
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"maaling/fifo.csv", "Fejl i datafilen maaling/fifo.csv: filen kan ikke åbnes."},
      {"maaling/mappe.csv", "Fejl i datafilen maaling/mappe.csv: filen kan ikke åbnes."},
      {"maaling/ingen.csv", "Fejl i datafilen maaling/ingen.csv: filen kan ikke åbnes."},
      {"maaling/stor.csv", "Fejl i datafilen maaling/stor.csv: filen er større end 8 MB."},
      {"maaling/KORT.TAB", "Fejl i datafilen maaling/KORT.TAB: tabel-filen er kortere end definitions-filen siger."},
      {"maaling/ALENE.TAB", "Fejl i datafilen maaling/ALENE.TAB: definitions-filen mangler eller er forkert."},
      {"maaling/LANG.TAB", "Fejl i datafilen maaling/LANG.TAB: flere end 100000 rækker."},
      {"maaling/INGEN.TAB", "Fejl i datafilen maaling/INGEN.TAB: definitions-filen mangler eller er forkert."},
  };
  for (const auto& c : cases) EXPECT_EQ(Message(c.name), c.message) << c.name;
}

// --- matching ---------------------------------------------------------------

const ModelVariables Spring{{"T", "X", "V", "K", "H\x9d" "JDE"}, "T", {"X", "V"}};

// The variable each column is tied to, in column order; an empty string is a column tied to none.
std::vector<std::string> Variables(const DataFile& data) {
  std::vector<std::string> names;
  for (const DataColumn& column : data.columns) names.push_back(column.variable);
  return names;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the test goes on with whatever data there is.
DataFile Read(std::string_view text) {
  DataFile data;
  EXPECT_TRUE(ReadDataText(text, data).Ok()) << text;
  return data;
}

TEST(DataColumns, NamesMatchWhateverTheirCaseAndTheAbscissaByName) {
  // Lower-case Danish letters fold as the model's names do.
  DataFile data = Read("x (m);h\x9bjde;t (s)\n1;2;0\n3;4;0.5\n");
  // MatchColumns returns the indexes, from 0, of the columns it could not settle; an empty list
  // means there is nothing to ask.
  EXPECT_EQ(MatchColumns(data, Spring), std::vector<std::size_t>{});
  EXPECT_EQ(Variables(data), (std::vector<std::string>{"X", "H\x9d" "JDE", "T"}));
  EXPECT_EQ(data.abscissaColumn, 2u);
  const std::span<const double> abscissae = Abscissae(data);
  EXPECT_EQ(std::vector<double>(abscissae.begin(), abscissae.end()), (std::vector<double>{0, 0.5}));
}

TEST(DataColumns, ALoggersNamesAreAskedForAndAnswered) {
  DataFile data = Read("Time (s);Position (m);V;v\n0;1;2;3\n");
  // The first column holds the abscissa when none is named like it; a
  // second column of the same name is asked for.
  EXPECT_EQ(MatchColumns(data, Spring), (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(Variables(data), (std::vector<std::string>{"T", "", "V", ""}));
  // Questions number the columns from 1, so index 1 is asked about as column 2, by its name
  // without the unit.
  EXPECT_EQ(platform::Cp865ToUtf8(ColumnQuestion(data, 1)), "Kolonne 2 (Position) er variabel :");
  // The two refused answers must leave column 1 open, or the third could not be taken. V is
  // refused because column 2 already holds it; " x " shows that blanks and case do not matter.
  EXPECT_EQ(AnswerColumn(data, 1, "q", Spring), ColumnAnswer::NoSuchVariable);
  EXPECT_EQ(AnswerColumn(data, 1, "v", Spring), ColumnAnswer::AlreadyHeld);
  EXPECT_EQ(AnswerColumn(data, 1, " x ", Spring), ColumnAnswer::Taken);
  EXPECT_EQ(AnswerColumn(data, 3, "", Spring), ColumnAnswer::LeftOut);
  EXPECT_EQ(Variables(data), (std::vector<std::string>{"T", "X", "V", ""}));
}

TEST(DataColumns, WithoutAHeaderTheColumnsAreTheAbscissaAndTheCurves) {
  DataFile data = Read("0;1;2;3\n");
  // T goes to the first column, then X and V to the next two in the order Spring lists its curves;
  // the fourth column has nothing left to take.
  EXPECT_EQ(MatchColumns(data, Spring), std::vector<std::size_t>{3});
  EXPECT_EQ(Variables(data), (std::vector<std::string>{"T", "X", "V", ""}));
  EXPECT_EQ(ColumnQuestion(data, 3), "Kolonne 4 er variabel :");
  // Without an abscissa chosen the first column is asked for too.
  EXPECT_EQ(MatchColumns(data, ModelVariables{Spring.names, "", {"X"}}), (std::vector<std::size_t>{0, 2, 3}));
}

TEST(DataColumns, AListNamesTheColumnsInOrder) {
  DataFile data = Read("a;b;c\n1;2;3\n");
  MatchColumns(data, Spring);
  // NameColumns answers 0 when the list is taken, otherwise the number, from 1, of the first name
  // it refuses: "T,Q" gives 2. A shorter list, or an empty place in it, leaves those columns
  // without a variable.
  const struct {
    const char* list;
    int answer;
    std::vector<std::string> variables;
    std::size_t abscissa;
  } cases[] = {
      {"x,t,v", 0, {"X", "T", "V"}, 1},
      {"T,X", 0, {"T", "X", ""}, 0},
      {"X,,V", 0, {"X", "", "V"}, 0},
      {"T,Q", 2, {"X", "", "V"}, 0},     // no such variable: nothing changes
      {"T,X,t", 3, {"X", "", "V"}, 0},   // a variable twice
      {"T,X,V,K", 4, {"X", "", "V"}, 0},  // more names than columns
  };
  // The cases share one DataFile and their order matters: the three refused lists are expected to
  // show what "X,,V" left behind.
  for (const auto& c : cases) {
    EXPECT_EQ(NameColumns(data, c.list, Spring), c.answer) << c.list;
    EXPECT_EQ(Variables(data), c.variables) << c.list;
    EXPECT_EQ(data.abscissaColumn, c.abscissa) << c.list;
  }
}

}  // namespace
}  // namespace vimra::analysis
