// The folder a fuzz target's files go to: one of its own for each process.
// libFuzzer's -jobs and -workers start many processes in one folder, and
// one of them rewriting the files another is reading would be reported as
// a crash that no input causes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vimra::fuzz {

// For LLVMFuzzerInitialize, which libFuzzer calls before it reads its
// flags: the corpus folders and the place for crash inputs are made
// absolute, so that they stay where the user named them once
// EnterScratchFolder has moved the process away.
inline void KeepPathsAbsolute(int* argc, char*** argv) {
  namespace fs = std::filesystem;
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  std::error_code ec;
  const auto absolute = [&](std::string_view path) { return fs::absolute(fs::path(path), ec).string(); };
  bool artifactPrefix = false;
  for (int i = 0; i < *argc; ++i) {
    const std::string_view arg = (*argv)[i];
    if (i == 0) {
      arguments.emplace_back(arg);
    } else if (arg.starts_with("-artifact_prefix=")) {
      // A prefix ending in a slash names a folder; one without it starts names.
      const std::string_view prefix = arg.substr(17);
      arguments.push_back("-artifact_prefix=" + absolute(prefix) + (prefix.ends_with('/') ? "/" : ""));
      artifactPrefix = true;
    } else if (arg.starts_with("-exact_artifact_path=")) {
      arguments.push_back("-exact_artifact_path=" + absolute(arg.substr(21)));
    } else if (arg.starts_with("-")) {
      arguments.emplace_back(arg);
    } else {
      arguments.push_back(absolute(arg));
    }
  }
  if (!artifactPrefix) arguments.push_back("-artifact_prefix=" + fs::current_path(ec).string() + "/");
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
}

// Makes a new folder in the system's temporary folder and makes it current;
// it is removed when the process ends normally (after a crash it stays, with
// what the input wrote). Called at the first input, not before: with -jobs
// the process that only starts the others stays where it was.
inline void EnterScratchFolder(const char* target) {
  namespace fs = std::filesystem;
  static fs::path folder;
  std::random_device random;
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  for (int attempt = 0; folder.empty(); ++attempt) {
    const fs::path candidate = base / (std::string(target) + "-" + std::to_string(random()));
    if (fs::create_directory(candidate, ec)) folder = candidate;
    else if (attempt == 100) std::abort();
  }
  fs::current_path(folder, ec);
  if (ec) std::abort();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
}

}  // namespace vimra::fuzz
