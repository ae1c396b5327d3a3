#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/codepage.h"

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

RunResult VimraRun(const std::string& arguments) {
  const std::string command = std::string(VIMRA_RUN) + " " + arguments + " 2>stderr.txt";
  RunResult run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in("stderr.txt", std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

TEST(VimraRun, ACleanModelCompilesSilently) {
  WriteModelFile("fald.vrd", "// højden i m\nY := 100 [0 ..]\nDT := 0.05\nV := 0");
  WriteModelFile("fald.mod", "Y, V := RK4(V, -9.82, T)");
  const RunResult run = VimraRun("fald.vrd fald.mod");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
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
