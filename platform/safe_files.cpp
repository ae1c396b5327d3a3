#include "platform/safe_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dos.h"

namespace vimra::platform {

namespace fs = std::filesystem;

namespace {

// The marker of set T is "VIMRAII.GEM$T", its new files "FINAL$T"; T is the
// process id and a number of that process, "1234-7". The marker names every
// new file before it is made, so that a file is only ever removed as a
// leftover when a marker of this program names it. A set's lock is
// "VIMRAII.LCK$FIRST", after the set's first final name.
constexpr std::string_view MarkerStem = "VIMRAII.GEM";
constexpr std::string_view MarkerEnd = "END";
constexpr std::string_view SupersedesLine = "OVER ";
constexpr std::string_view SetLockStem = "VIMRAII.LCK";
constexpr int TokenAttempts = 100;
// About ten seconds for another process's save of the same model.
constexpr int LockWaits = 1000;
constexpr auto LockWait = std::chrono::milliseconds(10);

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

bool NameThere(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> DirectoryNames(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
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

// --- locks -------------------------------------------------------------------

struct HeldLock {
  int directory = -1;  // the folder, open: the lock is found there after a change of directory
  std::string name;
  int fd = -1;  // flock'ed as long as it is open
};

enum class Locking { Held, Busy, Unsupported };

// Opens and locks a lock file of the folder, created when there is none.
// Busy: another open file holds it.
Locking LockName(int directory, const std::string& name, int& fd) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    fd = openat(directory, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      // A link in the lock's place is nobody's lock.
      if (errno == ELOOP && unlinkat(directory, name.c_str(), 0) == 0) continue;
      return Locking::Unsupported;
    }
    struct stat mine {}, there {};
    bool held = false;
    const bool regular = fstat(fd, &mine) == 0 && S_ISREG(mine.st_mode);
    if (regular && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      held = true;
    } else if (regular && errno == EWOULDBLOCK) {
      close(fd);
      fd = -1;
      return Locking::Busy;
    }
    // The holder before removes the name as it lets go: a file locked after
    // that is no longer the lock.
    if (held && fstatat(directory, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == mine.st_dev &&
        there.st_ino == mine.st_ino)
      return Locking::Held;
    close(fd);
    fd = -1;
    if (!held) return Locking::Unsupported;
  }
  return Locking::Unsupported;
}

// Removes the lock file while it is still locked, then lets go of it.
void Unlock(HeldLock& lock) {
  if (lock.fd >= 0) {
    struct stat mine {}, there {};
    if (fstat(lock.fd, &mine) == 0 && fstatat(lock.directory, lock.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_dev == mine.st_dev && there.st_ino == mine.st_ino)
      unlinkat(lock.directory, lock.name.c_str(), 0);
    close(lock.fd);
  }
  if (lock.directory >= 0) close(lock.directory);
  lock = HeldLock{};
}

// The lock of the set whose first file is final, waited for while another
// process holds it. false: it stayed busy, or the hook gave up. A folder
// where no lock can be made is written without one.
bool LockSet(const std::string& directory, const std::string& final, HeldLock& lock) {
  lock.directory = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock.directory < 0) return true;
  lock.name = std::string(SetLockStem) + "$" + final;
  for (int wait = 0; wait < LockWaits; ++wait) {
    switch (LockName(lock.directory, lock.name, lock.fd)) {
      case Locking::Held:
      case Locking::Unsupported: return true;
      case Locking::Busy: break;
    }
    int busy = LockBusyStep;
    if (!StepReached(busy)) break;
    std::this_thread::sleep_for(LockWait);
  }
  Unlock(lock);
  return false;
}

// --- markers -----------------------------------------------------------------

struct Pair {
  std::string fresh;  // base names in the set's folder
  std::string final;
};

struct Marker {
  std::vector<Pair> pairs;
  std::vector<std::string> supersedes;  // tokens of older sets of the same files
  bool complete = false;
};

std::string MarkerName(std::string_view token) { return std::string(MarkerStem) + "$" + std::string(token); }

// What a marker says before its files are made; MarkerEnd completes it.
std::string MarkerIntent(const Marker& marker) {
  std::string text;
  for (const Pair& pair : marker.pairs) text += pair.fresh + "\n" + pair.final + "\n";
  for (const std::string& token : marker.supersedes) text += std::string(SupersedesLine) + token + "\n";
  return text;
}

// The marker of token T: its pairs, the sets it supersedes, and whether it
// is complete. nullopt for a foreign one: only names in the folder that
// belong to T are taken, so that a marker somebody else wrote cannot rename
// or remove files elsewhere. A line cut off by a crash is no line: the files
// are made only after the marker naming them is on the disk.
std::optional<Marker> ReadMarker(const std::string& path, std::string_view token) {
  const std::optional<std::string> read = ReadSmallFile(path, 65536);
  if (!read) return std::nullopt;
  const std::string& bytes = *read;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(bytes.substr(start, end - start));
  Marker marker;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (marker.complete) return std::nullopt;
    if (lines[i] == MarkerEnd) {
      marker.complete = true;
    } else if (lines[i].starts_with(SupersedesLine)) {
      const std::string older = lines[i].substr(SupersedesLine.size());
      if (!TokenPid(older)) return std::nullopt;
      marker.supersedes.push_back(older);
    } else if (i + 1 < lines.size()) {
      Pair pair{lines[i], lines[i + 1]};
      const bool plain = !pair.final.empty() && pair.final.find('/') == std::string::npos && pair.final != "." &&
                         pair.final != "..";
      if (!plain || pair.fresh != pair.final + "$" + std::string(token)) return std::nullopt;
      marker.pairs.push_back(std::move(pair));
      ++i;
    }
  }
  return marker;
}

// The tokens of the folder's markers, of any process.
std::vector<std::string> MarkerTokens(const std::vector<std::string>& names) {
  std::vector<std::string> tokens;
  const std::string prefix = MarkerName("");
  for (const std::string& name : names)
    if (name.starts_with(prefix) && TokenPid(name.substr(prefix.size()))) tokens.push_back(name.substr(prefix.size()));
  return tokens;
}

// Sets waiting in the folder that write one of finals.
std::vector<std::string> SetsOfFiles(const std::string& directory, const std::vector<std::string>& finals) {
  std::vector<std::string> older;
  for (const std::string& token : MarkerTokens(DirectoryNames(directory))) {
    const std::optional<Marker> marker = ReadMarker(directory + "/" + MarkerName(token), token);
    if (!marker) continue;
    if (std::any_of(marker->pairs.begin(), marker->pairs.end(), [&](const Pair& pair) {
          return std::find(finals.begin(), finals.end(), pair.final) != finals.end();
        }))
      older.push_back(token);
  }
  return older;
}

// A complete marker in the folder that names token as older than its set.
bool Superseded(const std::string& directory, const std::string& token) {
  for (const std::string& newer : MarkerTokens(DirectoryNames(directory))) {
    const std::optional<Marker> marker = ReadMarker(directory + "/" + MarkerName(newer), newer);
    if (marker && marker->complete &&
        std::find(marker->supersedes.begin(), marker->supersedes.end(), token) != marker->supersedes.end())
      return true;
  }
  return false;
}

// A file still to be replaced changed after the marker was completed: it is
// newer than the set, which a roll-forward would put back in its place.
bool FilesNewerThanSet(const std::string& directory, const std::string& markerPath, const Marker& marker) {
  struct stat set {};
  if (lstat(markerPath.c_str(), &set) != 0) return false;
  for (const Pair& pair : marker.pairs) {
    struct stat now {};
    if (!NameThere(directory + "/" + pair.fresh) || lstat((directory + "/" + pair.final).c_str(), &now) != 0)
      continue;
    if (now.st_mtim.tv_sec > set.st_mtim.tv_sec ||
        (now.st_mtim.tv_sec == set.st_mtim.tv_sec && now.st_mtim.tv_nsec > set.st_mtim.tv_nsec))
      return true;
  }
  return false;
}

// Renames what is still to be renamed; true when every file is in place.
bool RollForward(const std::string& directory, const std::vector<Pair>& pairs) {
  bool complete = true;
  for (const Pair& pair : pairs) {
    const std::string fresh = directory + "/" + pair.fresh;
    if (!NameThere(fresh)) continue;  // renamed already
    if (rename(fresh.c_str(), (directory + "/" + pair.final).c_str()) != 0) complete = false;
  }
  SyncDirectory(directory);
  return complete;
}

// Removes a set's new files that are still there, then its marker; true
// when the marker is gone.
bool DropSet(const std::string& directory, const std::string& token, const std::optional<Marker>& marker) {
  if (marker)
    for (const Pair& pair : marker->pairs) unlink((directory + "/" + pair.fresh).c_str());
  const std::string path = directory + "/" + MarkerName(token);
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool DropSets(const std::string& directory, const std::vector<std::string>& tokens) {
  bool dropped = true;
  for (const std::string& token : tokens)
    dropped = DropSet(directory, token, ReadMarker(directory + "/" + MarkerName(token), token)) && dropped;
  SyncDirectory(directory);
  return dropped;
}

// One set left by a process that is gone, finished or removed under its lock.
void CompleteSet(const std::string& directory, const std::string& token) {
  const std::string path = directory + "/" + MarkerName(token);
  std::optional<Marker> marker = ReadMarker(path, token);
  HeldLock lock;
  if (marker && !marker->pairs.empty()) {
    if (!LockSet(directory, marker->pairs.front().final, lock)) return;
    // Another process may have finished it or put an end to it meanwhile.
    marker = ReadMarker(path, token);
    if (!NameThere(path)) {
      Unlock(lock);
      return;
    }
  }
  const bool rollForward =
      marker && marker->complete && !Superseded(directory, token) && !FilesNewerThanSet(directory, path, *marker);
  // A set that could not be put in place whole stays for the next start;
  // one that did stays while an older set it puts an end to does.
  if (!rollForward) DropSet(directory, token, marker);
  else if (RollForward(directory, marker->pairs) && DropSets(directory, marker->supersedes))
    DropSet(directory, token, marker);
  Unlock(lock);
}

// What a process left of a session lock is taken and removed.
void RemoveSetLock(const std::string& directory, const std::string& name) {
  HeldLock lock;
  lock.directory = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  lock.name = name;
  if (lock.directory >= 0 && LockName(lock.directory, name, lock.fd) != Locking::Held) lock.fd = -1;
  Unlock(lock);
}

HeldLock sessionLock;

}  // namespace

void SetFileSetStepHook(FileSetStepHook hook) { stepHook = hook; }

FileSetResult WriteFileSet(std::span<const NewFile> files) {
  if (files.empty()) return FileSetResult::Replaced;
  std::string directory;
  std::vector<std::string> finals;
  for (const NewFile& file : files) {
    const fs::path path = fs::path(HostPath(file.dosName));
    std::string parent = path.parent_path().string();
    if (parent.empty()) parent = ".";
    if (finals.empty()) directory = parent;
    if (parent != directory || path.filename().empty() || IsDirectory(path.string())) return FileSetResult::Failed;
    finals.push_back(path.filename().string());
  }

  HeldLock lock;
  if (!LockSet(directory, finals.front(), lock)) return FileSetResult::Failed;
  // Under the lock no other set of these files is being written: those in
  // the folder wait from earlier saves that did not go in.
  const std::vector<std::string> older = SetsOfFiles(directory, finals);
  auto finish = [&](FileSetResult result) {
    Unlock(lock);
    return result;
  };

  for (int attempt = 0; attempt < TokenAttempts; ++attempt) {
    const std::string token = std::to_string(getpid()) + "-" + std::to_string(++setsMade);
    Marker intent;
    intent.supersedes = older;
    for (const std::string& final : finals) intent.pairs.push_back({final + "$" + token, final});
    const std::string marker = directory + "/" + MarkerName(token);
    if (std::any_of(intent.pairs.begin(), intent.pairs.end(),
                    [&](const Pair& pair) { return NameThere(directory + "/" + pair.fresh); }))
      continue;
    const int markerFd = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (markerFd < 0) {
      if (errno == EEXIST) continue;
      return finish(FileSetResult::Failed);
    }
    auto removeNew = [&](std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) unlink((directory + "/" + intent.pairs[i].fresh).c_str());
      close(markerFd);
      unlink(marker.c_str());
    };
    if (!WriteAll(markerFd, MarkerIntent(intent)) || !SyncToDisk(markerFd)) {
      removeNew(0);
      return finish(FileSetResult::Failed);
    }
    SyncDirectory(directory);

    int step = 0;
    std::size_t made = 0;
    Created outcome = Created::Written;
    for (; made < intent.pairs.size(); ++made) {
      outcome = CreateNewFile(directory + "/" + intent.pairs[made].fresh, files[made].bytes, step);
      if (outcome != Created::Written) break;
    }
    if (outcome == Created::NameTaken) {
      removeNew(made);
      continue;
    }
    const bool completed = outcome == Created::Written && StepReached(step) &&
                           WriteAll(markerFd, std::string(MarkerEnd) + "\n") && SyncToDisk(markerFd);
    if (!completed) {
      removeNew(made);
      return finish(FileSetResult::Failed);
    }
    if (close(markerFd) != 0) {
      removeNew(0);
      return finish(FileSetResult::Failed);
    }
    SyncDirectory(directory);

    // From here on the new set counts: what a crash interrupts is finished
    // at the next start, and the older sets it names are put an end to.
    bool renamed = true;
    for (const Pair& pair : intent.pairs) {
      if (!StepReached(step) ||
          rename((directory + "/" + pair.fresh).c_str(), (directory + "/" + pair.final).c_str()) != 0)
        renamed = false;
    }
    SyncDirectory(directory);
    if (!renamed) return finish(FileSetResult::Pending);
    // The marker stays while an older set it names does: it keeps the next
    // start from rolling that one forward.
    if (StepReached(step) && DropSets(directory, older)) unlink(marker.c_str());
    SyncDirectory(directory);
    return finish(FileSetResult::Replaced);
  }
  return finish(FileSetResult::Failed);
}

void CompleteFileSets(std::string_view dosDirectory) {
  const std::string directory = dosDirectory.empty() ? std::string(".") : HostPath(dosDirectory);
  const std::vector<std::string> names = DirectoryNames(directory);
  for (const std::string& token : MarkerTokens(names)) {
    const std::optional<long> pid = TokenPid(token);
    if (pid && !ProcessRuns(*pid)) CompleteSet(directory, token);
  }
  const std::string lockPrefix = std::string(SetLockStem) + "$";
  for (const std::string& name : names)
    if (name.starts_with(lockPrefix)) RemoveSetLock(directory, name);
  SyncDirectory(directory);
}

// A child forked after the lock was taken shares it: it finds the lock
// busy, as any other process does.
bool TakeLockFile(std::string_view dosName, long& holder) {
  const fs::path path = fs::path(HostPath(dosName));
  std::string parent = path.parent_path().string();
  if (parent.empty()) parent = ".";
  HeldLock lock;
  lock.directory = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  lock.name = path.filename().string();
  if (lock.directory < 0) return true;
  switch (LockName(lock.directory, lock.name, lock.fd)) {
    case Locking::Busy: {
      const std::string bytes = ReadSmallFile(path.string(), 64).value_or(std::string());
      holder = 0;
      std::from_chars(bytes.data(), bytes.data() + bytes.size(), holder);
      Unlock(lock);
      return false;
    }
    case Locking::Unsupported: Unlock(lock); return true;
    case Locking::Held: break;
  }
  // The id is only for the message of a second start: the lock is the flock.
  const std::string mine = std::to_string(getpid()) + "\n";
  if (ftruncate(lock.fd, 0) == 0) WriteAll(lock.fd, mine);
  sessionLock = std::move(lock);
  return true;
}

void ReleaseLockFile() { Unlock(sessionLock); }

}  // namespace vimra::platform
