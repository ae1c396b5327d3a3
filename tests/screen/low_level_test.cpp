/*
 * Checks keyboard reading, timeouts and machine selection by replacing what they depend on: keys
 * come from a pushed BIOS queue, time from a variable the tests set, and the machine from an
 * environment variable. MachineKind and the installed hooks are global, so the fixtures restore
 * them after each test. Waits end here because an idle hook moves the fake clock.
 */
#include <gtest/gtest.h>

#include "graphics/bios.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "screen/clock.h"
#include "screen/keyboard.h"
#include "screen/low_level.h"
#include "screen/memory.h"
#include "screen/screen_state.h"

namespace vimra::screen {
namespace {

using platform::BiosKey;
using platform::PushBiosKey;

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ClearBiosKeys();
    // An extended key takes two GetKey calls, so a scan code left over from another test would be
    // delivered before the first key pushed here.
    Screen().pendingScanCode = 0;
    MachineKind = IbmPc;
  }
  void TearDown() override { MachineKind = IbmPc; }
};

TEST_F(Keys, AnExtendedKeyIsZeroThenItsScanCode) {
  PushBiosKey(BiosKey{0, 75});
  PushBiosKey(BiosKey{'a', 30});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 75);
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(Keys, CtrlBreakAndAnExhaustedKeySourceArriveAsThree) {
  PushBiosKey(BiosKey{0, 0});
  EXPECT_EQ(GetKey(), 3);
  EXPECT_EQ(GetKey(), 3);  // nothing more will come
}

TEST_F(Keys, AnRcMachineTranslatesItsNationalKeys) {
  const std::uint8_t typed[] = {'[', '\\', ']', '{', '|', '}', '$', '%', '&', 251, 252, 253, 'a'};
  const std::uint8_t rc[] = {146, 157, 143, 145, 155, 134, '[', '\\', ']', '{', '|', '}', 'a'};
  // The keys are queued while the machine is still a PC, so the later translation has to happen in
  // GetKey. The loop below starts at 1 because '[' has already been read.
  for (std::uint8_t c : typed) PushBiosKey(BiosKey{c, 1});
  EXPECT_EQ(GetKey(), '[');  // a PC leaves them alone
  MachineKind = Rc50Hz;
  for (std::size_t i = 1; i < sizeof typed; ++i) EXPECT_EQ(GetKey(), rc[i]) << i;
}

platform::TimeOfDay fakeNow;
platform::TimeOfDay FakeClock() { return fakeNow; }
void AdvanceOneHundredth() {
  if (++fakeNow.hundredths == 100) {
    fakeNow.hundredths = 0;
    ++fakeNow.seconds;
  }
}

class Clock : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetTimeSource(FakeClock); }
  void TearDown() override {
    platform::SetTimeSource(nullptr);
    platform::SetIdleHook(nullptr);
  }
};

TEST_F(Clock, DeadlinesPassStrictlyAfterTheirHundredthAndAcrossMidnight) {
  fakeNow = {23, 59, 59, 50};
  std::int32_t deadline = 0;
  StartTimeout(100, deadline);
  // The deadline is in hundredths since midnight: 23:59:59.50 is 8,639,950, and 100 more runs past
  // the day's 8,640,000 without wrapping.
  EXPECT_EQ(deadline, 8'640'050);
  fakeNow = {23, 59, 59, 90};
  EXPECT_FALSE(TimeoutPassed(deadline));
  fakeNow = {0, 0, 0, 50};
  EXPECT_FALSE(TimeoutPassed(deadline));
  fakeNow = {0, 0, 0, 51};
  EXPECT_TRUE(TimeoutPassed(deadline));

  // A deadline just before midnight, first looked at after it, has passed.
  fakeNow = {23, 59, 59, 98};
  StartTimeout(1, deadline);
  fakeNow = {0, 0, 1, 0};
  EXPECT_TRUE(TimeoutPassed(deadline));
  fakeNow = {12, 0, 0, 0};
  StartTimeout(0, deadline);
  EXPECT_FALSE(TimeoutPassed(deadline));
}

TEST_F(Clock, DelayWaitsUntilTheClockHasPassedItsDeadline) {
  fakeNow = {10, 0, 0, 0};
  platform::SetIdleHook(AdvanceOneHundredth);
  // 5 ms adds no whole hundredth, yet the clock must pass the deadline, so one tick goes by. The
  // 250 ms wait then runs from 1 to a deadline of 26 and ends at 27.
  DelayMs(5);
  EXPECT_EQ(fakeNow.hundredths, 1);
  DelayMs(250);
  EXPECT_EQ(fakeNow.hundredths, 27);
}

TEST(Machine, APcUnlessToldToActAsAnRcMachine) {
  unsetenv("VIMRA_MACHINE");
  StartLowLevelServices();
  EXPECT_EQ(MachineKind, IbmPc);
  setenv("VIMRA_MACHINE", "RC60", 1);
  StartLowLevelServices();
  EXPECT_EQ(MachineKind, Rc60Hz);
  setenv("VIMRA_MACHINE", "RC50", 1);
  StartLowLevelServices();
  EXPECT_EQ(MachineKind, Rc50Hz);
  unsetenv("VIMRA_MACHINE");
  StartLowLevelServices();
  EXPECT_EQ(MachineKind, IbmPc);
}

}  // namespace
}  // namespace vimra::screen
