#include "platform/safe_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/dos.h"
#include "platform/std_library.h"

namespace vimra::platform {

namespace fs = std::filesystem;

namespace {

// The marker of set T is "VIMRAII.GEM$T", its new files "FINAL$T"; T is the
// process id and a number of that process, "1234-7".
constexpr std::string_view MarkerStem = "VIMRAII.GEM";
constexpr std::string_view MarkerEnd = "END";
constexpr int TokenAttempts = 100;

FileSetStepHook stepHook = nullptr;
long setsMade = 0;

// false: the hook makes this step fail, as a full disk would.
bool StepReached(int& step) {
  const bool go = !stepHook || stepHook(step);
  ++step;
  return go;
}

// In the browser the page writes the file system through to its storage
// after each burst of writes (web/page.js); a sync there would do a whole
// write-through and wait for it, which a page being hidden or closed has no
// time for: the rest of the set would never be written.
bool SyncToDisk(int fd) {
#ifdef __EMSCRIPTEN__
  (void)fd;
  return true;
#else
  return fsync(fd) == 0;
#endif
}

enum class Created { Written, NameTaken, Failed };

// A new file, created exclusively and not through a link, written and
// synced. The hook's step comes between the creation and the bytes, where a
// crash leaves a part of the file.
Created CreateNewFile(const std::string& path, std::string_view bytes, int& step) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? Created::NameTaken : Created::Failed;
  const bool written = StepReached(step) && WriteAll(fd, bytes) && SyncToDisk(fd);
  if (close(fd) != 0 || !written) {
    unlink(path.c_str());
    return Created::Failed;
  }
  return Created::Written;
}

// So that the renames and removals so far survive a power cut.
void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SyncToDisk(fd);
  close(fd);
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The pid of a token "PID-N", when it is one.
std::optional<long> TokenPid(std::string_view token) {
  const std::size_t dash = token.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= token.size()) return std::nullopt;
  for (std::size_t i = 0; i < token.size(); ++i)
    if (i != dash && (token[i] < '0' || token[i] > '9')) return std::nullopt;
  long pid = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + dash, pid);
  if (error != std::errc() || end != token.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

// This process counts as gone: it makes no set while it looks at the folder.
bool ProcessRuns(long pid) {
  if (pid == static_cast<long>(getpid())) return false;
  if (pid > static_cast<long>(INT32_MAX)) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A regular file of at most limit bytes, not read through a link.
std::optional<std::string> ReadSmallFile(const std::string& path, off_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char block[4096];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) bytes.append(block, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

// The process id a lock file holds; 0 for none.
long LockHolder(const std::string& path) {
  const std::string bytes = ReadSmallFile(path, 64).value_or(std::string());
  long pid = 0;
  std::from_chars(bytes.data(), bytes.data() + bytes.size(), pid);
  return pid;
}

struct Pair {
  std::string fresh;  // base names in the set's folder
  std::string final;
};

std::string MarkerText(const std::vector<Pair>& pairs) {
  std::string text;
  for (const Pair& pair : pairs) text += pair.fresh + "\n" + pair.final + "\n";
  return text + std::string(MarkerEnd) + "\n";
}

// The pairs of a complete marker of token T; nullopt for an incomplete or
// foreign one. Only names in the folder that belong to T are taken: a
// marker somebody else wrote cannot rename files elsewhere.
std::optional<std::vector<Pair>> ReadMarker(const std::string& path, std::string_view token) {
  const std::optional<std::string> read = ReadSmallFile(path, 65536);
  if (!read) return std::nullopt;
  const std::string& bytes = *read;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(bytes.substr(start, end - start));
  if (start != bytes.size() || lines.empty() || lines.back() != MarkerEnd || lines.size() % 2 != 1) return std::nullopt;
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    Pair pair{lines[i], lines[i + 1]};
    const bool plain = !pair.final.empty() && pair.final.find('/') == std::string::npos && pair.final != "." &&
                       pair.final != "..";
    if (!plain || pair.fresh != pair.final + "$" + std::string(token)) return std::nullopt;
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

// Renames what is still to be renamed; true when every file is in place.
bool RollForward(const std::string& directory, const std::vector<Pair>& pairs) {
  bool complete = true;
  for (const Pair& pair : pairs) {
    const std::string fresh = directory + "/" + pair.fresh;
    struct stat status {};
    if (lstat(fresh.c_str(), &status) != 0) continue;  // renamed already
    if (rename(fresh.c_str(), (directory + "/" + pair.final).c_str()) != 0) complete = false;
  }
  SyncDirectory(directory);
  return complete;
}

}  // namespace

void SetFileSetStepHook(FileSetStepHook hook) { stepHook = hook; }

bool ReplaceFileSet(std::span<const NewFile> files) {
  if (files.empty()) return true;
  std::string directory;
  std::vector<std::string> finals;
  for (const NewFile& file : files) {
    const fs::path path = fs::path(HostPath(file.dosName));
    std::string parent = path.parent_path().string();
    if (parent.empty()) parent = ".";
    if (finals.empty()) directory = parent;
    if (parent != directory || path.filename().empty() || IsDirectory(path.string())) return false;
    finals.push_back(path.filename().string());
  }

  for (int attempt = 0; attempt < TokenAttempts; ++attempt) {
    const std::string token = std::to_string(getpid()) + "-" + std::to_string(++setsMade);
    std::vector<Pair> pairs;
    for (const std::string& final : finals) pairs.push_back({final + "$" + token, final});
    const std::string marker = directory + "/" + std::string(MarkerStem) + "$" + token;
    auto removeNew = [&](std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) unlink((directory + "/" + pairs[i].fresh).c_str());
    };

    int step = 0;
    std::size_t made = 0;
    Created outcome = Created::Written;
    for (; made < pairs.size(); ++made) {
      outcome = CreateNewFile(directory + "/" + pairs[made].fresh, files[made].bytes, step);
      if (outcome != Created::Written) break;
    }
    if (outcome == Created::Written) outcome = CreateNewFile(marker, MarkerText(pairs), step);
    if (outcome == Created::NameTaken) {
      removeNew(made);
      continue;
    }
    if (outcome == Created::Failed) {
      removeNew(made);
      return false;
    }
    SyncDirectory(directory);

    // From here on the new set counts: what a crash interrupts is finished
    // at the next start.
    bool renamed = true;
    for (const Pair& pair : pairs) {
      if (!StepReached(step) ||
          rename((directory + "/" + pair.fresh).c_str(), (directory + "/" + pair.final).c_str()) != 0)
        renamed = false;
    }
    SyncDirectory(directory);
    if (!renamed) return false;
    if (StepReached(step)) unlink(marker.c_str());
    SyncDirectory(directory);
    return true;
  }
  return false;
}

void CompleteFileSets(std::string_view dosDirectory) {
  const std::string directory = dosDirectory.empty() ? std::string(".") : HostPath(dosDirectory);
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());

  std::vector<std::string> unfinished;  // tokens whose new files stay
  const std::string markerPrefix = std::string(MarkerStem) + "$";
  for (const std::string& name : names) {
    if (!name.starts_with(markerPrefix)) continue;
    const std::string token = name.substr(markerPrefix.size());
    const std::optional<long> pid = TokenPid(token);
    if (!pid || ProcessRuns(*pid)) continue;
    const std::string marker = directory + "/" + name;
    if (const auto pairs = ReadMarker(marker, token)) {
      if (!RollForward(directory, *pairs)) {
        unfinished.push_back(token);
        continue;
      }
    }
    unlink(marker.c_str());
  }
  SyncDirectory(directory);

  for (const std::string& name : names) {
    const std::size_t dollar = name.rfind('$');
    if (dollar == std::string::npos || dollar == 0 || name.starts_with(markerPrefix)) continue;
    const std::string token = name.substr(dollar + 1);
    const std::optional<long> pid = TokenPid(token);
    if (!pid || ProcessRuns(*pid)) continue;
    if (std::find(unfinished.begin(), unfinished.end(), token) != unfinished.end()) continue;
    const std::string path = directory + "/" + name;
    if (!IsDirectory(path)) unlink(path.c_str());
  }
  SyncDirectory(directory);
}

bool TakeLockFile(std::string_view dosName, long& holder) {
  const std::string path = HostPath(dosName);
  const std::string mine = std::to_string(getpid()) + "\n";
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // A lock left empty by a failed write counts as nobody's.
      WriteAll(fd, mine);
      close(fd);
      return true;
    }
    if (errno != EEXIST) return true;
    const long pid = LockHolder(path);
    if (pid > 0 && ProcessRuns(pid)) {
      holder = pid;
      return false;
    }
    // A lock nobody holds any more, or no lock at all (a link, rubbish).
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return true;
  }
  return true;
}

void ReleaseLockFile(std::string_view dosName) {
  const std::string path = HostPath(dosName);
  if (LockHolder(path) == static_cast<long>(getpid())) unlink(path.c_str());
}

}  // namespace vimra::platform
