#include "views/animation_frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/bgi/graphics.h"
#include "screen/number_format.h"
#include "settings/settings_file.h"

namespace vimra::views {

namespace bgi = platform::bgi;
using lang::AnimationShape;

namespace {

struct Point {
  double x = 0, y = 0;
};

// World to screen pixels: one scale for both axes on the screen's own
// pixels, the world centred in the box.
struct Mapping {
  double xMin = -1, yMin = -1;
  double sx = 1, sy = 1;
  double left = 0, bottom = 0;
  Point operator()(double x, double y) const { return {left + (x - xMin) * sx, bottom - (y - yMin) * sy}; }
};

// A range the user gave the wrong way round is turned; an empty one is
// widened, as equal extremes of an axis are.
void OrderRange(double& lo, double& hi) {
  if (lo > hi) std::swap(lo, hi);
  if (!(hi - lo > 0) || !std::isfinite(hi - lo)) {
    lo -= 1;
    hi += 1;
  }
}

Mapping MapWorld(const engine::Frame& frame, const FrameBox& box) {
  double xMin = -1, xMax = 1, yMin = -1, yMax = 1;
  for (const engine::FrameObject& object : frame.objects) {
    if (object.shape != AnimationShape::Window) continue;
    xMin = object.values[0].ToDouble();
    xMax = object.values[1].ToDouble();
    yMin = object.values[2].ToDouble();
    yMax = object.values[3].ToDouble();
  }
  OrderRange(xMin, xMax);
  OrderRange(yMin, yMax);
  const double width = box.x2 - box.x1 + 1;
  const double height = box.y2 - box.y1 + 1;
  // A pixel is pixelAspect times as wide as it is high: a world unit takes
  // that many times more pixels upwards than across.
  const double aspect = bgi::State().screen.pixelAspect > 0 ? bgi::State().screen.pixelAspect : 1.0;
  Mapping map;
  map.xMin = xMin;
  map.yMin = yMin;
  map.sx = std::min(width / (xMax - xMin), height / ((yMax - yMin) * aspect));
  map.sy = map.sx * aspect;
  map.left = box.x1 - 0.5 + (width - (xMax - xMin) * map.sx) / 2;
  map.bottom = box.y2 + 0.5 - (height - (yMax - yMin) * map.sy) / 2;
  return map;
}

// Screen pixels well inside what an int holds; clipping has already put
// every drawn end inside the box, this only keeps the rounding defined.
int Pixel(double v) { return static_cast<int>(std::lround(std::clamp(v, -30000.0, 30000.0))); }

// Liang-Barsky: the part of the segment inside the box, false when none is.
bool ClipSegment(const FrameBox& box, Point& a, Point& b) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - (box.x1 - 0.49), (box.x2 + 0.49) - a.x, a.y - (box.y1 - 0.49), (box.y2 + 0.49) - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const Point start = a;
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

void Segment(const FrameBox& box, Point a, Point b) {
  if (ClipSegment(box, a, b)) bgi::Line(Pixel(a.x) - box.x1, Pixel(a.y) - box.y1, Pixel(b.x) - box.x1, Pixel(b.y) - box.y1);
}

// A filled box of screen pixels, clipped.
void Fill(const FrameBox& box, double x1, double y1, double x2, double y2) {
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) return;
  const int left = std::max(box.x1, Pixel(std::min(x1, x2)));
  const int right = std::min(box.x2, Pixel(std::max(x1, x2)));
  const int top = std::max(box.y1, Pixel(std::min(y1, y2)));
  const int bottom = std::min(box.y2, Pixel(std::max(y1, y2)));
  if (left <= right && top <= bottom) bgi::Bar(left - box.x1, top - box.y1, right - box.x1, bottom - box.y1);
}

// Row by row, and only the rows of the box: a ball of any size costs at
// most the box's height in lines.
void Ball(const FrameBox& box, Point centre, double rx, double ry) {
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(rx) || !std::isfinite(ry)) return;
  if (ry < 0.5 || rx < 0.5) {
    Fill(box, centre.x, centre.y, centre.x, centre.y);
    return;
  }
  // Kept within the box's rows before they become whole numbers.
  const int top = static_cast<int>(std::clamp(std::ceil(centre.y - ry), static_cast<double>(box.y1), box.y2 + 1.0));
  const int bottom = static_cast<int>(std::clamp(std::floor(centre.y + ry), box.y1 - 1.0, static_cast<double>(box.y2)));
  for (int y = top; y <= bottom; ++y) {
    const double t = (y - centre.y) / ry;
    const double half = rx * std::sqrt(std::max(0.0, 1 - t * t));
    Fill(box, centre.x - half, y, centre.x + half, y);
  }
}

void Arrow(const FrameBox& box, Point from, Point to) {
  Segment(box, from, to);
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  if (!(length >= 1) || !std::isfinite(length)) return;
  const double head = std::min(8.0, length / 3);
  const double angle = std::atan2(dy, dx);
  for (const double side : {0.45, -0.45})
    Segment(box, to, {to.x - head * std::cos(angle + side), to.y - head * std::sin(angle + side)});
}

// A zigzag of a fixed width between the ends: stretched, its coils open.
void Spring(const FrameBox& box, Point from, Point to) {
  constexpr int Zigs = 16;
  constexpr double Width = 5;
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  if (!(length >= 1) || !std::isfinite(length)) {
    Segment(box, from, to);
    return;
  }
  const double nx = -dy / length * Width;
  const double ny = dx / length * Width;
  // A straight piece at either end, a tenth of the length each.
  auto along = [&](double t) { return Point{from.x + t * dx, from.y + t * dy}; };
  Point last = along(0.1);
  Segment(box, from, last);
  for (int k = 1; k <= Zigs; ++k) {
    Point next = along(0.1 + 0.8 * (k - 0.5) / Zigs);
    const double side = k % 2 ? 1 : -1;
    next.x += side * nx;
    next.y += side * ny;
    Segment(box, last, next);
    last = next;
  }
  const Point end = along(0.9);
  Segment(box, last, end);
  Segment(box, end, to);
}

std::string LabelText(const engine::FrameObject& object, char decimalSign) {
  std::string text = object.label;
  if (object.valueCount < 3) return text;
  std::string number = screen::FormatReal(object.values[2], 12, 3);
  number.erase(0, number.find_first_not_of(' '));
  std::replace(number.begin(), number.end(), '.', decimalSign);
  if (!text.empty() && text.back() != ' ') text += ' ';
  return text + number;
}

void Label(const FrameBox& box, Point at, const std::string& text) {
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  const int x = Pixel(at.x);
  const int y = Pixel(at.y);
  // Whole text or none: far outside, the library's own clipping is never
  // asked to place characters thousands of pixels away.
  if (x > box.x2 || y < box.y1 || x + bgi::TextWidth(text) <= box.x1 || y - bgi::TextHeight(text) > box.y2) return;
  bgi::OutTextXY(x - box.x1, y - box.y1, text);
}

void DrawObject(const engine::FrameObject& object, const Mapping& map, const FrameBox& box,
                std::vector<std::pair<double, double>>* trail, char decimalSign) {
  auto v = [&](int k) { return object.values[static_cast<std::size_t>(k)].ToDouble(); };
  switch (object.shape) {
    case AnimationShape::Window: break;
    case AnimationShape::Ball: {
      const double r = std::fabs(v(2));
      Ball(box, map(v(0), v(1)), r * map.sx, r * map.sy);
      break;
    }
    case AnimationShape::Point: {
      const Point p = map(v(0), v(1));
      Fill(box, p.x - 1, p.y - 1, p.x + 1, p.y + 1);
      break;
    }
    case AnimationShape::Line: Segment(box, map(v(0), v(1)), map(v(2), v(3))); break;
    case AnimationShape::Arrow: Arrow(box, map(v(0), v(1)), map(v(0) + v(2), v(1) + v(3))); break;
    case AnimationShape::Spring: Spring(box, map(v(0), v(1)), map(v(2), v(3))); break;
    case AnimationShape::Trail:
      if (!trail) break;
      for (std::size_t k = 1; k < trail->size(); ++k)
        Segment(box, map((*trail)[k - 1].first, (*trail)[k - 1].second), map((*trail)[k].first, (*trail)[k].second));
      if (trail->size() == 1) {
        const Point p = map(trail->front().first, trail->front().second);
        Fill(box, p.x, p.y, p.x, p.y);
      }
      break;
    case AnimationShape::Bar: {
      // A bar a fortieth of the world wide, from the bottom of the world.
      const double half = std::max(1.5, (box.x2 - box.x1 + 1) / 80.0);
      const Point foot = map(v(0), map.yMin);
      const Point top = map(v(0), v(1));
      if (top.y < foot.y) Fill(box, foot.x - half, top.y, foot.x + half, foot.y);
      break;
    }
    case AnimationShape::Label: Label(box, map(v(0), v(1)), LabelText(object, decimalSign)); break;
  }
}

// What DrawFrame changes of the library's drawing state, to put back.
struct SavedDrawing {
  bgi::ViewPortType viewport;
  bgi::TextSettingsType text;
  int colour, background, fillPattern, fillColour, lineThickness;
  std::uint16_t linePattern;
};

SavedDrawing SaveDrawing() {
  const bgi::GraphicsState& state = bgi::State();
  SavedDrawing saved{state.viewport, state.text, state.colour, state.bkColour, state.fillPattern,
                     state.fillColour, state.lineThickness, state.linePattern};
  return saved;
}

void RestoreDrawing(const SavedDrawing& saved) {
  bgi::SetViewPort(saved.viewport.x1, saved.viewport.y1, saved.viewport.x2, saved.viewport.y2, saved.viewport.clip);
  bgi::SetColor(saved.colour);
  bgi::SetBkColor(saved.background);
  bgi::SetFillStyle(saved.fillPattern, saved.fillColour);
  bgi::SetLineStyle(saved.linePattern == 0xFFFF ? bgi::SolidLn : bgi::UserBitLn, saved.linePattern,
                    saved.lineThickness);
  bgi::SetTextStyle(saved.text.font, saved.text.direction, saved.text.charSize);
  bgi::SetTextJustify(saved.text.horiz, saved.text.vert);
}

}  // namespace

void DrawFrame(const engine::Frame& frame, AnimationTrails& trails, const FrameBox& box, const FrameStyle& style) {
  if (box.x2 < box.x1 || box.y2 < box.y1) return;
  const SavedDrawing saved = SaveDrawing();
  bgi::SetViewPort(box.x1, box.y1, box.x2, box.y2, true);
  bgi::SetBkColor(style.background);
  bgi::ClearViewPort();
  bgi::SetLineStyle(bgi::SolidLn, 0xFFFF, bgi::NormWidth);
  bgi::SetTextStyle(bgi::DefaultFont, bgi::HorizDir, 1);
  bgi::SetTextJustify(bgi::LeftText, bgi::BottomText);
  const Mapping map = MapWorld(frame, box);
  std::size_t trailNumber = 0;
  for (const engine::FrameObject& object : frame.objects) {
    std::vector<std::pair<double, double>>* trail = nullptr;
    if (object.shape == AnimationShape::Trail) {
      if (trails.points.size() <= trailNumber) trails.points.resize(trailNumber + 1);
      trail = &trails.points[trailNumber++];
      trail->emplace_back(object.values[0].ToDouble(), object.values[1].ToDouble());
      if (trail->size() > TrailLimit) trail->erase(trail->begin());
    }
    int colour = style.foreground;
    if (object.colour != lang::NoColour)
      colour = style.darkOnWhite ? settings::DarkOnWhite(static_cast<std::uint16_t>(object.colour)) : object.colour;
    bgi::SetColor(colour);
    bgi::SetFillStyle(bgi::SolidFill, colour);
    DrawObject(object, map, box, trail, style.decimalSign);
  }
  RestoreDrawing(saved);
}

FrameStyle SettingsFrameStyle() {
  return {settings::TextColour(), settings::BackgroundColour(), settings::Settings().decimalSign,
          settings::Settings().lightTheme};
}

}  // namespace vimra::views
