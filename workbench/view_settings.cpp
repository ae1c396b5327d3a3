/*
 * Converts the view settings to and from a fixed byte layout and reads them from a file. The
 * layout is four names of 16 bytes, then eight reals of 6 bytes, 112 bytes in all.
 * ViewSettingsToBytes and ViewSettingsFromBytes must agree on every offset, since nothing in the
 * bytes tells where a field starts.
 */
#include "workbench/view_settings.h"

#include <algorithm>

#include "platform/dos.h"

namespace vimra::workbench {

namespace {

constexpr std::size_t NameBytes = 16;
constexpr std::size_t RealBytes = 6;

void PutName(std::uint8_t* at, const platform::ShortString<15>& name) {
  // The length byte comes first, then all 15 characters whatever the length, so each name fills
  // its 16 bytes.
  at[0] = name.length;
  std::copy_n(name.chars.begin(), 15, at + 1);
}

platform::ShortString<15> GetName(const std::uint8_t* at) {
  platform::ShortString<15> name;
  // The length comes from outside, so it is capped: a byte of 200 is read as 15 and the copy stays
  // within the name's field.
  name.Assign(std::string_view(reinterpret_cast<const char*>(at + 1), std::min<std::size_t>(at[0], 15)));
  return name;
}

void PutReal(std::uint8_t* at, platform::Real6 value) {
  const auto bytes = value.ToBytes();
  std::copy(bytes.begin(), bytes.end(), at);
}

platform::Real6 GetReal(const std::uint8_t* at) {
  std::array<std::uint8_t, RealBytes> bytes{};
  std::copy_n(at, RealBytes, bytes.begin());
  return platform::Real6::FromBytes(bytes);
}

}  // namespace

ViewSettingsRecord DefaultViewSettings() {
  ViewSettingsRecord settings;
  // Only the maxima are set here; the other fields keep what the record starts with.
  settings.xMax = platform::Real6::FromInt(10);
  settings.yMax.fill(platform::Real6::FromInt(10));
  return settings;
}

void ResetViewSettings(ViewSettingsRecord& settings) { settings = DefaultViewSettings(); }

std::array<std::uint8_t, ViewSettingsSize> ViewSettingsToBytes(const ViewSettingsRecord& settings) {
  std::array<std::uint8_t, ViewSettingsSize> bytes{};
  std::uint8_t* at = bytes.data();
  PutName(at, settings.xName);
  for (std::size_t i = 0; i < 3; ++i) PutName(at + NameBytes * (i + 1), settings.yNames[i]);
  // The reals start at byte 64: xMin at 64, xMax at 70, the yMin from 76 and the yMax from 94,
  // where 94 = 64 + 6 * 5.
  at += 4 * NameBytes;
  PutReal(at, settings.xMin);
  PutReal(at + RealBytes, settings.xMax);
  for (std::size_t i = 0; i < 3; ++i) PutReal(at + RealBytes * (2 + i), settings.yMin[i]);
  for (std::size_t i = 0; i < 3; ++i) PutReal(at + RealBytes * (5 + i), settings.yMax[i]);
  return bytes;
}

ViewSettingsRecord ViewSettingsFromBytes(const std::array<std::uint8_t, ViewSettingsSize>& bytes) {
  ViewSettingsRecord settings;
  const std::uint8_t* at = bytes.data();
  settings.xName = GetName(at);
  for (std::size_t i = 0; i < 3; ++i) settings.yNames[i] = GetName(at + NameBytes * (i + 1));
  at += 4 * NameBytes;
  settings.xMin = GetReal(at);
  settings.xMax = GetReal(at + RealBytes);
  for (std::size_t i = 0; i < 3; ++i) settings.yMin[i] = GetReal(at + RealBytes * (2 + i));
  for (std::size_t i = 0; i < 3; ++i) settings.yMax[i] = GetReal(at + RealBytes * (5 + i));
  return settings;
}

bool ReadViewSettings(std::string_view dosName, ViewSettingsRecord& settings) {
  // The record is the file's start; whatever follows it is not read.
  platform::RecordFile file;
  std::array<std::uint8_t, ViewSettingsSize> bytes{};
  if (!file.Open(dosName, ViewSettingsSize) || !file.Read(bytes)) return false;
  // Assigned only after the whole record has been read, so a failure leaves the caller's settings
  // as they were.
  settings = ViewSettingsFromBytes(bytes);
  return true;
}

}  // namespace vimra::workbench
