// Files that stay whole: a set of files that replaces the old one all
// together, across a crash or a power cut too, and a lock file that tells
// whether another process works in a folder.
//
// Every file here is created new and exclusively, never through a symbolic
// link, under a name no other file has: a link or a file lying in wait
// under a name is never written through.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vimra::platform {

struct NewFile {
  std::string dosName;  // the file it becomes, all of a set in one folder
  std::string bytes;
};

// Writes each file under a new name beside the one it becomes and syncs it,
// then writes and syncs a marker naming the set, then renames each into
// place and removes the marker. A set broken off before its marker is
// complete leaves the old files as they were; one broken off after is
// finished by CompleteFileSets. false: the set did not take the place of the
// old files (when a rename failed after the marker, the next
// CompleteFileSets tries again). A directory under a final name fails the
// set before anything is written.
bool ReplaceFileSet(std::span<const NewFile> files);

// At the start: in the folder, each set whose marker is complete is renamed
// into place (rolled forward), and the new files of sets that never got a
// complete marker are removed, of processes no longer running only.
void CompleteFileSets(std::string_view dosDirectory);

// For tests: called at each step of a set (the creation of each new file,
// of the marker, each rename, the marker's removal), numbered from 0; false
// makes the step fail as a full disk would.
using FileSetStepHook = bool (*)(int step);
void SetFileSetStepHook(FileSetStepHook hook);

// The lock file of a folder: created with this process's id in it; one
// whose process no longer runs is taken over. false when another running
// process holds it (holder: its id). A folder where no lock can be made
// (read-only) is not locked, and the answer is true.
bool TakeLockFile(std::string_view dosName, long& holder);
// Removes the lock file if it is this process's.
void ReleaseLockFile(std::string_view dosName);

}  // namespace vimra::platform
