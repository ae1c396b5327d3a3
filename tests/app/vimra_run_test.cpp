#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/png.h"

namespace {

struct RunResult {
  int status = -1;
  std::string output;  // standard error, UTF-8
};

// Writes a text file in cp865 with CR LF line ends, as the model library does.
void WriteModelFile(const std::string& name, const std::string& utf8) {
  std::string bytes;
  for (char c : vimra::platform::Utf8ToCp865(utf8)) {
    if (c == '\n') bytes += "\r\n";
    else bytes += c;
  }
  std::ofstream(name, std::ios::binary) << bytes;
}

RunResult VimraRun(const std::string& arguments, const std::string& standardOutput = "/dev/null") {
  const std::string command = std::string(VIMRA_RUN) + " " + arguments + " >" + standardOutput + " 2>stderr.txt";
  RunResult run;
  const int raw = std::system(command.c_str());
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
  EXPECT_EQ(run.out, "N,M\n0,1\n4,16\n8,256\n10,1024\n");
  run = VimraRunOutput("--vars X tal.vrd tal.mod");
  EXPECT_EQ(run.status, 2);
}

TEST(VimraRun, EventsChangeTheValuesOfTheNextStep) {
  WriteModelFile("h.vrd", "X := 0\nH1: X := 100\nH2: X := 1 / 0");
  WriteModelFile("h.mod", "X := X + 1");
  Output run = VimraRunOutput("--steps 4 --csv --event 2:1 h.vrd h.mod");
  EXPECT_EQ(run.status, 0);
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
  std::string par(112, '\0');
  par[0] = 1;
  par[1] = 'C';
  par[16] = 1;
  par[17] = 'A';
  std::ofstream("KAEGLEBANE.PAR", std::ios::binary) << par;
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
  EXPECT_EQ(run.out, "Y\n1\n1.105\n");
}

TEST(VimraRun, AWriteModelLeavesBothTableFiles) {
  WriteModelFile("w.vrd", "X := 0\nWRITE 'RUN1' : X");
  WriteModelFile("w.mod", "X := X + 1");
  const Output run = VimraRunOutput("--steps 5 w.vrd w.mod");
  EXPECT_EQ(run.status, 0);
  std::ifstream definitions("RUN1.DEF", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(definitions)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Points 5\r\nVARIABLES X\r\n");
  std::ifstream data("RUN1.TAB", std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(data.tellg()), 5 * 6);
}

TEST(VimraRun, ErrorsComeAsFileLineColumnMessageValuesFirst) {
  WriteModelFile("fejl.vrd", "x := 1 y := 2\nT := ARRAY[N]");
  WriteModelFile("fejl.mod", "IF x > 0 THEN y := 1\nENDIF\nz := SIN x");
  const RunResult run = VimraRun("fejl.vrd fejl.mod");
  EXPECT_EQ(run.status, 1);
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
    const RunResult wrong = VimraRun(std::string(option) + " t.vrd t.mod");
    EXPECT_EQ(wrong.status, 2) << option;
    EXPECT_NE(wrong.output.find("ugyldigt tal"), std::string::npos) << option;
  }
  const RunResult run = VimraRun("findes-ikke.vrd findes-ikke.mod");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "findes-ikke.vrd: Fejl ved læsning af fil.\n");
}

TEST(VimraRun, FileNamesAreFoundWhateverTheirCase) {
  WriteModelFile("STORE.VRD", "Y := 1");
  WriteModelFile("Store.Mod", "Z := Y");
  EXPECT_EQ(VimraRun("store.vrd store.mod").status, 0);
}

}  // namespace

// The graph of an example model, as F1 in GRAF draws it over the whole width:
// the reviewed picture of its first 2000 steps.
TEST(VimraRunPng, DrawsTheRunAsTheGraphViewDoes) {
  const std::string models = std::string(VIMRA_FIXTURES) + "/../data/models/";
  for (const char* file : {"fjeder.vrd", "fjeder.mod", "fjeder.par"})
    std::filesystem::copy_file(models + file, file, std::filesystem::copy_options::overwrite_existing);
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

TEST(VimraRunPng, AFaultStillLeavesThePictureAndAMissingXIsRefused) {
  WriteModelFile("brud.vrd", "X := 1\nT := 0");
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
