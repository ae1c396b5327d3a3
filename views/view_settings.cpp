/*
 * Turns the chosen variables and their ranges into a fixed block of bytes and back, and repairs a
 * range whose limits do not fit. The four names come first, in slots of 16 bytes, and then eight
 * reals of 6 bytes: 64 + 48 = 112. The writing and the reading function walk the same offsets, so
 * a change to one must be made in the other. FixRange reaches a limit by its row and column
 * through RangeIndex and RangeLimit, which count the limits in the same order as the bytes.
 */
#include "views/view_settings.h"

#include <algorithm>
#include <cstdint>

#include "platform/dos.h"

namespace vimra::views {

using platform::Real6;

namespace {

constexpr std::size_t NameBytes = 16;
constexpr std::size_t RealBytes = 6;

// The full 15 characters are copied whatever the length, so a slot keeps its fixed size.
void PutName(std::uint8_t* at, const platform::ShortString<15>& name) {
  at[0] = name.length;
  std::copy_n(name.chars.begin(), 15, at + 1);
}

// The length byte comes from a file and may be as high as 255; it is held to 15 so that the text
// cannot run on into the next slot.
platform::ShortString<15> GetName(const std::uint8_t* at) {
  platform::ShortString<15> name;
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

// Widening by a tenth of the magnitude, so that a negative limit grows
// upwards too.
Real6 Widened(Real6 t) {
  // A tenth of zero is zero, so a range of 0 to 0 would stay empty; it gets 10 as its upper limit
  // instead.
  if (t.IsZero()) return Real6::FromInt(10);
  // A workbench sum must not leave a fault behind for the next run to find.
  const std::uint8_t fault = platform::RealFaultCode;
  const Real6 wider = t + Abs(t) * Real6::FromDouble(0.1);
  platform::RealFaultCode = fault;
  return wider;
}

}  // namespace

ViewSettingsRecord DefaultViewSettings() {
  ViewSettingsRecord settings;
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
  // The bytes land here first, so a failed open or read returns before the caller's record is
  // touched.
  std::array<std::uint8_t, ViewSettingsSize> bytes{};
  if (!file.Open(dosName, ViewSettingsSize) || !file.Read(bytes)) return false;
  settings = ViewSettingsFromBytes(bytes);
  return true;
}

int RangeIndex(int row, int column) {
  const int s = row == 0 ? 0 : 1;
  // For a curve this comes to row + 1 + 3 * column: the maximum of curve 2 is 1 + 2 + 3 = 6, which
  // is yMax[1] in RangeLimit. For x it is the column alone.
  return column + row + s * (2 * column + 1);
}

Real6& RangeLimit(ViewSettingsRecord& v, int index) {
  const std::array<Real6*, 8> limits = {&v.xMin,    &v.xMax,    &v.yMin[0], &v.yMin[1],
                                        &v.yMin[2], &v.yMax[0], &v.yMax[1], &v.yMax[2]};
  // An index outside 0 to 7 gives the nearest end of the list, never a reference outside the
  // record.
  return *limits[static_cast<std::size_t>(index < 0 ? 0 : index > 7 ? 7 : index)];
}

void FixRange(ViewSettingsRecord& view, int row) {
  Real6& minimum = RangeLimit(view, RangeIndex(row, 0));
  Real6& maximum = RangeLimit(view, RangeIndex(row, 1));
  // The exchange does not look at which limit is larger, so a range already in order would come
  // out reversed.
  Real6 t = minimum;
  minimum = maximum;
  // minimum holds the old maximum by now, so this compares the two old limits. 5 and 5 become 5 to
  // 5.5, and -5 and -5 become -5 to -4.5.
  if (t == minimum) t = Widened(t);
  maximum = t;
}

}  // namespace vimra::views
