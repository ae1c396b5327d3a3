#include "screen/pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/bios.h"
#include "platform/dos.h"

namespace vimra::screen {
namespace {

TEST(Pace, PlusDoublesAndMinusHalvesWithinTheRangeAndOnToUnpaced) {
  struct Case {
    std::int32_t pace, faster, slower;
  } cases[] = {
      {100, 200, 50}, {1, 2, 1}, {3, 6, 1}, {6400, 10000, 3200}, {10000, Unpaced, 5000}, {Unpaced, Unpaced, 10000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FasterPace(c.pace), c.faster) << c.pace;
    EXPECT_EQ(SlowerPace(c.pace), c.slower) << c.pace;
  }
}

// A clock that moves only in the keyboard's waits, by what they ask for or,
// when a key is to come sooner, up to that key.
std::int64_t clockMs = 0;
std::int64_t keyAtMs = -1;

std::int64_t Clock() { return clockMs; }

bool Wait(int milliseconds) {
  const std::int64_t until = clockMs + milliseconds;
  if (keyAtMs >= clockMs && keyAtMs < until) {
    clockMs = keyAtMs;
    keyAtMs = -1;
    return true;
  }
  clockMs = until;
  return true;
}

class PaceSchedule : public ::testing::Test {
 protected:
  void SetUp() override {
    clockMs = 1000;
    keyAtMs = -1;
    platform::SetMillisecondSource(Clock);
    platform::SetKeyboardHooks({nullptr, Wait});
  }
  void TearDown() override {
    platform::SetMillisecondSource(nullptr);
    platform::SetKeyboardHooks({});
  }

  // When each of the next n steps was taken, from the start of the pace.
  static std::vector<std::int64_t> Steps(int n, std::int64_t start) {
    std::vector<std::int64_t> at;
    while (static_cast<int>(at.size()) < n)
      if (AwaitStep()) at.push_back(clockMs - start);
    return at;
  }
};

TEST_F(PaceSchedule, StepsComeAtTheirTimeWithoutDriftAndAKeyEndsTheWait) {
  StartPace(100);
  EXPECT_EQ(Steps(3, 1000), (std::vector<std::int64_t>{10, 20, 30}));
  // Thirds of a millisecond do not add up to a drift.
  StartPace(300);
  EXPECT_EQ(Steps(3, 1030), (std::vector<std::int64_t>{4, 7, 10}));
  // Steps already drawn count as taken on time.
  StartPace(100, 2);
  EXPECT_EQ(Steps(1, 1040), (std::vector<std::int64_t>{30}));
  StartPace(Unpaced);
  EXPECT_EQ(Steps(5, 1070), (std::vector<std::int64_t>{0, 0, 0, 0, 0}));

  StartPace(100);
  keyAtMs = clockMs + 4;
  EXPECT_FALSE(AwaitStep());
  EXPECT_EQ(clockMs, 1074);
  EXPECT_TRUE(AwaitStep());
  EXPECT_EQ(clockMs, 1080);
}

TEST_F(PaceSchedule, AfterAPauseOrAChangeTheRunGoesOnWithoutRushing) {
  StartPace(100);
  Steps(1, 1000);
  // A key that took half a second: the next step is one step later, not a
  // burst of fifty.
  clockMs += 500;
  ResumePace(100);
  EXPECT_EQ(Steps(2, 1510), (std::vector<std::int64_t>{10, 20}));
  // Twice the pace just after a step: the next one comes at the new pace.
  ResumePace(200);
  EXPECT_EQ(Steps(2, 1530), (std::vector<std::int64_t>{5, 10}));
  // A machine that fell far behind goes on from where it is.
  clockMs += 300;
  EXPECT_EQ(Steps(2, 1840), (std::vector<std::int64_t>{0, 5}));
}

}  // namespace
}  // namespace vimra::screen
