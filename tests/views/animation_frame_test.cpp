#include "views/animation_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"

namespace vimra::views {
namespace {

namespace bgi = platform::bgi;
using lang::AnimationShape;
using platform::Real6;

class AnimationFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    int driver = bgi::VGA;
    int mode = 2;
    bgi::InitGraph(driver, mode, "");
    ASSERT_EQ(bgi::GraphResult(), bgi::grOk);
    // Something to keep outside the box: the strip and the other window.
    bgi::SetFillStyle(bgi::SolidFill, 3);
    bgi::Bar(0, 0, 639, 479);
  }
  void TearDown() override { bgi::CloseGraph(); }

  static engine::FrameObject Object(AnimationShape shape, std::vector<double> values, int colour = 14) {
    engine::FrameObject object;
    object.shape = shape;
    object.valueCount = static_cast<int>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) object.values[k] = Real6::FromDouble(values[k]);
    object.colour = colour;
    object.label = "v";
    return object;
  }
};

constexpr FrameBox Box{100, 50, 299, 149};

// Every kind of object, in the box and far beyond it at sizes no screen
// has: the box is cleared and drawn on, nothing outside it changes, and the
// library's drawing state is the caller's again.
TEST_F(AnimationFrame, EverythingIsClippedToTheBox) {
  engine::Frame frame;
  frame.objects = {
      Object(AnimationShape::Window, {0, 1, 0, 1}),
      Object(AnimationShape::Ball, {0.5, 0.5, 1e30}),
      Object(AnimationShape::Ball, {-1e30, 1e30, 0.3}),
      Object(AnimationShape::Line, {-1e37, 0.5, 1e37, 0.6}),
      Object(AnimationShape::Arrow, {0.5, 0.5, 1e37, -1e37}),
      Object(AnimationShape::Spring, {0, 0, 1e37, 1e30}),
      Object(AnimationShape::Bar, {0.5, 1e37}),
      Object(AnimationShape::Point, {1e37, 1e37}),
      Object(AnimationShape::Label, {0.95, 0.5, 123.5}),
      Object(AnimationShape::Trail, {-1e37, 1e37}),
  };
  bgi::SetColor(9);
  bgi::SetViewPort(10, 10, 600, 400, false);
  AnimationTrails trails;
  DrawFrame(frame, trails, Box, FrameStyle{15, 0});
  DrawFrame(frame, trails, Box, FrameStyle{15, 0});
  const bgi::Framebuffer& screen = bgi::Screen();
  int inside = 0;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const int pixel = screen.pixels[static_cast<std::size_t>(y * screen.width + x)];
      const bool inBox = x >= Box.x1 && x <= Box.x2 && y >= Box.y1 && y <= Box.y2;
      if (!inBox) ASSERT_EQ(pixel, 3) << x << "," << y;
      else inside += pixel == 14;
    }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(bgi::GetColor(), 9);
  EXPECT_EQ(bgi::State().viewport.x1, 10);
  EXPECT_FALSE(bgi::State().viewport.clip);
  ASSERT_EQ(trails.points.size(), 1U);
  EXPECT_EQ(trails.points[0].size(), 2U);
}

// The world keeps its proportions in a box of other proportions: a ball is
// as wide as it is high, in the middle of the box, and a trail remembers
// where its point has been.
TEST_F(AnimationFrame, TheWorldKeepsItsAspectAndATrailItsPoints) {
  AnimationTrails trails;
  engine::Frame frame;
  for (const double x : {0.2, 0.4, 0.6}) {
    frame.objects = {Object(AnimationShape::Window, {0, 1, 0, 1}), Object(AnimationShape::Trail, {x, x}, 12),
                     Object(AnimationShape::Ball, {0.5, 0.5, 0.25})};
    DrawFrame(frame, trails, Box, FrameStyle{15, 0});
  }
  int left = 640, right = -1, top = 480, bottom = -1, trail = 0;
  const bgi::Framebuffer& screen = bgi::Screen();
  for (int y = Box.y1; y <= Box.y2; ++y)
    for (int x = Box.x1; x <= Box.x2; ++x) {
      const int pixel = screen.pixels[static_cast<std::size_t>(y * screen.width + x)];
      trail += pixel == 12;
      if (pixel != 14) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  EXPECT_EQ(right - left, bottom - top);
  EXPECT_NEAR(right - left + 1, 50, 1);
  EXPECT_NEAR((left + right) / 2.0, 199.5, 1);
  EXPECT_NEAR((top + bottom) / 2.0, 99.5, 1);
  // From (0.2, 0.2) to (0.6, 0.6) of a 100-pixel world, 40 pixels, of which
  // the ball drawn after it covers those from (0.32, 0.32) on.
  EXPECT_NEAR(trail, 12, 1);
  EXPECT_EQ(trails.points[0].size(), 3U);
}

// On white paper a named colour takes its dark twin, as the light theme's
// own colours do, and TEKST writes its value with the decimal sign asked for.
TEST_F(AnimationFrame, TheLightThemeDarkensNamedColoursAndTekstTakesTheDecimalSign) {
  engine::Frame frame;
  frame.objects = {Object(AnimationShape::Window, {0, 1, 0, 1}), Object(AnimationShape::Ball, {0.5, 0.5, 0.25})};
  AnimationTrails trails;
  DrawFrame(frame, trails, Box, FrameStyle{0, 15, ',', true});
  int yellow = 0, brown = 0;
  for (const std::uint8_t pixel : bgi::Screen().pixels) {
    yellow += pixel == 14;
    brown += pixel == 6;
  }
  EXPECT_EQ(yellow, 0);
  EXPECT_GT(brown, 1000);

  auto drawn = [&](engine::FrameObject label, char decimalSign) {
    frame.objects = {Object(AnimationShape::Window, {0, 1, 0, 1}), label};
    DrawFrame(frame, trails, Box, FrameStyle{15, 0, decimalSign, false});
    return bgi::Screen().pixels;
  };
  engine::FrameObject written = Object(AnimationShape::Label, {0.1, 0.5});
  written.label = "v 123,500";
  const auto withComma = drawn(Object(AnimationShape::Label, {0.1, 0.5, 123.5}), ',');
  EXPECT_EQ(withComma, drawn(written, ','));
  EXPECT_NE(withComma, drawn(Object(AnimationShape::Label, {0.1, 0.5, 123.5}), '.'));
}

}  // namespace
}  // namespace vimra::views
