// Files that stay whole: a set of files that replaces the old one all
// together, across a crash or a power cut too, and a lock file that tells
// whether another process works in a folder.
//
// Every file of a set is created new and exclusively, never through a
// symbolic link, under a name no other file has: a link or a file lying in
// wait under a name is never written through. A lock file is never opened
// through a link either.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vimra::platform {

struct NewFile {
  std::string dosName;  // the file it becomes, all of a set in one folder
  std::string bytes;
};

// Writes a marker naming the set's new files and syncs it; then writes each
// file under a new name beside the one it becomes and syncs it; then ends
// the marker, so that it is complete, and renames each into place. A set
// broken off before its marker is complete leaves the old files as they
// were; one broken off after is finished by CompleteFileSets. The whole set
// is written under a lock on its first file's name in the folder, so that
// two processes saving the same model never mix their files, and a save
// that went in puts an end to every older set of the same files still
// waiting there (one whose renames failed), so that none of them is ever
// rolled forward over it. A directory under a final name fails the set
// before anything is written.
enum class FileSetResult {
  Replaced,  // the new files are in place
  Pending,   // a rename failed after the marker: CompleteFileSets puts them in place
  Failed,    // the old files stay, nothing of the new ones is left
};
FileSetResult WriteFileSet(std::span<const NewFile> files);
inline bool ReplaceFileSet(std::span<const NewFile> files) {
  return WriteFileSet(files) == FileSetResult::Replaced;
}

// At the start: in the folder, each set whose marker is complete is renamed
// into place (rolled forward) unless a newer set or newer files have taken
// its place, and the new files that an incomplete marker names are
// removed, of processes no longer running only. Only files a marker names
// are ever removed: a file of the user's that looks like a new file stays.
void CompleteFileSets(std::string_view dosDirectory);

// For tests: called at each step of a set (the creation of each new file,
// the marker's completion, each rename, the marker's removal), numbered from
// 0; false makes the step fail as a full disk would. While another process
// holds the set's lock it is called with LockBusyStep before each wait;
// false gives up the set.
using FileSetStepHook = bool (*)(int step);
constexpr int LockBusyStep = -1;
void SetFileSetStepHook(FileSetStepHook hook);

// The lock of a folder, held for the session: a lock file with this
// process's id in it, locked (flock) as long as the process lives, so that a
// lock left by a process that ended, whatever process has its id now, is
// taken over. false when another running process holds it (holder: its id,
// 0 when it has not written it yet). A folder where no lock can be made
// (read-only, a file system without locks) is not locked, and the answer is
// true.
bool TakeLockFile(std::string_view dosName, long& holder);
// Removes the lock file taken, wherever the current directory is now.
void ReleaseLockFile();

}  // namespace vimra::platform
