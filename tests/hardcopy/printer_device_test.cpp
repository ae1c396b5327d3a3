// The standard printer of the DOS layer: files, commands, and printers
// that fail.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace vimra::platform {
namespace {

namespace fs = std::filesystem;

// A failed read is not reported here. The callers expect text in the file, so an empty result
// fails their comparison.
std::string Contents(const std::string& hostPath) {
  std::string bytes;
  ReadFileBytes(hostPath, bytes);
  return bytes;
}

// Single bytes report nothing back; the result of the whole job comes from EndPrintJob, with the
// reason in PrinterError.
bool PrintJob(std::string_view bytes) {
  StartPrintJob();
  for (const char c : bytes) PrinterOutput(static_cast<std::uint8_t>(c));
  return EndPrintJob();
}

// Every byte value, and more of them than a pipe holds.
std::string ManyBytes() {
  // 7 and 256 have no common factor, so i * 7 % 256 runs through all 256 values before it repeats.
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
  return bytes;
}

class PrinterDevice : public ::testing::Test {
 protected:
  // Each test starts with an empty directory. The patience is global, so it is set here and put
  // back afterwards for whatever runs next.
  void SetUp() override {
    fs::remove_all("printer");
    fs::create_directories("printer/sub");
    SetPrinterPatience(DefaultPrinterPatience);
  }
  void TearDown() override { SetPrinterPatience(DefaultPrinterPatience); }
};

TEST_F(PrinterDevice, EveryPrintIsAppendedToTheFile) {
  ChoosePrinter("printer/out.prn");
  EXPECT_TRUE(PrintJob("first\f"));
  // The length is given because the text starts with a zero byte, which would end a plain C string
  // at once.
  EXPECT_TRUE(PrintJob(std::string("\0second\f", 8)));
  EXPECT_EQ(Contents("printer/out.prn"), std::string("first\f\0second\f", 14));
}

TEST_F(PrinterDevice, ARelativeNameIsTakenFromTheDirectoryOfTheChoice) {
  ChoosePrinter("printer/out.prn");
  const std::string start = CurrentDirectory();
  ASSERT_TRUE(ChangeDirectory("printer/sub"));
  const bool printed = PrintJob("x");
  // Changed back before the checks, since their paths are relative to the starting directory.
  ASSERT_TRUE(ChangeDirectory(start));
  EXPECT_TRUE(printed);
  EXPECT_EQ(Contents("printer/out.prn"), "x");
  EXPECT_FALSE(fs::exists("printer/sub/printer/out.prn"));
}

TEST_F(PrinterDevice, WithoutAChoiceItIsPrinterPrnInTheCurrentDirectoryWhateverItsCase) {
  const std::string start = CurrentDirectory();
  ASSERT_TRUE(ChangeDirectory("printer"));
  ChoosePrinter("");
  const std::string fresh = PrinterDestination();
  ASSERT_TRUE(WriteFileBytes("printer.prn", "old "));
  // The empty choice is made again so that the name is looked up with printer.prn now in place.
  ChoosePrinter("");
  const std::string existing = PrinterDestination();
  const bool printed = PrintJob("new");
  ASSERT_TRUE(ChangeDirectory(start));
  EXPECT_EQ(fs::path(fresh).filename(), "PRINTER.PRN");
  EXPECT_TRUE(fs::path(fresh).is_absolute());
  EXPECT_EQ(fs::path(existing).filename(), "printer.prn");
  EXPECT_TRUE(printed);
  EXPECT_EQ(Contents("printer/printer.prn"), "old new");
}

TEST_F(PrinterDevice, ACommandReadsThePrintOnItsStandardInput) {
  ChoosePrinter("|cat > printer/piped.prn");
  // More than the pipe holds, so the job gets through only if the command reads while it is being
  // written to.
  const std::string bytes = ManyBytes();
  EXPECT_TRUE(PrintJob(bytes)) << PrinterError();
  // The command has ended when the job does.
  EXPECT_TRUE(Contents("printer/piped.prn") == bytes);
}

TEST_F(PrinterDevice, TheCommandStartsWithSigpipeAtItsDefaultAndTheProgramKeepsItsOwn) {
  std::signal(SIGPIPE, SIG_DFL);
  // The shell prints its own mask of ignored signals, and the cat then reads the print so that the
  // job succeeds.
  ChoosePrinter("|grep SigIgn /proc/$$/status > printer/ignored.txt; cat > /dev/null");
  ASSERT_TRUE(PrintJob("x")) << PrinterError();
  const std::string line = Contents("printer/ignored.txt");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long ignored = std::stoul(line.substr(7), nullptr, 16);
  // The mask has signal n at bit n - 1: SIGPIPE is 13 on Linux, so the bit is 0x1000.
  EXPECT_EQ(ignored & (1ul << (SIGPIPE - 1)), 0u);
  // std::signal returns the handler that was set before, which shows what the print left behind.
  EXPECT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
}

TEST_F(PrinterDevice, AFailingPrinterCostsThePrintAndNeverTheProgram) {
  ASSERT_EQ(std::system("mkfifo printer/fifo.prn"), 0);
  struct Case {
    const char* what;
    std::string destination;
    std::string bytes;
    const char* why;
    int patience;  // ms; long enough for a command to end by itself on a busy machine
  };
  // The last two need ManyBytes: a single byte would fit into the pipe, and the write could
  // succeed with nobody reading. Code 127 is the shell's answer to an unknown command.
  const std::vector<Case> cases = {
      {"a directory that is not there", "printer/none/out.prn", "x", "cannot be opened", 5000},
      {"a FIFO nobody reads", "printer/fifo.prn", "x", "cannot be opened", 5000},
      {"a command that is not there", "|no-such-printer-command 2>/dev/null", "x", "ended with code 127", 5000},
      {"a command that fails", "|cat > /dev/null; exit 3", "x", "ended with code 3", 5000},
      {"a command that ends without reading", "|true", ManyBytes(), "stopped reading", 5000},
      // The patience is what ends this one: far shorter than the command.
      {"a command that stops reading", "|sleep 3 > /dev/null 2>&1", ManyBytes(), "took no byte", 300},
  };
  for (const Case& c : cases) {
    SetPrinterPatience(c.patience);
    ChoosePrinter(c.destination);
    EXPECT_FALSE(PrintJob(c.bytes)) << c.what;
    EXPECT_NE(PrinterError().find(c.why), std::string::npos) << c.what << ": " << PrinterError();
    // The next print, to a printer that works, goes through.
    SetPrinterPatience(5000);
    ChoosePrinter("printer/good.prn");
    EXPECT_TRUE(PrintJob("ok")) << c.what << ": " << PrinterError();
  }
  // One "ok" for each case, so a failed print must neither block the next one nor leave bytes in
  // its file.
  std::string expected;
  for (std::size_t i = 0; i < cases.size(); ++i) expected += "ok";
  EXPECT_EQ(Contents("printer/good.prn"), expected);
}

TEST_F(PrinterDevice, BytesOutsideAJobAreDropped) {
  ChoosePrinter("printer/out.prn");
  PrinterOutput('a');
  // Without StartPrintJob there is no job to end, hence false. The dropped byte must not turn up
  // in the next job either.
  EXPECT_FALSE(EndPrintJob());
  EXPECT_TRUE(PrintJob("b"));
  EXPECT_EQ(Contents("printer/out.prn"), "b");
}

}  // namespace
}  // namespace vimra::platform
