// The operating-system services the program was written against, on Linux.
//
// Names are cp865 bytes as the user typed them. They behave as on DOS: slash
// and backslash both separate, and an existing file or directory is found
// whatever the case of its name. Text files are cp865 with CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vimra::platform {

// --- command line -----------------------------------------------------------

// Keeps the arguments, converted from the host's UTF-8 to cp865.
void SetCommandLine(int argc, const char* const* argv);
int ParamCount();
std::string ParamStr(int index);  // 1..ParamCount(); empty otherwise

// --- names and files --------------------------------------------------------

// The host path (UTF-8) of a DOS name: every component that exists is taken
// with the case it has on disk; the rest keeps the case it was given in.
std::string HostPath(std::string_view dosName);

bool FileExists(std::string_view dosName);
enum class FileRead { Read, NotOpened, TooLarge, Failed };
// The whole file when it holds at most maxBytes. A larger one is refused by
// its size before a byte is read, and so is one that grows past it while it
// is read; bytes is then empty.
FileRead ReadFileUpTo(std::string_view dosName, std::size_t maxBytes, std::string& bytes);
// Every file the program reads whole is a text or a record of a few
// kilobytes; a file beyond this is none of its own and is not read.
inline constexpr std::size_t LargestWholeFile = std::size_t{1} << 20;
// ReadFileUpTo LargestWholeFile; false for a larger file too.
bool ReadFileBytes(std::string_view dosName, std::string& bytes);
// Creates or truncates the file (a regular one only, never through a
// symbolic link). Not for a user's work: that goes through ReplaceFileSet
// (platform/safe_files.h).
bool WriteFileBytes(std::string_view dosName, std::string_view bytes);
// All of the bytes to an open file, through short writes and signals.
bool WriteAll(int fd, std::string_view bytes);
bool DeleteFile(std::string_view dosName);
// A file or a directory of that name.
bool NameExists(std::string_view dosName);

// --- directories ------------------------------------------------------------

// The current directory as an absolute name in cp865, without a final slash
// (except for the root, "/").
std::string CurrentDirectory();
// false when the directory does not exist or cannot be made current.
bool ChangeDirectory(std::string_view dosName);
// Creates the directory (and the ones above it); true when it exists after.
bool MakeDirectory(std::string_view dosName);
// The names of the current directory's entries, directories included, that
// match the pattern whatever their case: "*" stands for any run of
// characters and "?" for any one character. In no particular order.
std::vector<std::string> FindNames(std::string_view pattern);

// A text file as lines without their line ends. CR LF, LF and CR alone all
// end a line; a character 26 ends the text, as DOS editors leave it. A UTF-8
// text comes out in cp865 (TextFileToCp865).
bool ReadTextLines(std::string_view dosName, std::vector<std::string>& lines);
// Writes each line followed by CR LF.
bool WriteTextLines(std::string_view dosName, const std::vector<std::string>& lines);

// A file of fixed-size records with no header, open for reading or for
// writing. Closed by Close, whose answer tells whether everything written
// reached the disk, or else by going out of scope.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Creates or truncates the file for writing (a regular one, never
  // through a symbolic link); a file still open is closed first.
  bool Create(std::string_view dosName, std::size_t recordSize);
  // Opens an existing file for reading; a file still open is closed first.
  bool Open(std::string_view dosName, std::size_t recordSize);
  bool IsOpen() const { return file_ != nullptr; }

  // record must be one record long.
  bool Write(std::span<const std::uint8_t> record);
  // false at the end of the file (an incomplete last record counts as the
  // end) and on errors; record is then not to be used.
  bool Read(std::span<std::uint8_t> record);
  // false when no file was open or it could not be closed cleanly.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  std::size_t recordSize_ = 0;
};

// --- the printer --------------------------------------------------------------

// The standard printer is a byte stream the user chooses (host text, UTF-8):
//   "|COMMAND"  the command, run by /bin/sh, reads each print on its
//               standard input;
//   a name      the host file of that name; a relative one is taken from the
//               current directory at the time of the choice;
//   empty       the file PRINTER.PRN in the current directory at the time of
//               the choice.
// A file keeps every print: each one is appended to what the file holds, as
// paper comes out of a printer one sheet after the other.
//
// A print is one job: StartPrintJob, PrinterOutput for each byte (the DOS
// printer-output function), EndPrintJob. The bytes are passed on in blocks.
// A printer that cannot be opened, a command that ends early or fails, or a
// stream that takes no byte for PrinterPatience milliseconds costs that
// print and never the program: the rest of the job's bytes are dropped,
// EndPrintJob answers false, PrinterError says why, and so does a line on
// standard error.

// From the environment variable VIMRA_PRINTER (unset is empty).
void ChoosePrinter();
void ChoosePrinter(std::string_view destination);
// The host path of the printer file, or the command with its "|".
const std::string& PrinterDestination();

// false when the printer cannot be opened; the job then drops its bytes. A
// job still open is ended first. Without a choice made, ChoosePrinter() is
// made now.
bool StartPrintJob();
// Outside a job the byte is dropped.
void PrinterOutput(std::uint8_t byte);
// Passes on what is left, closes the stream and, for a command, waits for it
// to end (at most PrinterPatience). true when every byte of the job reached
// the stream and a command ended with code 0.
bool EndPrintJob();
const std::string& PrinterError();

inline constexpr int DefaultPrinterPatience = 5000;
void SetPrinterPatience(int milliseconds);

// --- time of day ------------------------------------------------------------

struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
using TimeSource = TimeOfDay (*)();
// The host's local time; tests replace the source.
TimeOfDay GetTime();
void SetTimeSource(TimeSource source);  // nullptr: the host clock again

// What a waiting loop does between two looks at the clock: by default it
// sleeps a millisecond; a headless run advances its virtual time instead.
using IdleHook = void (*)();
void Idle();
void SetIdleHook(IdleHook hook);  // nullptr: sleep again

// Milliseconds that only ever go forward, for a rate kept over many waits
// (the pace of a run); the time of day may jump. A headless run gives its
// virtual clock instead.
using MillisecondSource = std::int64_t (*)();
std::int64_t SteadyMilliseconds();
void SetMillisecondSource(MillisecondSource source);  // nullptr: the host's again

// --- standard output and the end of the program -----------------------------

// Writes cp865 text to standard output, converted to UTF-8.
void WriteStdout(std::string_view text);
void WriteStdoutLine(std::string_view text);
// Writes cp865 text and a line end to standard error, converted to UTF-8,
// after what standard output holds.
void WriteStderrLine(std::string_view text);
// The same for a text in the host's UTF-8, as the display's and the host's
// messages are (a key script's may hold any character).
void WriteStderrUtf8Line(std::string_view utf8);

// The user's data directory for this program ($XDG_DATA_HOME/vimra/, else
// $HOME/.local/share/vimra/), cp865, with its final slash; empty when the
// environment names none. It need not exist.
std::string UserDataDirectory();

// The exit chain: Halt calls ExitProc while it is set (each handler is taken
// out of the chain before it runs, and may put the one it replaced back),
// flushes standard output and ends the program with the code.
using ExitHandler = void (*)();
extern ExitHandler ExitProc;
[[noreturn]] void Halt(int code);

}  // namespace vimra::platform
