/*
 * Turns a text with one animation object per line into shapes with compiled argument expressions,
 * or into a list of errors. CompileAnimation drives a single scan: the first word of a line picks
 * the shape, ParseObject reads what follows into an AnimationObject, and a faulty line is skipped
 * so that later lines are still checked. The scan position, the tail of the expression chain and
 * the current error record are shared through the CompileContext.
 */
#include "lang/animation_text.h"

#include <algorithm>

#include "lang/compile_context.h"
#include "lang/compiled_model.h"
#include "lang/expressions.h"
#include "lang/nodes.h"
#include "platform/heap.h"

namespace vimra::lang {

namespace {

struct ShapeWord {
  std::string_view word;
  AnimationShape shape;
  // The most arguments the shape takes: TEKST may stop after two values, and VINDUE's bracket
  // syntax is read without consulting this count.
  int arguments;
};

constexpr ShapeWord ShapeWords[] = {
    {"VINDUE", AnimationShape::Window, 4}, {"KUGLE", AnimationShape::Ball, 3},
    {"PUNKT", AnimationShape::Point, 2},   {"LINJE", AnimationShape::Line, 4},
    {"PIL", AnimationShape::Arrow, 4},     {"FJEDER", AnimationShape::Spring, 4},
    {"SPOR", AnimationShape::Trail, 2},    {"S\x9dJLE", AnimationShape::Bar, 2},
    {"TEKST", AnimationShape::Label, 3},
};

constexpr std::size_t LabelLength = 80;

// The match is exact, byte for byte; nullptr means that the word names no shape.
const ShapeWord* FindShape(std::string_view word) {
  for (const ShapeWord& shape : ShapeWords)
    if (shape.word == word) return &shape;
  return nullptr;
}

bool OnSameLine(const CompileContext& ctx) { return !ctx.scan.newLineBefore && ctx.scan.token != TokEnd; }

// The object's errors so far: one is enough, the rest of its line is
// skipped.
struct ErrorWatch {
  const CompileContext& ctx;
  const CompileError* before = ctx.currentError;
  // Works because a report moves currentError on to another record, so a changed pointer is enough
  // to tell.
  bool Seen() const { return ctx.currentError != before; }
};

void SkipRestOfLine(CompileContext& ctx) {
  // A token that already stands on a new line begins the next object and must not be swallowed.
  if (!OnSameLine(ctx)) return;
  while (ctx.scan.ch != LineFeed && ctx.scan.ch != EndOfText) NextChar(ctx);
  NextToken(ctx);
}

// One argument: an expression of its own chain, which must start on the
// object's line.
StatementNode* ParseArgument(CompileContext& ctx) {
  if (!OnSameLine(ctx)) {
    ReportError(ctx, "Argument mangler.", false);
    return nullptr;
  }
  // The head is a dummy for the expression's nodes to be hung on; the chain proper starts at
  // head->next. The nodes lie in the model's arena, the object merely points at them.
  StatementNode* head = platform::HeapNew<StatementNode>(ctx.model->arena);
  if (!head) throw CompileAbort{OutOfMemory};
  ctx.tail = head;
  ParseExpression(ctx);
  ctx.tail->next = nullptr;
  return head->next;
}

// TEKST's text in double quotes, read from the characters behind the comma
// before it, as the lexer reads no such string.
void ParseLabel(CompileContext& ctx, std::string& label) {
  ScanState& s = ctx.scan;
  // The comma must still be the current token here: a NextToken past it would make the lexer read
  // into the quoted text.
  if (s.token != TokComma || !OnSameLine(ctx)) {
    Expect(ctx, TokComma, false);
    return;
  }
  while (s.ch == ' ') NextChar(ctx);
  if (s.ch != '"') {
    NextToken(ctx);
    ReportError(ctx, "Tekst i \"-tegn forventet.", true);
    return;
  }
  NextChar(ctx);
  while (s.ch != '"' && s.ch != LineFeed && s.ch != CarriageReturn && s.ch != EndOfText) {
    // Characters past the limit are read but dropped, so a long text is cut without an error.
    if (label.size() < LabelLength) label += static_cast<char>(s.ch);
    NextChar(ctx);
  }
  const bool closed = s.ch == '"';
  if (closed) NextChar(ctx);
  NextToken(ctx);
  if (!closed) ReportError(ctx, "\"-tegn mangler.", false);
}

void ParseObject(CompileContext& ctx, const ShapeWord& shape, AnimationObject& object, ColourLookup colours) {
  const ErrorWatch watch{ctx};
  auto argument = [&](int k) { object.arguments[static_cast<std::size_t>(k)] = ParseArgument(ctx); };
  if (shape.shape == AnimationShape::Window) {
    // Two bracketed ranges with a comma between: the first fills arguments 0 and 1, the second 2
    // and 3.
    for (int axis = 0; axis < 2 && !watch.Seen(); ++axis) {
      if (axis == 1) Expect(ctx, TokComma, false);
      if (!watch.Seen()) Expect(ctx, TokLeftBracket, false);
      if (!watch.Seen()) argument(axis * 2);
      if (!watch.Seen()) Expect(ctx, TokRange, false);
      if (!watch.Seen()) argument(axis * 2 + 1);
      if (!watch.Seen()) Expect(ctx, TokRightBracket, true);
    }
    object.argumentCount = 4;
  } else {
    for (int k = 0; k < shape.arguments && !watch.Seen(); ++k) {
      if (shape.shape == AnimationShape::Label && k == 2) {
        ParseLabel(ctx, object.label);
        // The value is the one argument that may be left out.
        if (watch.Seen() || !OnSameLine(ctx) || ctx.scan.token != TokComma) break;
      }
      // After a label this comma leads to the value, so a colour that follows the text directly is
      // written without a comma. With no value argumentCount stays 2, with one it becomes 3.
      if (k > 0) Expect(ctx, TokComma, false);
      if (!watch.Seen()) {
        argument(k);
        object.argumentCount = k + 1;
      }
    }
  }
  if (watch.Seen() || !OnSameLine(ctx)) return;
  if (ctx.scan.token == TokComma) NextToken(ctx);
  if (ctx.scan.token == TokIdentifier && OnSameLine(ctx)) {
    // Without a lookup each colour name counts as unknown.
    const int colour = colours ? colours(ctx.scan.tokenText.View()) : -1;
    if (colour < 0 || colour > 15) {
      ReportError(ctx, "Ukendt farve.", true);
      return;
    }
    object.colour = colour;
    NextToken(ctx);
  }
  if (OnSameLine(ctx)) ReportError(ctx, "Linjen skal slutte her.", true);
}

}  // namespace

AnimationText CompileAnimation(CompiledModel& model, std::string_view text, ColourLookup colours) {
  AnimationText animation;
  CompileError* errors = platform::HeapNew<CompileError>(model.arena);
  if (!errors) {
    animation.errors.push_back({1, 1, "For lidt lager."});
    return animation;
  }
  CompileContext ctx;
  ctx.model = &model;
  ctx.namesFixed = true;
  ctx.currentError = errors;
  StartScan(ctx, text);
  CompileAbortCode abort = NoAbort;
  try {
    NextToken(ctx);
    while (ctx.scan.token != TokEnd) {
      const ShapeWord* shape = ctx.scan.token == TokIdentifier ? FindShape(ctx.scan.tokenText.View()) : nullptr;
      if (!shape) {
        SkipLine(ctx, "Dette er ikke et tilladt objekt.", true);
        continue;
      }
      AnimationObject object;
      object.shape = shape->shape;
      object.line = ctx.scan.tokenLine;
      // Taken before the next token is read, so that an error met while scanning it also counts
      // against this object.
      const ErrorWatch watch{ctx};
      NextToken(ctx);
      ParseObject(ctx, *shape, object, colours);
      if (watch.Seen()) SkipRestOfLine(ctx);
      else animation.objects.push_back(std::move(object));
    }
  } catch (const CompileAbort& stop) {
    abort = stop.code;
  }
  if (abort == NestedTooDeep) ReportError(ctx, "For dyb indlejring af udtryk/s\x91tninger.", true);
  else if (abort != NoAbort) ReportError(ctx, "For lidt lager.", false);
  // The last record is the open one, not an error; the loop below stops at its null link without
  // copying it.
  ctx.currentError->next = nullptr;
  // A text whose first token is its last character, with no end mark after
  // it, has its error before the first line: it is on the first.
  for (const CompileError* e = errors; e && e->next; e = e->next)
    animation.errors.push_back({std::max<std::uint16_t>(e->line, 1), std::max<std::uint16_t>(e->column, 1), e->message.Str()});
  // Out of memory the last record may be the only one there was room for.
  if (abort == OutOfMemory && animation.errors.empty()) animation.errors.push_back({1, 1, "For lidt lager."});
  // All or nothing: one faulty line leaves the caller with errors and no objects.
  if (!animation.errors.empty()) animation.objects.clear();
  return animation;
}

}  // namespace vimra::lang
