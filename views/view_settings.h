// The chosen x and y variables and their ranges: 112 bytes, stored byte for
// byte as a model's parameter file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/real6.h"
#include "platform/short_string.h"

namespace vimra::views {

struct ViewSettingsRecord {
  platform::ShortString<15> xName;
  std::array<platform::ShortString<15>, 3> yNames;  // empty: curve not used
  platform::Real6 xMin;
  platform::Real6 xMax;
  std::array<platform::Real6, 3> yMin;
  std::array<platform::Real6, 3> yMax;
};

inline constexpr std::size_t ViewSettingsSize = 112;

// Empty names, every minimum 0 and every maximum 10.
ViewSettingsRecord DefaultViewSettings();
void ResetViewSettings(ViewSettingsRecord& settings);

std::array<std::uint8_t, ViewSettingsSize> ViewSettingsToBytes(const ViewSettingsRecord& settings);
ViewSettingsRecord ViewSettingsFromBytes(const std::array<std::uint8_t, ViewSettingsSize>& bytes);

// Reads a parameter file; false (settings untouched) when it cannot be read
// or is shorter than a record. A save writes the bytes with the model's
// other files (ModelFileSet).
bool ReadViewSettings(std::string_view dosName, ViewSettingsRecord& settings);

// The eight limits in record order: x minimum, x maximum, y minimum 1..3,
// y maximum 1..3. row 0 is x, 1..3 the curves; column 0 minimum, 1 maximum.
int RangeIndex(int row, int column);
// The limit of that index (0..7) in the record.
platform::Real6& RangeLimit(ViewSettingsRecord& view, int index);
// row 0: x, 1..3: the curves. Unequal limits are swapped, equal ones widened.
void FixRange(ViewSettingsRecord& view, int row);

}  // namespace vimra::views
