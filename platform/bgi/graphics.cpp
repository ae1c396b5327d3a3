/*
 * Keeps a fixed table of user drivers in installation order and answers hardware detection from
 * it. A slot's index plus FirstUserDriver is the driver's number, so moving a slot would change
 * numbers already handed out. A driver must be installed before it can be registered or detected.
 */
#include "platform/bgi/graphics.h"

#include <array>

namespace vimra::platform::bgi {

namespace {

constexpr int MaxUserDrivers = 10;
constexpr int VgaHighMode = 2;

struct UserDriver {
  std::string name;
  DetectRoutine detect = nullptr;
  bool registered = false;
};

std::array<UserDriver, MaxUserDrivers> userDrivers;
int userDriverCount = 0;
unsigned graphBufSize = 4096;

}  // namespace

int InstallUserDriver(std::string_view name, DetectRoutine detect) {
  for (int i = 0; i < userDriverCount; ++i) {
    if (userDrivers[static_cast<std::size_t>(i)].name == name) {
      // A name installed again keeps its slot and number; only the detection routine is replaced.
      userDrivers[static_cast<std::size_t>(i)].detect = detect;
      return FirstUserDriver + i;
    }
  }
  if (userDriverCount == MaxUserDrivers) return grError;
  userDrivers[static_cast<std::size_t>(userDriverCount)] = UserDriver{std::string(name), detect, false};
  // The count grows after the sum: the first driver gets 11, the tenth 20.
  return FirstUserDriver + userDriverCount++;
}

int RegisterBGIdriver(std::string_view name) {
  for (int i = 0; i < userDriverCount; ++i) {
    if (userDrivers[static_cast<std::size_t>(i)].name == name) {
      userDrivers[static_cast<std::size_t>(i)].registered = true;
      return FirstUserDriver + i;
    }
  }
  return grInvalidDriver;
}

void SetGraphBufSize(unsigned size) { graphBufSize = size; }

void DetectGraph(int& driver, int& mode) {
  for (int i = 0; i < userDriverCount; ++i) {
    const UserDriver& user = userDrivers[static_cast<std::size_t>(i)];
    if (!user.detect) continue;
    const int answer = user.detect();
    // Mode 0 is a find too; a negative answer passes to the next driver.
    if (answer >= 0) {
      driver = FirstUserDriver + i;
      mode = answer;
      return;
    }
  }
  driver = VGA;
  mode = VgaHighMode;
}

void ResetUserDrivers() {
  userDrivers = {};
  userDriverCount = 0;
}

}  // namespace vimra::platform::bgi
