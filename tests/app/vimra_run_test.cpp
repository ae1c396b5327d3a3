#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "graphics/gif.h"
#include "graphics/png.h"
#include "views/view_settings.h"

namespace {

struct RunResult {
  int status = -1;
  std::string output;  // standard error, UTF-8
};

// Writes a text file in cp865 with CR LF line ends, as the model library does.
void WriteModelFile(const std::string& name, const std::string& utf8) {
  // The text is converted before the line ends are widened, so the loop sees one byte per
  // character and only a line feed grows to two bytes.
  std::string bytes;
  for (char c : vimra::platform::Utf8ToCp865(utf8)) {
    if (c == '\n') bytes += "\r\n";
    else bytes += c;
  }
  // Binary mode keeps the line ends exactly as built. The temporary stream closes at the end of
  // the statement, so the file is complete before a runner is started.
  std::ofstream(name, std::ios::binary) << bytes;
}

// The arguments go to the shell unquoted, so a caller must quote what the shell would interpret,
// as in --sep ';'. Each call overwrites stderr.txt, which is why it is read back before returning.
RunResult VimraRun(const std::string& arguments, const std::string& standardOutput = "/dev/null") {
  const std::string command = std::string(VIMRA_RUN) + " " + arguments + " >" + standardOutput + " 2>stderr.txt";
  RunResult run;
  const int raw = std::system(command.c_str());
  // A run ended by a signal has no exit code; the -1 keeps it apart from the codes the tests
  // expect.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in("stderr.txt", std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

struct Output {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

Output VimraRunOutput(const std::string& arguments) {
  const RunResult run = VimraRun(arguments, "stdout.txt");
  std::ifstream in("stdout.txt", std::ios::binary);
  return Output{run.status, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                run.output};
}

TEST(VimraRun, ACleanModelRunsAndPrintsItsSteps) {
  WriteModelFile("fald.vrd", "// højden i m\nY := 100 [0 ..]\nDT := 0.5\nV := 0");
  WriteModelFile("fald.mod", "Y, V := EULER(V, -10, T)");
  const Output run = VimraRunOutput("--steps 3 fald.vrd fald.mod");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The first row is the start, followed by three steps. EULER moves Y with the old V: 100 + 0 *
  // 0.5 = 100, then 100 - 5 * 0.5 = 97.5, then 97.5 - 10 * 0.5 = 92.5. T gets a column without
  // being declared and stays 0, since no line of the model advances it.
  EXPECT_EQ(run.out,
            "         Y         DT          V          T\n"
            "   100.000      0.500      0.000      0.000\n"
            "   100.000      0.500     -5.000      0.000\n"
            "    97.500      0.500    -10.000      0.000\n"
            "    92.500      0.500    -15.000      0.000\n");
}

TEST(VimraRun, ColumnsEveryKthStepCsvAndTheEndOfARun) {
  WriteModelFile("tal.vrd", "N := 0 [.. 10]\nM := 1");
  WriteModelFile("tal.mod", "N := N + 1\nM := M * 2");
  // The run stops when N leaves its range; the last good step is printed.
  Output run = VimraRunOutput("--every 4 --vars n,M --csv tal.vrd tal.mod");
  EXPECT_EQ(run.status, 0);
  // Every fourth step gives N = 0, 4 and 8; N = 10 is added as the last one inside the range, with
  // M = 2^10 = 1024. The columns follow --vars, and the lower-case n is printed under its declared
  // name.
  EXPECT_EQ(run.out, "N,M\n0,1\n4,16\n8,256\n10,1024\n");
  run = VimraRunOutput("--vars X tal.vrd tal.mod");
  EXPECT_EQ(run.status, 2);
}

TEST(VimraRun, EventsChangeTheValuesOfTheNextStep) {
  WriteModelFile("h.vrd", "X := 0\nH1: X := 100\nH2: X := 1 / 0");
  WriteModelFile("h.mod", "X := X + 1");
  Output run = VimraRunOutput("--steps 4 --csv --event 2:1 h.vrd h.mod");
  EXPECT_EQ(run.status, 0);
  // The event acts before step 2 is calculated: X is set to 100 and the model then adds 1, so the
  // row reads 101 instead of 2.
  EXPECT_EQ(run.out, "X\n0\n1\n101\n102\n103\n");
  // A fault: the good steps, then the message, and status 2.
  run = VimraRunOutput("--steps 4 --csv --event 2:2 h.vrd h.mod");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "X\n0\n1\n");
  EXPECT_EQ(run.err, "Division med 0.\n");
  // An event the model lacks changes nothing, but is not passed over in
  // silence; 0 (back to before the event) is always there.
  run = VimraRunOutput("--steps 4 --csv --event 2:5 --event 3:0 h.vrd h.mod");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "X\n0\n1\n2\n3\n4\n");
  EXPECT_EQ(run.err, "Hændelse 5 findes ikke i modellen.\n");
}

TEST(VimraRun, AModelNameReadsItsThreeFilesAndItsChoiceOfColumns) {
  WriteModelFile("kaeglebane.vrd", "A := 1\nB := 2\nC := 3");
  WriteModelFile("kaeglebane.mod", "C := C + 1");
  // Builds a .par file by hand: at offsets 0 and 16 stands a length byte followed by the name,
  // here C and then A. The remaining bytes stay zero.
  std::string par(112, '\0');
  par[0] = 1;
  par[1] = 'C';
  par[16] = 1;
  par[17] = 'A';
  std::ofstream("KAEGLEBANE.PAR", std::ios::binary) << par;
  // The name is given with æ and a capital, yet finds the files spelled with ae in either case.
  // The columns come as C, A, in the order of the .par file and not of the declarations, and B is
  // left out.
  const Output run = VimraRunOutput("--steps 1 --csv Kæglebane");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "C,A\n3,1\n4,1\n");
}

TEST(VimraRun, ASettingsFileNamedOnTheCommandLineMustBeThere) {
  WriteModelFile("s.vrd", "Y := 1\nDT := 0.1");
  WriteModelFile("s.mod", "Y := INTEGRATE(Y, T)");
  Output run = VimraRunOutput("--settings mangler s.vrd s.mod");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "'mangler.SET' findes ikke !\n");
  WriteModelFile("RK2.SET", "INTEGRATION : RK2");
  run = VimraRunOutput("--settings RK2 --steps 1 --csv --vars Y s.vrd s.mod");
  EXPECT_EQ(run.status, 0);
  // The value shows that the settings file was used: for a growth rate equal to Y and DT = 0.1,
  // RK2 gives 1 + 0.1 + 0.1 * 0.1 / 2 = 1.105, where EULER would give 1.1.
  EXPECT_EQ(run.out, "Y\n1\n1.105\n");
}

std::string FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(VimraRun, AWriteModelLeavesBothTableFiles) {
  WriteModelFile("w.vrd", "X := 7\nWRITE 'RUN1' : X");
  WriteModelFile("w.mod", "X := X + 1");
  const Output run = VimraRunOutput("--steps 5 w.vrd w.mod");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(FileBytes("RUN1.DEF"), "Points 5\r\nVARIABLES X\r\n");
  // The five steps after the first, then the start row.
  const std::string data = FileBytes("RUN1.TAB");
  ASSERT_EQ(data.size(), 6u * 6);
  EXPECT_EQ(data.substr(0, 6), std::string("\x84\0\0\0\0\0", 6));   // 8
  EXPECT_EQ(data.substr(30), std::string("\x83\0\0\0\0\x60", 6));   // 7
}

// Output that never arrived is said, and the exit status is not 0.
TEST(VimraRun, OutputThatCannotBeWrittenIsAnError) {
  WriteModelFile("ud.vrd", "X := 0\nWRITE 'UD' : X");
  WriteModelFile("ud.mod", "X := X + 1");
  ASSERT_EQ(VimraRun("--steps 5 ud.vrd ud.mod").status, 0);
  for (const char* arguments : {"ud.vrd ud.mod", "--csv ud.vrd ud.mod", "--csv-table ud", "--help"}) {
    const RunResult run = VimraRun(arguments, "/dev/full");
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.output, "stdout: Fejl ved skrivning af fil.\n") << arguments;
  }
  // A disk that takes no more (a limit of 1024 bytes on every file): the
  // rows of a short run fail as the data file is closed, a long run's at
  // the step that fills it, which ends the run.
  auto limited = [](const std::string& arguments) {
    const std::string command = "sh -c \"trap '' XFSZ; ulimit -f 2; exec " + std::string(VIMRA_RUN) + " " + arguments +
                                " >/dev/null 2>stderr.txt\"";
    const int raw = std::system(command.c_str());
    std::ifstream in("stderr.txt", std::ios::binary);
    return RunResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  };
  for (const char* steps : {"--steps 300", "--steps 2000"}) {
    const RunResult run = limited(std::string(steps) + " ud.vrd ud.mod");
    EXPECT_EQ(run.status, 2) << steps;
    EXPECT_EQ(run.output, "Fejl ved skrivning af tabel-fil.\n") << steps;
  }
}

TEST(VimraRun, ErrorsComeAsFileLineColumnMessageValuesFirst) {
  WriteModelFile("fejl.vrd", "x := 1 y := 2\nT := ARRAY[N]");
  WriteModelFile("fejl.mod", "IF x > 0 THEN y := 1\nENDIF\nz := SIN x");
  const RunResult run = VimraRun("fejl.vrd fejl.mod");
  EXPECT_EQ(run.status, 1);
  // Lines and columns count from 1, and a missing sign is reported where it should have stood:
  // column 7 is just after the 1 in "x := 1 y". Reading goes on after an error, so one run reports
  // several.
  EXPECT_EQ(run.output,
            "fejl.vrd:1:7: \";\" mangler.\n"
            "fejl.vrd:2:13: Kun konstant tabel-størrelse.\n"
            "fejl.mod:2:1: Dette er ikke en tilladt sætning.\n"
            "fejl.mod:3:9: \"(\" mangler.\n"
            "fejl.mod:3:11: \")\" forventet.\n");
}

TEST(VimraRun, ATextLongerThanItsBufferIsCutWithAWarning) {
  std::string values;
  while (values.size() < 2100) values += "X := 1\n";
  // 300 lines of 7 characters make 2100, before the line ends are widened. The cut is only a
  // warning: the shortened text still runs, with status 0.
  WriteModelFile("lang.vrd", values);
  WriteModelFile("lang.mod", "Y := X");
  const RunResult run = VimraRun("lang.vrd lang.mod");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "lang.vrd: Teksten er for lang - noget er slettet.\n");
}

TEST(VimraRun, WrongCommandLinesAndMissingFilesAreRefused) {
  EXPECT_EQ(VimraRun("").status, 2);
  WriteModelFile("t.vrd", "X := 0");
  WriteModelFile("t.mod", "X := X + 1");
  // Numbers too large for their option are not cut to the largest one.
  for (const char* option : {"--steps 99999999999999999999", "--every 99999999999999999999",
                             "--event 99999999999999999999:1", "--event 1:99999999999999999999", "--steps -1"}) {
    // The long numbers exceed even 64 bits, so they test the overflow path, while -1 is well
    // formed but out of range. Both must give the same message.
    const RunResult wrong = VimraRun(std::string(option) + " t.vrd t.mod");
    EXPECT_EQ(wrong.status, 2) << option;
    EXPECT_NE(wrong.output.find("ugyldigt tal"), std::string::npos) << option;
  }
  const RunResult run = VimraRun("findes-ikke.vrd findes-ikke.mod");
  EXPECT_EQ(run.status, 2);
  // The whole output is compared, so only the first missing file may be named.
  EXPECT_EQ(run.output, "findes-ikke.vrd: Fejl ved læsning af fil.\n");
}

TEST(VimraRun, AFileTooLargeForAnyTextIsRefusedAtOnce) {
  WriteModelFile("stor.vrd", "X := 0");
  // Three gigabytes, as a sparse file: nothing of it on the disk.
  std::ofstream("stor.mod", std::ios::binary) << "X := X + 1\n";
  std::filesystem::resize_file("stor.mod", std::uintmax_t{3} << 30);
  const RunResult run = VimraRun("stor.vrd stor.mod");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "stor.mod: Filen er for stor til en modeltekst.\n");
  std::filesystem::remove("stor.mod");
}

// Lines ended by CR alone, as an old Macintosh wrote them.
TEST(VimraRun, ACarriageReturnAloneEndsALine) {
  std::ofstream("cr.vrd", std::ios::binary) << "Y := 1\rDT := 0.5\rZ := 0\r";
  std::ofstream("cr.mod", std::ios::binary) << "Y := Y + DT\r\rZ := 2 * Y";
  const Output run = VimraRunOutput("--steps 2 --csv --vars Y,Z cr.vrd cr.mod");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Y,Z\n1,0\n1.5,3\n2,4\n");
}

// Folders are the user's, Danish letters and all; only the model's own name
// is spelled out (Bølge as Boelge).
TEST(VimraRun, AModelInAFolderWithDanishLettersIsFound) {
  const std::filesystem::path folder = std::filesystem::u8path("Øvelser");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  WriteModelFile("Øvelser/fjeder.vrd", "X := 1");
  WriteModelFile("Øvelser/fjeder.mod", "X := X + 1");
  WriteModelFile("Øvelser/Boelge.vrd", "X := 5");
  WriteModelFile("Øvelser/Boelge.mod", "X := X * 2");
  Output run = VimraRunOutput("--steps 1 --csv \"Øvelser/fjeder\"");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "X\n1\n2\n");
  run = VimraRunOutput("--steps 1 --csv \"Øvelser/Bølge\"");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "X\n5\n10\n");
  std::filesystem::remove_all(folder);
}

// Model files from an editor of today: UTF-8, LF line ends, perhaps a
// byte-order mark. A character code page 865 lacks is an illegal character
// at its own line and column.
TEST(VimraRun, UnicodeModelFilesAreReadAsCodePage865) {
  // Written directly because WriteModelFile would turn the text into code page 865 with CR LF,
  // which is just what this test must avoid.
  std::ofstream("utf.vrd", std::ios::binary) << "\xEF\xBB\xBF// højde i m\nHØJDE := 2\nÅR := 1\n";
  std::ofstream("utf.mod", std::ios::binary) << "HØJDE := HØJDE * ÅR\n";
  Output run = VimraRunOutput("--steps 1 --csv utf.vrd utf.mod");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "HØJDE,ÅR\n2,1\n2,1\n");
  std::ofstream("euro.mod", std::ios::binary) << "HØJDE := 1\nPRIS := 2 € 3\n";
  run = VimraRunOutput("euro.mod euro.mod");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("euro.mod:2:11: Illegalt tegn.\n"), std::string::npos) << run.err;
}

// The rows of a CSV text after its first n.
std::string RowsAfter(const std::string& csv, int n) {
  // The text must hold at least n line ends, because a failed find gives npos and npos + 1 is 0,
  // back at the top. With exactly n, the result is empty.
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = csv.find('\n', at) + 1;
  return csv.substr(at);
}

std::string FirstRow(const std::string& csv) { return csv.substr(0, csv.find('\n') + 1); }

TEST(VimraRunCsvTable, ATableFileIsTheRowsTheRunnerPrintsForTheSameRun) {
  // A damped spring given a push by an event after step 20; the table holds
  // every step, the start row first.
  WriteModelFile("sving.vrd",
                 "WRITE 'Sving' : T, X, HØJDE\nM := 0.5\nK := 20\nX := 0.1\nV := 0\nDT := 0.02\nH1: V := 1.5");
  WriteModelFile("sving.mod", "X, V := RK4(V, -(K * X + 0.4 * V) / M, T)\nT := T + DT\nHØJDE := X * 100");
  for (const std::string marks : {"", "--sep ';' --decimal ','"}) {
    const Output run = VimraRunOutput(marks + " --csv --steps 60 --event 20:1 --vars T,X,HØJDE sving");
    ASSERT_EQ(run.status, 0) << run.err;
    const Output table = VimraRunOutput(marks + " --csv-table sving");
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.err, "");
    EXPECT_EQ(FirstRow(table.out), marks.empty() ? "T,X,HØJDE\n" : "T;X;HØJDE\n");
    EXPECT_EQ(table.out, run.out) << marks;
    EXPECT_NE(RowsAfter(table.out, 61), "");
    EXPECT_EQ(RowsAfter(table.out, 62), "");
  }
  // The Danish form: ; between the fields, a decimal comma, 12 digits, or
  // as few as asked for.
  Output danish = VimraRunOutput("--sep ';' --decimal , --csv-table SVING");
  EXPECT_EQ(FirstRow(RowsAfter(danish.out, 1)), "0;0,1;0\n");
  EXPECT_EQ(RowsAfter(danish.out, 2).substr(0, 31), "0,02;0,0992053162666;9,92053162");
  danish = VimraRunOutput("--sep ';' --decimal , --digits 3 --csv-table SVING");
  EXPECT_EQ(RowsAfter(danish.out, 2).substr(0, 21), "0,02;0,0992;9,92\n0,04");
  const Output rounded = VimraRunOutput("--csv --digits 4 --steps 3 --vars T,X sving");
  EXPECT_EQ(rounded.out, "T,X\n0,0.1\n0.02,0.09921\n0.04,0.09685\n0.06,0.093\n");

  // A pair from elsewhere has no start row behind its rows.
  WriteModelFile("ANDEN.DEF", "Points 2\nVARIABLES A,B\n");
  std::ofstream("ANDEN.TAB", std::ios::binary) << std::string("\x81\0\0\0\0\0", 6) << std::string(18, '\0');
  EXPECT_EQ(VimraRunOutput("--csv-table anden").out, "A,B\n1,0\n0,0\n");
}

TEST(VimraRunCsvTable, WhatCannotBeReadIsSaidAndEndsWithStatus2) {
  WriteModelFile("DEL.DEF", "Points 3\nVARIABLES A,B\n");
  std::ofstream("DEL.TAB", std::ios::binary) << std::string(6 * 5, '\0');  // two rows and a half
  // A row of two variables takes 12 bytes, so 30 bytes hold two rows and a rest. The whole rows
  // are printed before the error is reported.
  Output run = VimraRunOutput("--csv-table del");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "A,B\n0,0\n0,0\n");
  EXPECT_EQ(run.err, "Fejl under læsning af tabel-fil : \"DEL.TAB\".\n");
  // A definitions file that no run has finished yet has no row count.
  WriteModelFile("NY.DEF", "Variables X");
  std::ofstream("NY.TAB", std::ios::binary) << std::string(6, '\0');
  run = VimraRunOutput("--csv-table ny");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Fejl i definitions-fil : \"NY.DEF\".\n");
  EXPECT_EQ(VimraRunOutput("--csv-table mangler").status, 2);
  // The marks belong to CSV, are one character each and differ.
  for (const char* line : {"--csv-table del sving", "--sep ';' sving", "--csv --sep ';;' sving",
                           "--csv --sep . sving", "--csv --decimal 5 sving", "--csv-table"})
    EXPECT_EQ(VimraRunOutput(line).status, 2) << line;
}

// The usage and a line for each option the command line takes; --help
// wins over whatever else the line holds.
TEST(VimraRun, HelpPrintsTheUsageAndEveryOption) {
  for (const char* line : {"--help", "-h", "--steps 5 --help findes-ikke"}) {
    const Output help = VimraRunOutput(line);
    EXPECT_EQ(help.status, 0) << line;
    EXPECT_EQ(help.err, "") << line;
    EXPECT_TRUE(help.out.starts_with("Brug: vimra-run")) << line;
    for (const char* option : {"--settings", "--steps", "--every", "--vars", "--csv ", "--sep", "--decimal",
                               "--digits", "--event", "--png", "--x ", "--y ", "--y1", "--y2", "--y3",
                               "--csv-table", "--set", "--method", "--vary", "--data", "--columns", "--fit", "--style", "--theme",
                               "-h, --help"})
      EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  // --digits belongs to CSV and takes 1 to 12.
  WriteModelFile("d.vrd", "X := 1");
  WriteModelFile("d.mod", "X := X / 3");
  for (const char* wrong : {"--digits 3 d.vrd d.mod", "--csv --digits 0 d.vrd d.mod", "--csv --digits 13 d.vrd d.mod"})
    EXPECT_EQ(VimraRun(wrong).status, 2) << wrong;
  EXPECT_EQ(VimraRunOutput("--csv --digits 1 --steps 1 d.vrd d.mod").out, "X\n1\n0.3\n");
}

TEST(VimraRun, FileNamesAreFoundWhateverTheirCase) {
  WriteModelFile("STORE.VRD", "Y := 1");
  WriteModelFile("Store.Mod", "Z := Y");
  EXPECT_EQ(VimraRun("store.vrd store.mod").status, 0);
}

}  // namespace

// The graph of an example model, as F1 in GRAF draws it over the whole width:
// the reviewed picture of its first 2000 steps.
// The example models of the library compile and run; those that say when
// their run stops end on the row of that time.
TEST(VimraRun, TheExampleModelsRunToTheEndTheirCommentsName) {
  const std::string models = std::string(VIMRA_FIXTURES) + "/../data/models/";
  struct Case {
    const char* name;
    const char* lastRow;  // the time column of the last row, "" when the range is another variable's
  } cases[] = {{"fald", ""},   {"fjeder", ""}, {"kast", ""}, {"pendul", ""}, {"radon", "    20.000"},
               {"tanke", "    10.000"}};
  for (const Case& c : cases) {
    for (const char* extension : {".vrd", ".mod", ".par"})
      std::filesystem::copy_file(models + c.name + extension, std::string(c.name) + extension,
                                 std::filesystem::copy_options::overwrite_existing);
    const Output run = VimraRunOutput(std::string("--steps 100000 --vars T ") + c.name);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    const std::string rows = run.out.substr(0, run.out.size() - 1);
    if (*c.lastRow != 0) {
      EXPECT_EQ(rows.substr(rows.rfind('\n') + 1), c.lastRow) << c.name;
    }
  }
}

// A helper quantity inside RK4, as the user's guide shows it: a function
// without parameters is reckoned anew in each stage, as the expression
// written in place is, where a variable is reckoned once a step; a call
// with empty parentheses is an error.
TEST(VimraRun, AParameterlessFunctionIsReckonedInEachStageOfRk4) {
  const std::string values = "M := 0.5\nK := 20\nX := 0.1\nV := 0\nT := 0\nDT := 0.02";
  const std::string step = "T := T + DT";
  const std::string function = "FUNC ACC\n  RETURN -K / M * X\nENDFUNC\n";
  auto rows = [&](const std::string& model) {
    WriteModelFile("stage.vrd", values);
    WriteModelFile("stage.mod", model + "\n" + step);
    return VimraRunOutput("--steps 500 --every 100 --vars T,X,V stage.vrd stage.mod");
  };
  const Output direct = rows("X, V := RK4(V, -K / M * X, T)");
  ASSERT_EQ(direct.status, 0);
  EXPECT_EQ(rows(function + "X, V := RK4(V, ACC, T)").out, direct.out);
  EXPECT_NE(rows("A := -K / M * X\nX, V := RK4(V, A, T)").out, direct.out);
  const Output parentheses = rows(function + "X, V := RK4(V, ACC(), T)");
  EXPECT_EQ(parentheses.status, 1);
  EXPECT_EQ(parentheses.err.substr(0, parentheses.err.find('\n')), "stage.mod:4:19: \")\" forventet.");
}

// The graph of an example model, as F1 in GRAF draws it over the whole width:
// the reviewed picture of its first 2000 steps.
TEST(VimraRunPng, DrawsTheRunAsTheGraphViewDoes) {
  const std::string models = std::string(VIMRA_FIXTURES) + "/../data/models/";
  for (const char* file : {"fjeder.vrd", "fjeder.mod", "fjeder.par"})
    std::filesystem::copy_file(models + file, file, std::filesystem::copy_options::overwrite_existing);
  // Without this, a picture from an earlier run could pass for the new one.
  std::filesystem::remove("fjeder.png");
  const RunResult run = VimraRun("--steps 2000 --png fjeder.png fjeder");
  EXPECT_EQ(run.status, 0) << run.output;
  int width = 0, height = 0, fixtureWidth = 0, fixtureHeight = 0;
  std::vector<std::uint8_t> picture, fixture;
  ASSERT_TRUE(vimra::platform::ReadPng("fjeder.png", width, height, picture));
  ASSERT_TRUE(vimra::platform::ReadPng(std::string(VIMRA_FIXTURES) + "/app/fixtures/fjeder-graph.png", fixtureWidth,
                                       fixtureHeight, fixture));
  EXPECT_EQ(width, fixtureWidth);
  EXPECT_EQ(height, fixtureHeight);
  EXPECT_TRUE(picture == fixture) << "fjeder.png differs from the reviewed picture";
}

// --data puts the measured points over the curves, as GRAF does; the rest of
// the picture is the run's own.
TEST(VimraRunPng, TheMeasuredPointsAreDrawnOverTheRun) {
  WriteModelFile("lin.vrd", "T := 0 [0 .. 4]\nDT := 0.5\nY := 0 [0 .. 10]");
  WriteModelFile("lin.mod", "Y := 2 * T + 1\nT := T + DT");
  std::ofstream("m.csv", std::ios::binary) << "T;Y\r\n1;8\r\n3;2\r\n";
  ASSERT_EQ(VimraRun("--vars T,Y --png uden.png lin").status, 0);
  ASSERT_EQ(VimraRun("--vars T,Y --png med.png --data m.csv lin").status, 0);
  int width = 0, height = 0;
  std::vector<std::uint8_t> without, with;
  ASSERT_TRUE(vimra::platform::ReadPng("uden.png", width, height, without));
  ASSERT_TRUE(vimra::platform::ReadPng("med.png", width, height, with));
  ASSERT_EQ(without.size(), with.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < with.size(); ++i) changed += with[i] != without[i];
  // Two small markers, far from the line: a few dozen bytes, not a redraw.
  EXPECT_GT(changed, 0u);
  EXPECT_LT(changed, 600u);
}

TEST(VimraRunPng, AFaultStillLeavesThePictureAndAMissingXIsRefused) {
  WriteModelFile("brud.vrd", "X := 1\nT := 0");
  // At the fifth step T is 5 and the divisor 0, so four good steps are there to be drawn.
  WriteModelFile("brud.mod", "T := T + 1\nX := 1 / (5 - T)");
  std::filesystem::remove("brud.png");
  RunResult run = VimraRun("--steps 20 --vars T,X --png brud.png brud.vrd brud.mod");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("Division med 0."), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists("brud.png"));
  run = VimraRun("--png ingen.png brud.vrd brud.mod");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("abscisse"), std::string::npos) << run.output;
}

// The picture takes the place of a regular file only when it is whole: a
// FIFO is refused at once, and a write that fails leaves the old picture.
TEST(VimraRunPng, ThePictureReplacesOnlyARegularFileAndOnlyWhole) {
  WriteModelFile("p2.vrd", "T := 0\nY := 1");
  WriteModelFile("p2.mod", "T := T + 1\nY := Y * 1.1");
  std::filesystem::remove("p2.fifo");
  ASSERT_EQ(std::system("mkfifo p2.fifo"), 0);
  RunResult run = VimraRun("--vars T,Y --png p2.fifo p2.vrd p2.mod");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "p2.fifo: Fejl ved skrivning af fil.\n");
  EXPECT_TRUE(std::filesystem::is_fifo("p2.fifo"));

  std::ofstream("p2.png") << "the old picture";
  run = VimraRun("--vars T,Y --png p2.png p2.vrd p2.mod");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string whole = FileBytes("p2.png");
  std::ofstream("p2.png") << "the old picture";
  const int raw = std::system(("sh -c \"trap '' XFSZ; ulimit -f 1; exec " + std::string(VIMRA_RUN) +
                               " --vars T,Y --png p2.png p2.vrd p2.mod 2>/dev/null\"").c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  EXPECT_EQ(FileBytes("p2.png"), "the old picture");
  EXPECT_GT(whole.size(), 1024u);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".p2.png"), std::string::npos) << entry.path();
}

namespace {

// An EXPECT is used because ASSERT cannot return from a function that has a value; a failed read
// is recorded and the test goes on.
std::vector<std::uint8_t> Picture(const std::string& file) {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  EXPECT_TRUE(vimra::platform::ReadPng(file, width, height, pixels)) << file;
  return pixels;
}

// With --vary every run is drawn, beside the legend of what differs; the
// readable style and the light theme are the settings file's keys.
TEST(VimraRunPng, VaryDrawsEveryRunWithItsLegendAndStyleAndThemeAreTheSettings) {
  const std::string models = std::string(VIMRA_FIXTURES) + "/../data/models/";
  for (const char* file : {"fjeder.vrd", "fjeder.mod", "fjeder.par"})
    std::filesystem::copy_file(models + file, file, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(VimraRun("--steps 500 --vary K=10,20,40 --png vary.png fjeder").status, 0);
  int width = 0, height = 0;
  std::vector<std::uint8_t> fixture;
  ASSERT_TRUE(vimra::platform::ReadPng(std::string(VIMRA_FIXTURES) + "/app/fixtures/fjeder-vary.png", width, height,
                                       fixture));
  EXPECT_TRUE(Picture("vary.png") == fixture) << "vary.png differs from the reviewed picture";

  std::ofstream("LYS.SET", std::ios::binary) << "GRAFSTIL:L\x92SELIG\r\nGRAFTEMA:LYS\r\n";
  ASSERT_EQ(VimraRun("--steps 500 --vary K=10,20 --style readable --theme light --png flags.png fjeder").status, 0);
  ASSERT_EQ(VimraRun("--settings LYS --steps 500 --vary K=10,20 --png keys.png fjeder").status, 0);
  ASSERT_EQ(VimraRun("--steps 500 --vary K=10,20 --png dark.png fjeder").status, 0);
  EXPECT_TRUE(Picture("flags.png") == Picture("keys.png"));
  EXPECT_FALSE(Picture("flags.png") == Picture("dark.png"));
  EXPECT_EQ(VimraRun("--style fancy --png x.png fjeder").status, 2);
  EXPECT_EQ(VimraRun("--theme dark --png x.png fjeder").status, 2);
}

// The axes' ranges: from the command line first, then from the .par file for
// its own variables, else fitted to the run; a constant widened as the status
// table widens it; a picture with no point inside its axes is exit status 3.
TEST(VimraRunPng, RangesComeFromTheCommandLineTheParFileOrTheRun) {
  WriteModelFile("lin.vrd", "T := 0\nY := 20\nC := 5");
  WriteModelFile("lin.mod", "T := T + 1\nY := 20 + 7 * T");
  auto draw = [](const std::string& arguments, const std::string& png) {
    std::filesystem::remove(png);
    const RunResult run = VimraRun("--steps 10 --png " + png + " " + arguments + " lin.vrd lin.mod");
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.output;
    return Picture(png);
  };
  // The drawn run goes from T = 1 to T = 11.
  const auto fitted = draw("--vars T,Y", "fit.png");
  EXPECT_TRUE(fitted == draw("--vars T,Y --x 1:11 --y 27:97", "given.png"));
  EXPECT_FALSE(fitted == draw("--vars T,Y --x 0:20 --y 0:100", "wide.png"));
  EXPECT_TRUE(draw("--vars T,Y,C --y 0:100 --y2 0:10", "two.png") ==
              draw("--vars T,Y,C --y1 0:100 --y2 0:10", "one-by-one.png"));
  EXPECT_TRUE(draw("--vars T,C --x 1:11 --y 5:5.5", "c-given.png") == draw("--vars T,C", "c-fit.png"));

  // A .par file's ranges hold for its own variables only.
  std::filesystem::copy_file("lin.vrd", "p.vrd", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file("lin.mod", "p.mod", std::filesystem::copy_options::overwrite_existing);
  vimra::views::ViewSettingsRecord par;
  vimra::views::ResetViewSettings(par);
  par.xName.Assign("T");
  par.yNames[0].Assign("Y");
  par.xMax = vimra::platform::Real6::FromInt(20);
  par.yMax[0] = vimra::platform::Real6::FromInt(100);
  const auto bytes = vimra::views::ViewSettingsToBytes(par);
  std::ofstream("p.par", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  RunResult run = VimraRun("--steps 10 --png par.png p");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Picture("par.png") == Picture("wide.png"));
  run = VimraRun("--steps 10 --vars T,Y --x 1:11 --y 27:97 --png par-given.png p");
  EXPECT_TRUE(Picture("par-given.png") == fitted);

  run = VimraRun("--steps 10 --vars T,Y --y 200:300 --png none.png lin.vrd lin.mod");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, "Advarsel: intet punkt af kørslen ligger inden for akserne i none.png.\n");
  EXPECT_TRUE(std::filesystem::exists("none.png"));
  for (const char* wrong : {"--x 2:1", "--y 1", "--y2 a:b", "--x 3:3"})
    EXPECT_EQ(VimraRun(std::string(wrong) + " --png w.png lin.vrd lin.mod").status, 2) << wrong;
}

// --- constants, methods and variations ------------------------------------------

constexpr const char* SpringValues = "M := 0.5\nK := 20   // N/m\nB := 0.4\nX := 0.1\nV := 0\nT := 0\nDT := 0.02";
constexpr const char* SpringModel = "X, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT";

void WriteSpring(const std::string& name, const std::string& values = SpringValues,
                 const std::string& model = SpringModel) {
  WriteModelFile(name + ".vrd", values);
  WriteModelFile(name + ".mod", model);
}

// What a text with another number gives, --set gives; a name that is no
// constant of the value set is refused.
TEST(VimraRunSet, ASetConstantIsTheTextWithItsNumber) {
  WriteSpring("s");
  WriteSpring("s25", "M := 0.5\nK := 25   // N/m\nB := 0\nX := 0.1\nV := 0\nT := 0\nDT := 0.02");
  const Output set = VimraRunOutput("--csv --steps 50 --set K=25 --set b=0 s");
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, VimraRunOutput("--csv --steps 50 s25").out);
  const Output wrong = VimraRunOutput("--set Q=1 s");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err, "Q er ikke en konstant i VÆRDIER.\n");
  for (const char* bad : {"--set K s", "--set =1 s", "--set K=x s", "--method RK3 s", "--vary K= s"})
    EXPECT_EQ(VimraRun(bad).status, 2) << bad;
}

// --method overrides the method the text names, as if the text named it.
TEST(VimraRunSet, TheMethodOfEveryIntegrationIsOverridden) {
  WriteSpring("rk", SpringValues, SpringModel);
  for (const char* method : {"EULER", "RK2"}) {
    WriteSpring("named", SpringValues, std::string("X, V := ") + method + "(V, -(K * X + B * V) / M, T)\nT := T + DT");
    const Output overridden = VimraRunOutput(std::string("--csv --steps 40 --method ") + method + " rk");
    EXPECT_EQ(overridden.status, 0);
    EXPECT_EQ(overridden.out, VimraRunOutput("--csv --steps 40 named").out) << method;
    EXPECT_NE(overridden.out, VimraRunOutput("--csv --steps 40 rk").out) << method;
  }
}

// Each run of --vary gives the rows that a run of its own with --set gives,
// bit for bit, DT's step comparison included.
TEST(VimraRunSet, VaryRowsAreTheRowsOfSeparateRunsWithSet) {
  WriteSpring("v");
  for (const auto& [name, values] : {std::pair{"K", std::vector<std::string>{"10", "20.5", "40"}},
                                     std::pair{"DT", std::vector<std::string>{"0.02", "0.01"}}}) {
    std::string list;
    for (const std::string& v : values) list += (list.empty() ? "" : ",") + v;
    const Output varied = VimraRunOutput(std::string("--csv --digits 12 --steps 60 --set B=0.1 --vary ") + name +
                                         "=" + list + " v");
    ASSERT_EQ(varied.status, 0) << varied.err;
    std::string expected;
    for (const std::string& v : values) {
      const Output alone =
          VimraRunOutput("--csv --digits 12 --steps 60 --set B=0.1 --set " + std::string(name) + "=" + v + " v");
      const std::string header = alone.out.substr(0, alone.out.find('\n') + 1);
      if (expected.empty()) expected = std::string(name) + "," + header;
      for (std::size_t at = header.size(); at < alone.out.size();) {
        const std::size_t end = alone.out.find('\n', at) + 1;
        expected += v + "," + alone.out.substr(at, end - at);
        at = end;
      }
    }
    EXPECT_EQ(varied.out, expected) << name;
  }
  // Without CSV each run has its heading and its header.
  const Output plain = VimraRunOutput("--steps 1 --vars T,X --vary K=10,20 v");
  EXPECT_EQ(plain.out,
            "K = 10\n         T          X\n     0.000      0.100\n     0.020      0.100\n"
            "\n"
            "K = 20\n         T          X\n     0.000      0.100\n     0.020      0.099\n");
  EXPECT_EQ(VimraRunOutput("--vary Q=1,2 v").err, "Q er ikke en konstant i VÆRDIER.\n");
}

// --- measured data ------------------------------------------------------------------

// The deviation follows the rows, on standard error with --csv; a file
// without a header takes --vars' order, or --columns'.
TEST(VimraRunData, TheDeviationFollowsTheRows) {
  WriteModelFile("lin.vrd", "T := 0\nDT := 0.5\nY := 0");
  WriteModelFile("lin.mod", "Y := 2 * T + 1\nT := T + DT");
  std::ofstream("m.csv", std::ios::binary) << "t (s);y [m]\r\n0,25;0,5\r\n1,0;2,2\r\n99;0\r\n";
  // Y of a step is 2 T + 1 of the step before: 0 at T 0, 1 at 0.5, 2 at 1,
  // so the model is 0.5 at the first point and 2 at the second.
  Output run = VimraRunOutput("--steps 2 --vars T,Y --data m.csv lin");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "         T          Y\n     0.000      0.000\n     0.500      1.000\n     1.000      2.000\n"
            "RMS Y: 0.141 (2 punkter)\n");
  run = VimraRunOutput("--steps 2 --vars T,Y --csv --data m.csv lin");
  EXPECT_EQ(run.out, "T,Y\n0,0\n0.5,1\n1,2\n");
  EXPECT_EQ(run.err, "RMS Y: 0.141 (2 punkter)\n");
  std::ofstream("bare.txt", std::ios::binary) << "0.25\t0.5\n1.0\t2.2\n";
  EXPECT_EQ(VimraRunOutput("--steps 2 --vars T,Y --csv --data bare.txt lin").err, "RMS Y: 0.141 (2 punkter)\n");
  EXPECT_EQ(VimraRunOutput("--steps 2 --csv --columns T,Y --data bare.txt lin").err, "RMS Y: 0.141 (2 punkter)\n");
  // The columns named in another order: the second is then the abscissa's,
  // and of its 0.5 and 2.2 the run reaches only the first (Y 1, measured 0.25).
  EXPECT_EQ(VimraRunOutput("--steps 2 --vars T,Y --csv --columns Y,T --data bare.txt lin").err,
            "RMS Y: 0.750 (1 punkt)\n");
}

// Each bad form gets its message and status 2, and no rows.
TEST(VimraRunData, WhatCannotBeMatchedOrReadIsSaid) {
  WriteModelFile("lin.vrd", "T := 0\nDT := 0.5\nY := 0");
  WriteModelFile("lin.mod", "Y := 2 * T + 1\nT := T + DT");
  std::ofstream("logger.csv", std::ios::binary) << "Time (s);Position (m)\r\n0;0\r\n";
  std::ofstream("bad.csv", std::ios::binary) << "T;Y\r\n0;0\r\n1;x\r\n";
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--data logger.csv lin",
       "Kolonne 1 (Time) svarer ikke til nogen variabel i modellen: nævn kolonnerne med --columns.\n"},
      {"--data bad.csv lin", "Fejl i datafilen bad.csv, linje 3, kolonne 2: ikke et tal.\n"},
      {"--data findes-ikke.csv lin", "Fejl i datafilen findes-ikke.csv: filen kan ikke åbnes.\n"},
      {"--columns T,Q --data logger.csv lin",
       "--columns: navn nr. 2 er ingen variabel i modellen, er nævnt før eller har ingen kolonne i datafilen.\n"},
      {"--columns T,T --data logger.csv lin",
       "--columns: navn nr. 2 er ingen variabel i modellen, er nævnt før eller har ingen kolonne i datafilen.\n"},
  };
  for (const auto& c : cases) {
    const Output run = VimraRunOutput(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.err, c.message) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  for (const char* wrong : {"--columns T,Y lin", "--fit K lin", "--fit A,B,C,D --data logger.csv lin",
                            "--data logger.csv --png p.png lin", "--vary DT=1,2 --png p.png lin",
                            "--fit DT --vary DT=1,2 --data logger.csv lin"})
    EXPECT_EQ(VimraRun(wrong).status, 2) << wrong;
}

double ValueOfLine(const std::string& out, const std::string& name, double& error) {
  const std::size_t at = out.find(name + " = ");
  if (at == std::string::npos) return NAN;
  const std::size_t sign = out.find("±", at);
  error = std::stod(out.substr(sign + 2));
  return std::stod(out.substr(at + name.size() + 3));
}

// The example's logger file, a spring with K = 24 N/m and the damping
// 0.55 kg/s measured with 1.5 mm of noise: the fit from the model's own 20
// and 0.4 finds both within their standard errors, from any start near them.
TEST(VimraRunFit, TheSpringsLoggerFileGivesBackKAndTheDamping) {
  const std::string models = std::string(VIMRA_FIXTURES) + "/../data/models/";
  for (const char* file : {"fjeder.vrd", "fjeder.mod", "fjeder.par", "maaling.csv"})
    std::filesystem::copy_file(models + file, file, std::filesystem::copy_options::overwrite_existing);
  for (const char* start : {"", "--set K=30 --set B=0.2 "}) {
    const Output fit = VimraRunOutput(std::string(start) + "--fit K,B --data maaling.csv --columns T,X fjeder");
    ASSERT_EQ(fit.status, 0) << fit.err;
    EXPECT_EQ(fit.err, "");
    double kError = 0, bError = 0;
    const double k = ValueOfLine(fit.out, "K", kError);
    const double b = ValueOfLine(fit.out, "B", bError);
    EXPECT_LT(std::fabs(k - 24), 2 * kError) << fit.out;
    EXPECT_LT(std::fabs(b - 0.55), 2 * bError) << fit.out;
    EXPECT_LT(kError, 0.5);
    EXPECT_LT(bError, 0.05);
    EXPECT_NE(fit.out.find("\nRMS før: 0.0"), std::string::npos) << fit.out;
    EXPECT_NE(fit.out.find("\nRMS efter: 0.001"), std::string::npos) << fit.out;
  }
}

TEST(VimraRunFit, AFitThatCannotBeMadeSaysWhyAndEndsWithStatus2) {
  const std::string models = std::string(VIMRA_FIXTURES) + "/../data/models/";
  for (const char* file : {"fjeder.vrd", "fjeder.mod", "maaling.csv"})
    std::filesystem::copy_file(models + file, file, std::filesystem::copy_options::overwrite_existing);
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--steps 50 --fit K --data maaling.csv --columns T,X fjeder",
       "Kørslen med K = 20 sluttede ved T = 1, før datafilens sidste punkt (T = 6).\n"},
      {"--fit Q --data maaling.csv --columns T,X fjeder", "Q er ikke en konstant i VÆRDIER.\n"},
      {"--set M=0 --fit K --data maaling.csv --columns T,X fjeder", "Kørslen med K = 20 stoppede ved skridt 1: "},
  };
  for (const auto& c : cases) {
    const Output fit = VimraRunOutput(c.arguments);
    EXPECT_EQ(fit.status, 2) << c.arguments;
    EXPECT_EQ(fit.out, "") << c.arguments;
    EXPECT_TRUE(fit.err.starts_with(c.message)) << fit.err;
  }
}

// The ball of a frame: the middle of the pixels of its colour, and its size.
struct Ball {
  double x = 0, y = 0;
  int width = 0, height = 0;
};
Ball FindBall(const std::vector<std::uint8_t>& rgb, int width, int height, std::array<std::uint8_t, 3> colour) {
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      if (rgb[at] != colour[0] || rgb[at + 1] != colour[1] || rgb[at + 2] != colour[2]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  return Ball{(left + right) / 2.0, (top + bottom) / 2.0, right - left + 1, bottom - top + 1};
}

constexpr std::array<std::uint8_t, 3> Yellow{0xFF, 0xFF, 0x55};

// A ball that moves one unit a step across a world 10 units wide, on the
// 640 x 480 screen: 48 pixels a unit, the world's square centred.
void WriteRollingBall() {
  WriteModelFile("rul.vrd", "X := 0\nT := 0");
  WriteModelFile("rul.mod", "X := X + 1\nT := T + 1");
  WriteModelFile("rul.ani", "// bolden ruller\nVINDUE [0 .. 10], [-5 .. 5]\nKUGLE X, 0, 0.5 GUL");
}

TEST(VimraRunAnimation, TheFrameAfterTheLastStepHasTheBallWhereXSays) {
  WriteRollingBall();
  for (const int steps : {2, 7}) {
    const Output run = VimraRunOutput("--steps " + std::to_string(steps) + " --animation-png rul.png rul");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(vimra::platform::ReadPng("rul.png", width, height, rgb));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    const Ball ball = FindBall(rgb, width, height, Yellow);
    EXPECT_NEAR(ball.x, 80 + 48.0 * steps, 1.0) << steps;
    EXPECT_NEAR(ball.y, 240, 1.0) << steps;
    // Round on the screen: as wide as high, the diameter 48 pixels.
    EXPECT_NEAR(ball.width, 48, 1) << steps;
    EXPECT_EQ(ball.width, ball.height) << steps;
  }
  // Another file than NAME.ani, with another window: the ball twice as big.
  WriteModelFile("stor.ani", "VINDUE [0 .. 5], [-2.5 .. 2.5]\nKUGLE X, 0, 0.5 GUL");
  ASSERT_EQ(VimraRun("--steps 2 --animation stor.ani --animation-png stor.png rul.vrd rul.mod").status, 0);
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(vimra::platform::ReadPng("stor.png", width, height, rgb));
  EXPECT_NEAR(FindBall(rgb, width, height, Yellow).x, 80 + 96.0 * 2, 1.0);
}

TEST(VimraRunAnimation, TheGifHasAFrameAtTheStepsTheRowsArePrintedAtAndLoops) {
  WriteRollingBall();
  const Output run = VimraRunOutput("--steps 10 --every 5 --gif rul.gif rul");
  ASSERT_EQ(run.status, 0) << run.err;
  vimra::platform::GifPicture gif;
  ASSERT_TRUE(vimra::platform::ReadGif("rul.gif", gif));
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 480);
  EXPECT_TRUE(gif.loops);
  // Step 1 and every fifth step after it; at 100 steps a second, five
  // steps are 5 hundredths.
  ASSERT_EQ(gif.frames.size(), 3U);
  for (std::size_t k = 0; k < gif.frames.size(); ++k) {
    EXPECT_EQ(gif.frames[k].delay, 5) << k;
    const std::size_t middle = 240 * 640 + static_cast<std::size_t>(80 + 48 * 5 * k);
    const std::uint8_t index = gif.frames[k].pixels[middle];
    ASSERT_LT(index, gif.palette.size());
    const vimra::platform::bgi::Rgb colour = gif.palette[index];
    EXPECT_EQ((std::array<std::uint8_t, 3>{colour.r, colour.g, colour.b}), Yellow) << k;
    EXPECT_NE(gif.frames[k].pixels[middle + 30], index) << k;
  }
}

TEST(VimraRunAnimation, AnAnimationWithErrorsSaysEachAndDrawsNothing) {
  WriteRollingBall();
  WriteModelFile("rul.ani", "VINDUE [0 .. 10], [-5 .. 5]\nKUGLE Y, 0, 0.5\nFIRKANT 1");
  for (const char* request : {"--animation-png fejl.png", "--gif fejl.gif"}) {
    const RunResult run = VimraRun(std::string("--steps 3 ") + request + " rul");
    EXPECT_EQ(run.status, 1) << request;
    EXPECT_EQ(run.output, "rul.ani:2:7: Ukendt variabel.\nrul.ani:3:1: Dette er ikke et tilladt objekt.\n") << request;
  }
  EXPECT_FALSE(std::filesystem::exists("fejl.png"));
  EXPECT_FALSE(std::filesystem::exists("fejl.gif"));
  EXPECT_EQ(VimraRun("--animation-png x.png --animation findes-ikke.ani rul").status, 2);
  EXPECT_EQ(VimraRun("--animation rul.ani rul").status, 2);
  EXPECT_EQ(VimraRun("--png a.png --gif b.gif rul").status, 2);
}

TEST(VimraRunAnimation, BadValuesInAFrameAreFaultsAndHugeOnesAreClipped) {
  WriteRollingBall();
  WriteModelFile("rul.ani", "PUNKT 1 / (X - 3), 0");
  const RunResult fault = VimraRun("--steps 10 --animation-png fejl.png --gif fejl.gif rul");
  EXPECT_EQ(fault.status, 2);
  EXPECT_EQ(fault.output, "rul.ani:1: Division med 0.\n");
  // Far outside the window, and far larger than the screen: clipped, at once.
  WriteModelFile("rul.ani",
                 "VINDUE [0 .. 1E-30], [0 .. 1E30]\nKUGLE X, 0, 1E37\nLINJE -1E37, -1E37, 1E37, 1E37\n"
                 "FJEDER 0, 0, 1E37, 1E30\nPIL 0, 0, -1E37, 1E37\nSØJLE X, 1E37\nTEKST -1E37, 1E37, \"x\", 1E37\n"
                 "SPOR 1E37 - X, -1E37");
  const RunResult huge = VimraRun("--steps 20 --animation-png stor.png rul");
  EXPECT_EQ(huge.status, 0) << huge.output;
}

TEST(VimraRunAnimation, TheExampleModelsAnimationsDraw) {
  const std::string models = std::string(VIMRA_FIXTURES) + "/../data/models/";
  for (const char* name : {"fjeder", "kast", "pendul"}) {
    for (const char* extension : {".vrd", ".mod", ".par", ".ani"})
      std::filesystem::copy_file(models + name + extension, std::string(name) + extension,
                                 std::filesystem::copy_options::overwrite_existing);
    const RunResult run = VimraRun(std::string("--steps 300 --every 10 --gif ") + name + ".gif " + name);
    EXPECT_EQ(run.status, 0) << name << ": " << run.output;
    vimra::platform::GifPicture gif;
    EXPECT_TRUE(vimra::platform::ReadGif(std::string(name) + ".gif", gif)) << name;
    EXPECT_GT(gif.frames.size(), 10U) << name;
  }
}

}  // namespace
