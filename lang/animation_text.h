// The animation text, a model's third text beside VÆRDIER and MODEL: one
// object a line, each argument an expression over the model's variables,
// compiled against a model that is already compiled.
//
//   VINDUE [xmin .. xmax], [ymin .. ymax]
//   KUGLE x, y, r            PUNKT x, y             LINJE x1, y1, x2, y2
//   PIL x, y, dx, dy         FJEDER x1, y1, x2, y2  SPOR x, y
//   SØJLE x, h               TEKST x, y, "tekst", udtryk
//
// Any object may end in a colour name (with or without a comma before it);
// comments are //, as in the other texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vimra::lang {

struct CompiledModel;
struct StatementNode;

enum class AnimationShape : std::uint8_t {
  Window,  // VINDUE: xmin, xmax, ymin, ymax
  Ball,    // KUGLE
  Point,   // PUNKT
  Line,    // LINJE
  Arrow,   // PIL
  Spring,  // FJEDER
  Trail,   // SPOR
  Bar,     // SØJLE
  Label,   // TEKST: x, y and the value, which may be left out
};

inline constexpr int NoColour = -1;

struct AnimationObject {
  AnimationShape shape = AnimationShape::Point;
  // One expression chain an argument, in the model's arena.
  std::array<StatementNode*, 4> arguments{};
  int argumentCount = 0;
  std::string label;        // TEKST's text, code page 865
  int colour = NoColour;    // 0..15, NoColour for the drawing's own colour
  std::uint16_t line = 0;
};

struct AnimationError {
  std::uint16_t line = 0;
  std::uint16_t column = 0;
  std::string message;
};

struct AnimationText {
  std::vector<AnimationObject> objects;
  std::vector<AnimationError> errors;
  bool Usable() const { return errors.empty(); }
};

// A colour name (upper case, as the lexer gives it) to 0..15, else a
// negative number: the settings' colour names, which the compiler does not
// know itself.
using ColourLookup = int (*)(std::string_view name);

// Compiles the text against the model's names and functions. The chains live
// in the model's arena until the model is compiled again, which makes them
// stale: compile the animation anew after every compilation of the model.
AnimationText CompileAnimation(CompiledModel& model, std::string_view text, ColourLookup colours);

}  // namespace vimra::lang
