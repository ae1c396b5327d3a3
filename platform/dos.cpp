#include "platform/dos.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "platform/codepage.h"

namespace vimra::platform {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> arguments;
TimeSource timeSource = nullptr;
IdleHook idleHook = nullptr;

// Upper case as DOS compares names: ASCII letters and the Danish letters.
std::string DosUpper(std::string_view cp865) {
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
  const fs::path probe = dir / componentUtf8;
  if (fs::exists(probe, ec)) {
    found = componentUtf8;
    return true;
  }
  const std::string wanted = DosUpper(Utf8ToCp865(componentUtf8));
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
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
  const auto hundredths = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths)};
}

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  arguments.clear();
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8ToCp865(argv[i] ? argv[i] : ""));
}

int ParamCount() { return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1; }

std::string ParamStr(int index) {
  if (index < 1 || index >= static_cast<int>(arguments.size())) return {};
  return arguments[static_cast<std::size_t>(index)];
}

std::string HostPath(std::string_view dosName) {
  std::string name = Cp865ToUtf8(dosName);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty()) return name;
  const bool absolute = name.front() == '/';
  fs::path resolved = absolute ? fs::path("/") : fs::path();
  bool stillOnDisk = true;
  std::size_t start = absolute ? 1 : 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string component = name.substr(start, end - start);
    if (!component.empty()) {
      std::string found;
      if (stillOnDisk && component != "." && component != ".." && FindEntry(resolved, component, found)) {
        component = found;
      } else if (component != "." && component != "..") {
        stillOnDisk = false;
      }
      resolved /= component;
    }
    start = end + 1;
  }
  return resolved.string();
}

bool FileExists(std::string_view dosName) {
  std::error_code ec;
  return fs::is_regular_file(HostPath(dosName), ec);
}

bool ReadFileBytes(std::string_view dosName, std::string& bytes) {
  // A directory opens as a stream on Linux and only fails, loudly, when read.
  const std::string path = HostPath(dosName);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFileBytes(std::string_view dosName, std::string_view bytes) {
  std::ofstream out(HostPath(dosName), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

bool DeleteFile(std::string_view dosName) {
  std::error_code ec;
  return fs::remove(HostPath(dosName), ec) && !ec;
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
  return fs::is_directory(path, ec);
}

bool ReadTextLines(std::string_view dosName, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadFileBytes(dosName, bytes)) return false;
  lines.clear();
  const std::size_t endMark = bytes.find('\x1a');
  if (endMark != std::string::npos) bytes.resize(endMark);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = bytes.size();
    std::size_t stop = end;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.push_back(bytes.substr(start, stop - start));
    start = end + 1;
  }
  return true;
}

bool WriteTextLines(std::string_view dosName, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return WriteFileBytes(dosName, bytes);
}

RecordFile::~RecordFile() { Close(); }

bool RecordFile::Create(std::string_view dosName, std::size_t recordSize) {
  Close();
  file_ = std::fopen(HostPath(dosName).c_str(), "wb");
  recordSize_ = recordSize;
  return file_ != nullptr;
}

bool RecordFile::Open(std::string_view dosName, std::size_t recordSize) {
  Close();
  file_ = std::fopen(HostPath(dosName).c_str(), "rb");
  recordSize_ = recordSize;
  return file_ != nullptr;
}

bool RecordFile::Write(std::span<const std::uint8_t> record) {
  if (!file_ || record.size() != recordSize_) return false;
  return std::fwrite(record.data(), 1, recordSize_, file_) == recordSize_;
}

bool RecordFile::Read(std::span<std::uint8_t> record) {
  if (!file_ || record.size() != recordSize_) return false;
  return std::fread(record.data(), 1, recordSize_, file_) == recordSize_;
}

bool RecordFile::Close() {
  if (!file_) return false;
  const bool clean = std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return clean && closed;
}

TimeOfDay GetTime() { return timeSource ? timeSource() : HostTime(); }

void SetTimeSource(TimeSource source) { timeSource = source; }

void Idle() {
  if (idleHook) idleHook();
  else std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SetIdleHook(IdleHook hook) { idleHook = hook; }

void WriteStdout(std::string_view text) {
  const std::string utf8 = Cp865ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void WriteStdoutLine(std::string_view text) {
  WriteStdout(text);
  std::fputc('\n', stdout);
}

ExitHandler ExitProc = nullptr;

void Halt(int code) {
  while (ExitProc) {
    ExitHandler handler = ExitProc;
    ExitProc = nullptr;
    handler();
  }
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace vimra::platform
