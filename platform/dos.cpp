#include "platform/dos.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <thread>

#include "platform/codepage.h"

extern char** environ;

namespace vimra::platform {

namespace fs = std::filesystem;

namespace {

// Element 0 is the program's own name, as in argv; the parameters proper start at 1.
std::vector<std::string> arguments;
TimeSource timeSource = nullptr;
IdleHook idleHook = nullptr;
MillisecondSource millisecondSource = nullptr;

// Upper case as DOS compares names: ASCII letters and the Danish letters.
std::string DosUpper(std::string_view cp865) {
  // Bytes outside the ranges below pass unchanged, so other accented letters still compare by
  // exact byte.
  std::string out(cp865);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 32);
    else if (u == 145) c = static_cast<char>(146);
    else if (u == 155) c = static_cast<char>(157);
    else if (u == 134) c = static_cast<char>(143);
  }
  return out;
}

// Looks for an entry of dir whose name equals component whatever its case.
bool FindEntry(const fs::path& dir, const std::string& componentUtf8, std::string& found) {
  std::error_code ec;
  // An exact spelling wins before any search. Where the directory holds both "a.txt" and "A.TXT",
  // each can still be reached by its own name.
  const fs::path probe = dir / componentUtf8;
  if (fs::exists(probe, ec)) {
    found = componentUtf8;
    return true;
  }
  const std::string wanted = DosUpper(Utf8ToCp865(componentUtf8));
  // An empty dir means a relative path that has no components yet, so the current directory is
  // searched. Errors go to ec and end the loop, which makes an unreadable directory the same as no
  // match.
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Names are compared in upper-case CP865, but the host's own spelling is handed back, because
    // that is what open needs.
    const std::string name = it->path().filename().string();
    if (DosUpper(Utf8ToCp865(name)) == wanted) {
      found = name;
      return true;
    }
  }
  return false;
}

TimeOfDay HostTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Milliseconds within the second, cut to hundredths: a count ending in 567 gives 56.
  const auto hundredths = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths)};
}

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  arguments.clear();
  // Converted once here, so that ParamStr hands out the same code page as the rest of the
  // program's text.
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8ToCp865(argv[i] ? argv[i] : ""));
}

int ParamCount() { return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1; }

std::string ParamStr(int index) {
  // Index 0 and indexes past the end give an empty string, not an error.
  if (index < 1 || index >= static_cast<int>(arguments.size())) return {};
  return arguments[static_cast<std::size_t>(index)];
}

// Resolves a name one component at a time, taking the host's spelling for each part that exists.
// With a directory "sub" that has no such file in it, "SUB\NEW.TXT" becomes "sub/NEW.TXT", so a
// file about to be created keeps the spelling it was asked for.
std::string HostPath(std::string_view dosName) {
  std::string name = Cp865ToUtf8(dosName);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty()) return name;
  const bool absolute = name.front() == '/';
  fs::path resolved = absolute ? fs::path("/") : fs::path();
  // Turns false at the first component that isn't found. Nothing below a missing directory can
  // exist, so the remaining parts are appended as written without a search.
  bool stillOnDisk = true;
  std::size_t start = absolute ? 1 : 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string component = name.substr(start, end - start);
    // Doubled or trailing slashes give empty components, which are dropped; "." and ".." are
    // appended as they are and leave stillOnDisk alone.
    if (!component.empty()) {
      std::string found;
      if (stillOnDisk && component != "." && component != ".." && FindEntry(resolved, component, found)) {
        component = found;
      } else if (component != "." && component != "..") {
        stillOnDisk = false;
      }
      resolved /= component;
    }
    // When the last component ends at name.size(), this makes start one larger than the size, and
    // that ends the loop.
    start = end + 1;
  }
  return resolved.string();
}

bool FileExists(std::string_view dosName) {
  std::error_code ec;
  return fs::is_regular_file(HostPath(dosName), ec);
}

namespace {

// Opens a regular file and nothing else. Non-blocking, so that a FIFO in a
// file's place fails at once instead of waiting in open for a reader or a
// writer; the answer of fstat is the file actually opened, not a name that
// may have changed since it was looked at. A file opened to be written is
// never reached through a symbolic link: a link planted under a table
// file's name would have the run overwrite whatever it points at. -1 on
// failure.
int OpenRegularFile(const std::string& path, int flags) {
  const int noLink = (flags & O_ACCMODE) == O_RDONLY ? 0 : O_NOFOLLOW;
  const int fd = open(path.c_str(), flags | noLink | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  const int blocking = fcntl(fd, F_GETFL);
  if (blocking == -1 || fcntl(fd, F_SETFL, blocking & ~O_NONBLOCK) == -1) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than offered; the part taken is cut from the front and the loop
    // offers the rest.
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

FileRead ReadFileUpTo(std::string_view dosName, std::size_t maxBytes, std::string& bytes) {
  const int fd = OpenRegularFile(HostPath(dosName), O_RDONLY);
  bytes.clear();
  if (fd < 0) return FileRead::NotOpened;
  struct stat status {};
  const bool measured = fstat(fd, &status) == 0;
  if (!measured || static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
    close(fd);
    return measured ? FileRead::TooLarge : FileRead::NotOpened;
  }
  char block[65536];
  FileRead result = FileRead::Read;
  // A file that grows while it is read is cut off where it passes the limit.
  while (result == FileRead::Read) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = FileRead::Failed;
    if (n <= 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
    if (bytes.size() > maxBytes) result = FileRead::TooLarge;
  }
  close(fd);
  if (result != FileRead::Read) bytes.clear();
  return result;
}

bool ReadFileBytes(std::string_view dosName, std::string& bytes) {
  return ReadFileUpTo(dosName, LargestWholeFile, bytes) == FileRead::Read;
}

bool WriteFileBytes(std::string_view dosName, std::string_view bytes) {
  // Truncated only once it is known to be a regular file.
  const int fd = OpenRegularFile(HostPath(dosName), O_WRONLY | O_CREAT);
  if (fd < 0) return false;
  const bool written = ftruncate(fd, 0) == 0 && WriteAll(fd, bytes);
  // close stands first so that it runs even when the writing failed; its own error also counts as
  // a failed write.
  return close(fd) == 0 && written;
}

bool DeleteFile(std::string_view dosName) {
  std::error_code ec;
  // remove gives false without an error when there was nothing to delete, so a missing file counts
  // as failure.
  return fs::remove(HostPath(dosName), ec) && !ec;
}

bool NameExists(std::string_view dosName) {
  std::error_code ec;
  // Accepts directories and other entries too, where FileExists wants a regular file.
  return fs::exists(HostPath(dosName), ec);
}

std::string CurrentDirectory() {
  std::error_code ec;
  const fs::path path = fs::current_path(ec);
  if (ec) return "/";
  return Utf8ToCp865(path.string());
}

bool ChangeDirectory(std::string_view dosName) {
  if (dosName.empty()) return false;
  std::error_code ec;
  fs::current_path(HostPath(dosName), ec);
  return !ec;
}

bool MakeDirectory(std::string_view dosName) {
  const std::string path = HostPath(dosName);
  std::error_code ec;
  fs::create_directories(path, ec);
  // The answer comes from looking at the result, since create_directories returns false for a
  // directory that was already there, and that counts as success here.
  return fs::is_directory(path, ec);
}

namespace {

// Backtracks only to the last "*", which is enough for a pattern of a
// few characters against a name.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  // star is the place of the last "*" seen, and resume the place in name where the text after it
  // is currently being tried.
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // A mismatch lets the "*" swallow one more character and tries again. For "*.C" against
      // "A.B.C", the "." at 1 matches but "B" is not "C", so the search resumes at 2 and then at
      // 3, where ".C" fits to the end.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up; what is left of the pattern may only be stars, which match nothing at
  // all.
  return p == pattern.size();
}

}  // namespace

// Searches the current directory only. The names keep their own case and come in the order the
// host lists them, which is not sorted; subdirectories are included.
std::vector<std::string> FindNames(std::string_view pattern) {
  const std::string wanted = DosUpper(pattern);
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = Utf8ToCp865(it->path().filename().string());
    if (Matches(wanted, DosUpper(name))) names.push_back(std::move(name));
  }
  return names;
}

bool ReadTextLines(std::string_view dosName, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadFileBytes(dosName, bytes)) return false;
  lines.clear();
  const std::size_t endMark = bytes.find('\x1a');
  if (endMark != std::string::npos) bytes.resize(endMark);
  bytes = TextFileToCp865(bytes);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return true;
}

bool WriteTextLines(std::string_view dosName, const std::vector<std::string>& lines) {
  std::string bytes;
  // The last line gets its CR LF too, and an empty list writes an empty file.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return WriteFileBytes(dosName, bytes);
}

RecordFile::~RecordFile() { Close(); }

namespace {

std::FILE* OpenRegularStream(const std::string& path, int flags, const char* mode) {
  const int fd = OpenRegularFile(path, flags);
  if (fd < 0) return nullptr;
  // fdopen does not truncate, even with mode "wb", so old contents are removed here, after the
  // file is known to be a regular one.
  if ((flags & O_WRONLY) != 0 && ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, mode);
  // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only on failure is
  // it still ours to close.
  if (!file) close(fd);
  return file;
}

}  // namespace

bool RecordFile::Create(std::string_view dosName, std::size_t recordSize) {
  // An object holds one file at a time. The result of this Close is dropped, so a caller who needs
  // to know how the previous file fared must call Close first.
  Close();
  file_ = OpenRegularStream(HostPath(dosName), O_WRONLY | O_CREAT, "wb");
  recordSize_ = recordSize;
  return file_ != nullptr;
}

bool RecordFile::Open(std::string_view dosName, std::size_t recordSize) {
  Close();
  file_ = OpenRegularStream(HostPath(dosName), O_RDONLY, "rb");
  recordSize_ = recordSize;
  return file_ != nullptr;
}

bool RecordFile::Write(std::span<const std::uint8_t> record) {
  // Records have one fixed size, set at Create or Open; a span of another length is refused before
  // anything is written.
  if (!file_ || record.size() != recordSize_) return false;
  return std::fwrite(record.data(), 1, recordSize_, file_) == recordSize_;
}

bool RecordFile::Read(std::span<std::uint8_t> record) {
  if (!file_ || record.size() != recordSize_) return false;
  // A partial record at the end of the file gives false, just like the end itself.
  return std::fread(record.data(), 1, recordSize_, file_) == recordSize_;
}

bool RecordFile::Close() {
  if (!file_) return false;
  // Asked before fclose, which destroys the stream. Buffered bytes may reach the disk only in
  // fclose, so its result counts as well: a write that seemed to succeed can still fail here.
  const bool clean = std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return clean && closed;
}

// --- the printer ------------------------------------------------------------

namespace {

constexpr std::string_view DefaultPrinterFile = "PRINTER.PRN";
constexpr std::size_t PrinterBlock = 4096;

// The state of one print. stream is -1 when nothing is open and command is -1 when the destination
// is a file. stoppedReading marks a failure caused by a broken pipe, which AwaitPrinterCommand may
// replace with the command's exit code.
struct PrintJob {
  bool open = false;
  bool failed = false;
  bool stoppedReading = false;
  int stream = -1;
  pid_t command = -1;
  struct sigaction savedPipeAction {};
};

// A leading "|" marks a shell command; anything else is a host path in the host's own encoding.
std::string printerDestination;
bool printerChosen = false;
int printerPatience = DefaultPrinterPatience;
// Stays readable after the job has ended and is cleared when the next one starts.
std::string printerError;
PrintJob job;
std::string unsentBytes;
// Commands still busy when their print was handed over: they finish on
// their own and are collected at a later print, so none is left a zombie.
std::vector<pid_t> busyCommands;

// The first cause is the one worth telling; what follows is its echo.
bool PrinterFails(const std::string& why) {
  if (!job.failed) printerError = why;
  job.failed = true;
  return false;
}

std::string SystemError(int code) { return std::strerror(code); }

void CollectFinishedCommands() {
  std::erase_if(busyCommands, [](pid_t pid) {
    int status = 0;
    // 0 means still running and keeps the entry; a collected pid or an error removes it.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

bool OpenPrinterFile(const std::string& path) {
  // Non-blocking, so that a FIFO nobody reads fails at once instead of
  // hanging the program in open, and a device that stalls is waited for
  // with patience rather than for ever.
  const int stream = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (stream < 0) return PrinterFails(path + " cannot be opened: " + SystemError(errno));
  // The file was opened with O_APPEND, so successive prints follow one another in it instead of
  // replacing the last.
  job.stream = stream;
  return true;
}

bool StartPrinterCommand(const std::string& command) {
  int ends[2];
  // Close-on-exec on both ends matters: if the command inherited the writing end, it would hold
  // its own pipe open and never see the end of its input. The copy made by dup2 on standard input
  // does not carry the flag.
  if (pipe2(ends, O_CLOEXEC) != 0) return PrinterFails("no pipe for " + command + ": " + SystemError(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // The program ignores SIGPIPE while it prints; the command must not
  // inherit that, or a pipeline inside it would behave differently.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char shell[] = "sh";
  char dashC[] = "-c";
  // argv wants writable characters, so the command is copied; text must live until posix_spawn
  // returns.
  std::string text = command;
  char* argv[] = {shell, dashC, text.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The reading end now belongs to the command alone, so its exit shows up here as EPIPE at the
  // next write.
  close(ends[0]);
  if (spawned != 0) {
    close(ends[1]);
    // posix_spawn returns its error code directly, so errno is not consulted.
    return PrinterFails(command + " cannot be started: " + SystemError(spawned));
  }
  // Non-blocking, so that a full pipe comes back as EAGAIN and PassOn can limit the wait.
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  job.stream = ends[1];
  job.command = pid;
  return true;
}

bool PassOn(std::string_view bytes) {
  while (!bytes.empty() && !job.failed && job.stream >= 0) {
    const ssize_t written = write(job.stream, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{job.stream, POLLOUT, 0};
      // The patience covers one wait for room, not the whole print: as long as some bytes are
      // taken now and then, a slow printer may go on for any length of time.
      const int answer = poll(&ready, 1, printerPatience);
      if (answer == 0)
        return PrinterFails(printerDestination + " took no byte for " + std::to_string(printerPatience) + " ms");
      if (answer < 0 && errno != EINTR) return PrinterFails(printerDestination + ": " + SystemError(errno));
      // Also reached when poll reports an error or hang-up on the stream; the next write then
      // gives the actual cause.
      continue;
    }
    if (written < 0 && errno == EPIPE) {
      job.stoppedReading = true;
      return PrinterFails(printerDestination + " stopped reading");
    }
    // A write that takes nothing sets no errno, so EIO stands in for it.
    return PrinterFails(printerDestination + ": " + SystemError(written < 0 ? errno : EIO));
  }
  return !job.failed;
}

// A command that has all of its bytes gets a while to end, so that its exit
// code can tell whether the print went through; one still busy after that
// (a slow printer behind it) is left to finish alone.
void AwaitPrinterCommand() {
  // The stream is closed before this is called, so the command has seen the end of its input and
  // can finish.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(printerPatience);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(job.command, &status, WNOHANG);
    if (done == job.command) {
      std::string why;
      if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        why = printerDestination + " ended with code " + std::to_string(WEXITSTATUS(status));
      else if (WIFSIGNALED(status))
        why = printerDestination + " was ended by signal " + std::to_string(WTERMSIG(status));
      // A command that fails stops reading on its way out; whether its
      // pipe broke before or after our last write is chance, its code is
      // the cause worth telling.
      if (!why.empty() && job.stoppedReading) job.failed = false;
      // With the failure flag cleared above, this message replaces "stopped reading". A command
      // that quits early with code 0 leaves why empty, and the broken pipe remains the reported
      // failure.
      if (!why.empty()) PrinterFails(why);
      return;
    }
    if (done < 0 && errno != EINTR) return;
    // After a failure such as a timeout there is no more to learn from the exit code, so the wait
    // is skipped; after a broken pipe the code is still worth waiting for.
    if ((job.failed && !job.stoppedReading) || std::chrono::steady_clock::now() >= deadline) {
      busyCommands.push_back(job.command);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

void ChoosePrinter() {
  const char* value = std::getenv("VIMRA_PRINTER");
  ChoosePrinter(value ? std::string_view(value) : std::string_view{});
}

void ChoosePrinter(std::string_view destination) {
  printerChosen = true;
  if (!destination.empty() && destination.front() == '|') {
    printerDestination = destination;
  } else if (destination.empty()) {
    std::string directory = CurrentDirectory();
    // The root directory already ends in a slash; others need one added.
    if (directory.empty() || directory.back() != '/') directory += '/';
    printerDestination = HostPath(directory + std::string(DefaultPrinterFile));
  } else {
    // Fixed now: the workbench changes its current directory later.
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(destination), ec);
    printerDestination = ec ? std::string(destination) : absolute.string();
  }
}

const std::string& PrinterDestination() { return printerDestination; }

bool StartPrintJob() {
  if (job.open) EndPrintJob();
  if (!printerChosen) ChoosePrinter();
  CollectFinishedCommands();
  // Must come before sigaction below, which stores the old SIGPIPE handling inside the new job.
  job = PrintJob{};
  job.open = true;
  printerError.clear();
  unsentBytes.clear();
  // A command that ends before it has read everything would otherwise end
  // the program with SIGPIPE at the next write.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &job.savedPipeAction);
  if (!printerDestination.empty() && printerDestination.front() == '|')
    return StartPrinterCommand(printerDestination.substr(1));
  return OpenPrinterFile(printerDestination);
}

void PrinterOutput(std::uint8_t byte) {
  // After a failure further bytes are dropped silently, so the caller can run its print to the end
  // and learn the outcome from EndPrintJob.
  if (!job.open || job.failed) return;
  unsentBytes.push_back(static_cast<char>(byte));
  if (unsentBytes.size() >= PrinterBlock) {
    PassOn(unsentBytes);
    unsentBytes.clear();
  }
}

bool EndPrintJob() {
  if (!job.open) return false;
  // The order matters: send the remainder, close the stream so the command sees the end, wait for
  // its exit code, and only then restore SIGPIPE, when no more writes can raise it.
  PassOn(unsentBytes);
  unsentBytes.clear();
  if (job.stream >= 0 && close(job.stream) != 0 && errno != EINTR)
    PrinterFails(printerDestination + ": " + SystemError(errno));
  job.stream = -1;
  if (job.command > 0) AwaitPrinterCommand();
  sigaction(SIGPIPE, &job.savedPipeAction, nullptr);
  job.open = false;
  if (job.failed) std::fprintf(stderr, "vimra: the print is lost: %s\n", printerError.c_str());
  return !job.failed;
}

const std::string& PrinterError() { return printerError; }

// poll takes a negative time as wait for ever, so zero and below become 1 ms.
void SetPrinterPatience(int milliseconds) { printerPatience = milliseconds > 0 ? milliseconds : 1; }

TimeOfDay GetTime() { return timeSource ? timeSource() : HostTime(); }

void SetTimeSource(TimeSource source) { timeSource = source; }

void Idle() {
  // In the browser build the hook is the browser's turn; without one a short sleep keeps a waiting
  // loop from using the whole processor.
  if (idleHook) idleHook();
  else std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SetIdleHook(IdleHook hook) { idleHook = hook; }

std::int64_t SteadyMilliseconds() {
  if (millisecondSource) return millisecondSource();
  // The steady clock's starting point is arbitrary, so only differences between two readings mean
  // anything.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetMillisecondSource(MillisecondSource source) { millisecondSource = source; }

void WriteStdout(std::string_view text) {
  const std::string utf8 = Cp865ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  // The bell must sound when the refused key is pressed, not at the next
  // line end.
  std::fflush(stdout);
}

void WriteStdoutLine(std::string_view text) {
  WriteStdout(text);
  std::fputc('\n', stdout);
}

void WriteStderrLine(std::string_view text) { WriteStderrUtf8Line(Cp865ToUtf8(text)); }

void WriteStderrUtf8Line(std::string_view utf8) {
  // Pending standard output goes first, so the two streams keep their order when they end in the
  // same place.
  std::fflush(stdout);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

std::string UserDataDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  // Only absolute paths are accepted; a relative or empty value falls through to HOME, and with
  // neither the result is empty.
  if (data && data[0] == '/') base = data;
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/') base = std::string(home) + "/.local/share";
  else return {};
  return Utf8ToCp865(base) + "/vimra/";
}

ExitHandler ExitProc = nullptr;

void Halt(int code) {
  while (ExitProc) {
    ExitHandler handler = ExitProc;
    // Cleared before the call, so a handler can put an earlier one back to be run next, and a
    // handler that itself calls Halt isn't entered again.
    ExitProc = nullptr;
    handler();
  }
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace vimra::platform
