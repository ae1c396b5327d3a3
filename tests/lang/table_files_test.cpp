#include "lang/table_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "compile_helpers.h"
#include "platform/dos.h"

namespace vimra::lang {
namespace {

using testing::Model;
using testing::FindName;
using testing::KindOf;

namespace fs = std::filesystem;
using testing::Compile;
using testing::ModelErrors;
using Errors = std::vector<std::string>;
using platform::Real6;

// A clock that moves only while somebody waits, so that waits cost nothing
// and can be measured.
std::int32_t virtualNow = 0;
platform::TimeOfDay VirtualTime() {
  return {virtualNow / 360000, virtualNow / 6000 % 60, virtualNow / 100 % 60, virtualNow % 100};
}
void VirtualIdle() { ++virtualNow; }
// The model's pause after an unreported failure, on that clock.
void VirtualWait(std::uint16_t milliseconds) { virtualNow += milliseconds / 10; }

std::string Bytes(const std::string& name) {
  std::string bytes;
  return platform::ReadFileBytes(name, bytes) ? bytes : "(missing)";
}

std::string Records(std::initializer_list<double> values) {
  std::string bytes;
  for (double v : values)
    for (std::uint8_t b : Real6::FromDouble(v).ToBytes()) bytes += static_cast<char>(b);
  return bytes;
}

void Put(const std::string& name, const std::string& bytes) { ASSERT_TRUE(platform::WriteFileBytes(name, bytes)); }

double Element(const char* table, int k) { return Model().tables[FindName(table)]->Element(k).ToDouble(); }
int SizeOf(const char* table) { return Model().tables[FindName(table)]->size; }

// What the engine does for one run of the compiled WRITE list: row r gives
// variable i the value r * 10 + i.
void RecordRun(int rows) {
  ASSERT_TRUE(OpenTableOutput(Model().output));
  std::array<Real6, MaxNames + 1> values{};
  for (int r = 1; r <= rows; ++r) {
    for (int i = 1; i <= Model().output.writeCount; ++i) values[Model().output.writeVars[static_cast<std::size_t>(i)]] = Real6::FromInt(r * 10 + i);
    ASSERT_TRUE(WriteTableRecord(Model().output, values));
  }
  FinishTableFile(Model().output, rows);
}

// Every case in a fresh directory of its own, with the default settings and
// the virtual clock.
class TableFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Model().options = Options{};
    Model().options.wait = VirtualWait;
    home_ = fs::current_path();
    fs::remove_all("table_files");
    fs::create_directory("table_files");
    fs::current_path("table_files");
    platform::SetTimeSource(VirtualTime);
    platform::SetIdleHook(VirtualIdle);
  }
  void TearDown() override {
    platform::SetTimeSource(nullptr);
    platform::SetIdleHook(nullptr);
    fs::current_path(home_);
  }
  static void Clean() {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  }

 private:
  fs::path home_;
};

TEST_F(TableFiles, WriteDeclaresTheListAndARunCompletesTheDefinitions) {
  EXPECT_EQ(Compile("Y := 0", "WRITE 'RUN1' : X, Y\nX := X + 1").modelErrors, Errors{});
  EXPECT_EQ(Bytes("RUN1.DEF"), "Variables X,Y");
  ASSERT_EQ(Model().output.writeCount, 2);
  EXPECT_EQ(Model().output.writeVars[1], FindName("X"));
  EXPECT_EQ(Model().output.writeVars[2], FindName("Y"));
  EXPECT_EQ(KindOf(FindName("X")), PlainVariable);

  // Two rows of X = 1, Y = -0.5 and X = 2, Y = 0, as 6-byte reals.
  ASSERT_TRUE(OpenTableOutput(Model().output));
  EXPECT_EQ(Bytes("RUN1.TAB"), "");
  std::array<Real6, MaxNames + 1> values{};
  values[FindName("X")] = Real6::FromInt(1);
  values[FindName("Y")] = Real6::FromDouble(-0.5);
  ASSERT_TRUE(WriteTableRecord(Model().output, values));
  values[FindName("X")] = Real6::FromInt(2);
  values[FindName("Y")] = Real6();
  ASSERT_TRUE(WriteTableRecord(Model().output, values));
  FinishTableFile(Model().output, 2);
  EXPECT_EQ(Bytes("RUN1.TAB"), std::string("\x81\0\0\0\0\0" "\x80\0\0\0\0\x80" "\x82\0\0\0\0\0" "\0\0\0\0\0\0", 24));
  EXPECT_EQ(Bytes("RUN1.DEF"), "Points 2\r\nVARIABLES X,Y\r\n");

  // A second run truncates the data file and keeps the names line.
  RecordRun(100);
  EXPECT_EQ(Bytes("RUN1.DEF"), "Points 100\r\nVARIABLES X,Y\r\n");
  const std::string data = Bytes("RUN1.TAB");
  ASSERT_EQ(data.size(), 200u * 6);
  EXPECT_EQ(data.substr(0, 12), Records({11, 12}));
  EXPECT_EQ(data.substr(99 * 12), Records({1001, 1002}));

  // Only a run that opened the data file is finished.
  FinishTableFile(Model().output, 7);
  EXPECT_EQ(Bytes("RUN1.DEF"), "Points 100\r\nVARIABLES X,Y\r\n");
}

TEST_F(TableFiles, WithoutWriteNothingIsWrittenAndCompilingEmptiesTheList) {
  EXPECT_EQ(ModelErrors("WRITE 'A' : X"), Errors{});
  EXPECT_EQ(Model().output.writeCount, 1);
  EXPECT_EQ(ModelErrors("X := 1"), Errors{});
  EXPECT_EQ(Model().output.writeCount, 0);
  RecordRun(3);
  EXPECT_FALSE(fs::exists("VIMRAII.TAB"));
  EXPECT_EQ(Bytes("A.DEF"), "Variables X");
}

TEST_F(TableFiles, ACommaClosingTheWriteListPromisesNoExtraColumn) {
  EXPECT_EQ(ModelErrors("WRITE 'B' : X, Y,\nX := 1"), Errors{});
  EXPECT_EQ(Model().output.writeCount, 2);
  EXPECT_EQ(Bytes("B.DEF"), "Variables X,Y");
}

TEST_F(TableFiles, FileNamesFromTheStringAndTheSettings) {
  struct Case {
    const char* name;
    const char* data;
    const char* definitions;
  };
  const Case cases[] = {
      {"'RUN1'", "RUN1.TAB", "RUN1.DEF"},
      {"'run2.x'", "RUN2.X", "RUN2.DEF"},
      {"'.DAT'", "VIMRAII.DAT", "VIMRAII.DEF"},
      {"''", "VIMRAII.TAB", "VIMRAII.DEF"},
      {"'ABCDEFGHIJKLMNO'", "ABCDEFGHIJKLMNO.TAB", "ABCDEFGHIJKLMNO"},
      {"'ABCDEFGHIJKL.X'", "ABCDEFGHIJKL.X", "ABCDEFGHIJKL.DE"},
  };
  for (const Case& c : cases) {
    Clean();
    EXPECT_EQ(ModelErrors(std::string("WRITE ") + c.name + " : X"), Errors{}) << c.name;
    RecordRun(1);
    EXPECT_EQ(Bytes(c.definitions), "Points 1\r\nVARIABLES X\r\n") << c.name;
    EXPECT_EQ(Bytes(c.data), Records({11})) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2) << c.name;
  }

  Clean();
  EXPECT_EQ(ModelErrors("WRITE : X"), Errors{"1:6 Filnavn forventet."});
  EXPECT_EQ(Bytes("VIMRAII.DEF"), "Variables X");

  Clean();
  Model().options.tableFileName = "DATA";
  Model().options.tableFileExt = "DTA";
  Model().options.definitionsFileExt = "DFN";
  EXPECT_EQ(ModelErrors("WRITE '' : X"), Errors{});
  RecordRun(1);
  EXPECT_EQ(Bytes("DATA.DFN"), "Points 1\r\nVARIABLES X\r\n");
  EXPECT_EQ(Bytes("DATA.DTA"), Records({11}));
}

TEST_F(TableFiles, ReadOfAWrittenPairFillsOneTablePerColumn) {
  EXPECT_EQ(ModelErrors("WRITE 'RUN1' : X, V, A"), Errors{});
  RecordRun(100);
  // An existing name is hidden by the table READ makes.
  const auto compiled = Compile("X := 1", "READ 'RUN1' : TX, X, TA, A");
  EXPECT_EQ(compiled.valuesErrors, Errors{});
  EXPECT_EQ(compiled.modelErrors, Errors{});
  EXPECT_EQ(SizeOf("TX"), 100);
  EXPECT_EQ(SizeOf("TA"), 100);
  EXPECT_EQ(Element("TX", 1), 11);
  EXPECT_EQ(Element("TA", 1), 13);
  EXPECT_EQ(Element("TX", 100), 1001);
  EXPECT_EQ(Element("TA", 100), 1003);

  // Alone, the last column skips the ones before it.
  EXPECT_EQ(Compile("", "READ 'RUN1' : TV, V").valuesErrors, Errors{});
  EXPECT_EQ(Element("TV", 1), 12);
  EXPECT_EQ(Element("TV", 100), 1002);

  // A READ name that exists becomes a new table entry.
  EXPECT_EQ(Compile("T := ARRAY[2](1, 2)", "READ 'RUN1' : T, V").modelErrors, Errors{});
  EXPECT_EQ(KindOf(FindName("T")), TableName);
  EXPECT_EQ(SizeOf("T"), 100);
  EXPECT_EQ(FindName("T"), 2);
}

TEST_F(TableFiles, ExistingFilesAreFoundWhateverTheirCase) {
  Put("run3.def", "points 2\r\nvariables a,b\r\n");
  Put("Run3.Tab", Records({1, 2, 3, 4}));
  EXPECT_EQ(Compile("", "READ 'RUN3' : TB, B").valuesErrors, Errors{});
  EXPECT_EQ(Element("TB", 1), 2);
  EXPECT_EQ(Element("TB", 2), 4);
}

TEST_F(TableFiles, ColumnsAreFoundAsTextInTheNamesLine) {
  Put("P.DEF", "Points 2\r\nVARIABLES XA,X\r\n");
  Put("P.TAB", Records({1, 2, 3, 4}));
  struct Case {
    const char* model;
    Errors errors;
    double first, second;  // of T
  };
  const Case cases[] = {
      {"READ 'P' : T, XA", {}, 1, 3},
      {"READ 'P' : T, X", {}, 1, 3},  // X stands first inside XA
      {"READ 'P' : T, A", {}, 1, 3},
      {"READ 'P' : T, Y", {"1:15 Identifier mangler i fil."}, 1, 3},
      {"READ 'P' : T, XA, U, Y", {"1:22 Identifier mangler i fil."}, 0, 0},  // U takes column 1 from T
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModelErrors(c.model), c.errors) << c.model;
    EXPECT_EQ(Element("T", 1), c.first) << c.model;
    EXPECT_EQ(Element("T", 2), c.second) << c.model;
  }
}

TEST_F(TableFiles, DefinitionsFileFaults) {
  struct Case {
    const char* definitions;  // nullptr: no file
    Errors errors;
    int size;  // of T
  };
  const char* const message = "1:6 Fejl i definitions-fil : \"P.DEF\".";
  // Without a names line no column is found either.
  const char* const missing = "1:15 Identifier mangler i fil.";
  const Case cases[] = {
      {"Points 2\r\nVARIABLES X\r\n", {}, 2},
      {"  POINTS   2\r\n  variables x\r\n", {}, 2},
      {"Points +2\r\nVARIABLES X", {}, 2},
      {nullptr, {message, missing}, 0},
      {"Points 0\r\nVARIABLES X\r\n", {message}, 0},
      {"Variables X", {message, missing}, 0},
      {"Points 2\r\n", {message, missing}, 2},
      {"Points 2 \r\nVARIABLES X\r\n", {message}, 0},
      {"Points 2x\r\nVARIABLES X\r\n", {message}, 0},
      {"Points -2\r\nVARIABLES X\r\n", {message}, 0},
      {"Points 99999999999\r\nVARIABLES X\r\n", {message}, 0},
      {"Points 10920\r\nVARIABLES X\r\n", {"1:6 For stor tabel i fil."}, 1},
  };
  Put("P.TAB", Records({1, 2}));
  for (const Case& c : cases) {
    fs::remove("P.DEF");
    if (c.definitions) Put("P.DEF", c.definitions);
    const auto compiled = Compile("", "READ 'P' : T, X");
    EXPECT_EQ(compiled.modelErrors, c.errors) << c.definitions;
    EXPECT_EQ(compiled.valuesErrors, Errors{}) << c.definitions;
    EXPECT_EQ(SizeOf("T"), c.size) << c.definitions;
  }
  // A long name is cut with the rest of the message.
  EXPECT_EQ(ModelErrors("READ 'ABCDEFGHIJKLMNO' : T, X"),
            (Errors{"1:6 Fejl i definitions-fil : \"ABCDEFGHIJKLMN", "1:29 Identifier mangler i fil."}));
}

// A model's table files stay in the folder it runs in: a name that could
// leave it (absolute, with a drive, with "..") is an error at the name, and
// nothing is read or written there. Folders below it are fine.
TEST_F(TableFiles, NamesThatLeaveTheFolderAreRefused) {
  const char* const leaves = "1:7 Tabel-fil uden for modellens katalog.";
  const char* const readLeaves = "1:6 Tabel-fil uden for modellens katalog.";
  fs::create_directory("SUB");
  Put("../OUT.DEF", "Points 1\r\nVARIABLES X\r\n");
  Put("../OUT.TAB", Records({1}));
  struct Case {
    const char* name;
    bool inside;
  };
  const Case cases[] = {
      {"'SUB/../../OUT'", false}, {"'SUB\\..\\..\\OUT'", false}, {"'/TMP/VIMRAOUT'", false},
      {"'\\TMP\\VIMRAOUT'", false}, {"'C:OUT'", false}, {"'SUB/../OUT'", false},
      {"'SUB/OUT'", true},        {"'SUB\\OUT2'", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModelErrors(std::string("WRITE ") + c.name + " : X"), c.inside ? Errors{} : Errors{leaves}) << c.name;
    EXPECT_EQ(Model().output.writeCount, c.inside ? 1 : 0) << c.name;
    const auto read = Compile("", std::string("READ ") + c.name + " : T, X");
    if (!c.inside) {
      EXPECT_EQ(read.modelErrors, Errors{readLeaves}) << c.name;
      EXPECT_EQ(read.valuesErrors, Errors{}) << c.name;
    }
  }
  EXPECT_EQ(Bytes("../OUT.DEF"), "Points 1\r\nVARIABLES X\r\n");
  EXPECT_FALSE(fs::exists("/tmp/VIMRAOUT.D"));
  EXPECT_FALSE(fs::exists("/tmp/VIMRAOUT.TAB"));
  EXPECT_EQ(Bytes("SUB/OUT.DEF"), "Variables X");
  fs::remove("../OUT.DEF");
  fs::remove("../OUT.TAB");
}

// A FIFO or a directory in a table file's place is no table file: opening it
// must not wait for a writer or a reader.
TEST_F(TableFiles, FilesThatAreNotRegularAreRefused) {
  ASSERT_EQ(std::system("mkfifo P.TAB W.DEF W2.TAB"), 0);
  Put("P.DEF", "Points 1\r\nVARIABLES X\r\n");
  EXPECT_EQ(Compile("", "READ 'P' : T, X").valuesErrors, Errors{"1:1 Fejl under læsning af tabel-fil."});
  fs::create_directory("D.TAB");
  Put("D.DEF", "Points 1\r\nVARIABLES X\r\n");
  EXPECT_EQ(Compile("", "READ 'D' : T, X").valuesErrors, Errors{"1:1 Fejl under læsning af tabel-fil."});
  // The definitions are written when the model compiles: a FIFO there is
  // left alone, as a failed write is.
  EXPECT_EQ(ModelErrors("WRITE 'W' : X"), Errors{});
  EXPECT_TRUE(fs::is_fifo("W.DEF"));
  EXPECT_EQ(ModelErrors("WRITE 'W2' : X"), Errors{});
  EXPECT_FALSE(OpenTableOutput(Model().output));
  EXPECT_TRUE(fs::is_fifo("W2.TAB"));
}

// A link planted under a table file's name is not written through: what it
// points at stays as it was, and the run does not start its output.
TEST_F(TableFiles, LinksInATableFilesPlaceAreNotWrittenThrough) {
  Put("precious", "keep me");
  fs::create_symlink("precious", "L1.DEF");
  EXPECT_EQ(ModelErrors("WRITE 'L1' : X"), Errors{});
  EXPECT_FALSE(OpenTableOutput(Model().output));
  EXPECT_EQ(Model().output.writeCount, 0);
  fs::create_symlink("precious", "L2.TAB");
  EXPECT_EQ(ModelErrors("WRITE 'L2' : X"), Errors{});
  EXPECT_EQ(Bytes("L2.DEF"), "Variables X");
  EXPECT_FALSE(OpenTableOutput(Model().output));
  EXPECT_EQ(Bytes("precious"), "keep me");
  EXPECT_TRUE(fs::is_symlink("L1.DEF"));
  EXPECT_TRUE(fs::is_symlink("L2.TAB"));
  // Reading through a link is harmless and still works.
  Put("real.DEF", "Points 1\r\nVARIABLES X\r\n");
  Put("real.TAB", Records({4}));
  fs::create_symlink("real.DEF", "R.DEF");
  fs::create_symlink("real.TAB", "R.TAB");
  EXPECT_EQ(Compile("", "READ 'R' : T, X").valuesErrors, Errors{});
  EXPECT_EQ(Element("T", 1), 4);
}

TEST_F(TableFiles, ADataFileShorterThanItsDefinitionsIsAReadingError) {
  Put("P.DEF", "Points 3\r\nVARIABLES X,V\r\n");
  struct Case {
    std::string data;  // "(none)": no file
    bool failed;
  };
  const Case cases[] = {
      {Records({1, 2, 3, 4, 5, 6}), false},
      {Records({1, 2, 3, 4, 5, 6, 7}), false},  // more than promised is not read
      {Records({1, 2, 3, 4, 5}), true},
      {Records({1, 2, 3, 4, 5, 6}).substr(0, 35), true},
      {"", true},
      {"(none)", true},
  };
  for (const Case& c : cases) {
    fs::remove("P.TAB");
    if (c.data != "(none)") Put("P.TAB", c.data);
    const auto compiled = Compile("Y := 1", "READ 'P' : TX, X, TV, V");
    EXPECT_EQ(compiled.modelErrors, Errors{});
    EXPECT_EQ(compiled.valuesErrors,
              c.failed ? Errors{"1:1 Fejl under læsning af tabel-fil."} : Errors{})
        << c.data.size();
    EXPECT_EQ(SizeOf("TX"), 3);
  }
  // What the file held before it ended is there, the rest stays 0.
  Put("P.TAB", Records({1, 2, 3, 4, 5}));
  Compile("", "READ 'P' : TX, X, TV, V");
  EXPECT_EQ(Element("TX", 3), 5);
  EXPECT_EQ(Element("TV", 2), 4);
  EXPECT_EQ(Element("TV", 3), 0);
}

TEST_F(TableFiles, AtMostTenVariablesAndColumns) {
  EXPECT_EQ(ModelErrors("WRITE 'W' : A, B, C, D, E, F, G, H, I, J"), Errors{});
  EXPECT_EQ(Model().output.writeCount, 10);
  EXPECT_EQ(ModelErrors("WRITE 'W' : A, B, C, D, E, F, G, H, I, J, K, L\nX := 1"),
            Errors{"1:43 Højst 10 variable i WRITE-sætning."});
  EXPECT_EQ(Model().output.writeCount, 10);
  EXPECT_EQ(FindName("K"), 0);
  EXPECT_EQ(Bytes("W.DEF"), "Variables A,B,C,D,E,F,G,H,I,J");
  EXPECT_NE(FindName("X"), 0);

  Put("P.DEF", "Points 1\r\nVARIABLES A,B,C,D,E,F,G,H,I,J\r\n");
  Put("P.TAB", Records({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Compile("", "READ 'P' : T, J").valuesErrors, Errors{});
  EXPECT_EQ(Element("T", 1), 10);

  Put("P.DEF", "Points 1\r\nVARIABLES A,B,C,D,E,F,G,H,I,J,K\r\n");
  Put("P.TAB", Records({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(ModelErrors("READ 'P' : T, A"), Errors{"1:6 Højst 10 kolonner i en tabel-fil."});
  EXPECT_EQ(ModelErrors("READ 'P' : T, K"),
            (Errors{"1:6 Højst 10 kolonner i en tabel-fil.", "1:15 Kun kolonne 1 til 10 kan læses."}));
}

TEST_F(TableFiles, ATableOfAReadDeclaredAgainKeepsItsNewContents) {
  Put("P.DEF", "Points 5\r\nVARIABLES A,B\r\n");
  Put("P.TAB", Records({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  const auto compiled = Compile("", "READ 'P' : TA, A, TB, B\nTA[1] := ARRAY[2](7, 8)");
  EXPECT_EQ(compiled.valuesErrors, Errors{});
  EXPECT_EQ(compiled.modelErrors, Errors{});
  EXPECT_EQ(SizeOf("TA"), 2);
  EXPECT_EQ(Element("TA", 1), 7);
  EXPECT_EQ(Element("TA", 2), 8);
  EXPECT_EQ(Element("TB", 5), 10);
}

TEST_F(TableFiles, AnUnreportedFileErrorIsWaitedForAtTheNextFileNames) {
  EXPECT_EQ(ModelErrors("WRITE 'A' : X"), Errors{});
  std::int32_t before = virtualNow;
  EXPECT_EQ(ModelErrors("WRITE 'A' : X"), Errors{});
  EXPECT_EQ(virtualNow, before);

  // No directory NODIR: neither file of the pair can be made, and the run
  // does not start its output.
  EXPECT_EQ(ModelErrors("WRITE 'NODIR/R' : X"), Errors{});
  EXPECT_FALSE(OpenTableOutput(Model().output));
  EXPECT_EQ(Model().output.writeCount, 0);
  before = virtualNow;
  EXPECT_EQ(ModelErrors("READ 'NONE' : T, X"),
            (Errors{"1:6 Fejl i definitions-fil : \"NONE.DEF\".", "1:18 Identifier mangler i fil."}));
  EXPECT_GE(virtualNow - before, 250);
  EXPECT_LT(virtualNow - before, 300);
  before = virtualNow;
  EXPECT_EQ(ModelErrors("WRITE 'A' : X"), Errors{});
  EXPECT_EQ(virtualNow, before);

  // A definitions file gone by the end of the run is not made again.
  ASSERT_TRUE(OpenTableOutput(Model().output));
  fs::remove("A.DEF");
  FinishTableFile(Model().output, 0);
  EXPECT_FALSE(fs::exists("A.DEF"));
  EXPECT_EQ(Bytes("A.TAB"), "");
  before = virtualNow;
  EXPECT_EQ(ModelErrors("WRITE 'A' : X"), Errors{});
  EXPECT_GE(virtualNow - before, 250);
}

TEST_F(TableFiles, ARunStoppedBeforeItsFirstRowLeavesPointsZero) {
  EXPECT_EQ(ModelErrors("WRITE 'A' : X"), Errors{});
  ASSERT_TRUE(OpenTableOutput(Model().output));
  FinishTableFile(Model().output, -1);
  EXPECT_EQ(Bytes("A.DEF"), "Points 0\r\nVARIABLES X\r\n");
}

}  // namespace
}  // namespace vimra::lang
