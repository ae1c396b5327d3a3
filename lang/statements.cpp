/*
 * Turns the two texts of a model into chains of linked nodes by recursive descent. CompileTexts
 * resets the model and runs CompileText over the values text and then the model text;
 * CompileStatement picks a routine by the current token, and block routines call back into it for
 * their bodies. The routines emit nodes behind ctx.tail and patch next and alt links once a
 * block's end is known. Both texts share one name table, function table and arena, so their order
 * matters. Ordinary errors are recorded and compilation goes on, while a thrown CompileAbort
 * unwinds to CompileText and ends that text.
 */
#include "lang/statements.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "lang/compile_context.h"
#include "lang/compiled_model.h"
#include "lang/expressions.h"
#include "lang/names.h"
#include "lang/nodes.h"
#include "lang/table_files.h"
#include "platform/heap.h"
#include "platform/real6.h"

namespace vimra::lang {

namespace {

// Declared ahead because blocks and statements call each other recursively, and FOR compiles its
// start value through CompileAssignment.
void CompileStatement(CompileContext& ctx);
std::string CompileAssignment(CompileContext& ctx);

bool AtEnd(const CompileContext& ctx) { return ctx.scan.token == TokEnd; }
bool OnSameLine(const CompileContext& ctx) { return !ctx.scan.newLineBefore; }

// The stopping token stays current, so the caller can tell which one ended the block. The end of
// the text stops the loop too, which is why callers still have to check for their closing word.
void CompileStatementsUntil(CompileContext& ctx, std::initializer_list<std::uint8_t> stops) {
  while (!AtEnd(ctx) && std::find(stops.begin(), stops.end(), ctx.scan.token) == stops.end()) CompileStatement(ctx);
}

// The DO of FOR and WHILE, the THEN of IF: the other one of the two is taken
// for it with a message, anything else is left standing.
void ExpectBlockStart(CompileContext& ctx, std::uint8_t wanted, std::uint8_t substitute, std::string_view message) {
  if (ctx.scan.token == wanted) {
    NextToken(ctx);
  } else if (ctx.scan.token == substitute) {
    ReportError(ctx, message, true);
    NextToken(ctx);
  } else {
    ReportError(ctx, message, false);
  }
}

// An empty THEN part or FOR body gets a NULL node to stand for it, so that
// its block still has a first node for alt and a last node to lead on from.
void FillEmptyBlock(CompileContext& ctx, StatementNode* header) {
  // The tail still being the header means that nothing was emitted since it, so the body was
  // empty.
  if (ctx.tail == header) EmitNode(ctx, OpNull);
}

// Lengthens the one chain that the integration statements share until it holds the needed number
// of cells; it never shortens it. Counting starts at 1 because the first cell exists before any
// compilation. With needed = 3 and one cell present, the loop adds a second and a third; a later
// statement with two variables adds nothing.
void EnsureIntegrationCells(CompileContext& ctx, int needed) {
  IntegrationCell* cell = ctx.model->roots.IntegrationCells;
  for (int have = 1; have < needed; ++have) {
    if (!cell->next) {
      // Short of memory the chain stays short; the memory flag tells.
      cell->next = platform::HeapNew<IntegrationCell>(ctx.model->arena);
      if (!cell->next) return;
    }
    cell = cell->next;
  }
}

// Emits start value, limit and step in that order, then the loop node, then the body. A body that
// begins on the line of the DO is a single statement and takes no NEXT; otherwise statements are
// gathered up to NEXT.
void CompileFor(CompileContext& ctx) {
  // Set only while the start value is compiled, so that CompileAssignment's helpers can refuse an
  // ARRAY or an integration there.
  ctx.inForAssignment = true;
  NextToken(ctx);
  const std::string variable = CompileAssignment(ctx);
  ctx.inForAssignment = false;
  Expect(ctx, TokTo, false);
  ParseExpression(ctx);
  if (ctx.scan.token == TokStep) {
    NextToken(ctx);
    ParseExpression(ctx);
  } else {
    // Without a STEP a constant 1 is emitted in its place, so EmitFor has a step value ahead of it
    // in both forms.
    EmitConstantValue(ctx, platform::Real6::FromInt(1));
  }
  ExpectBlockStart(ctx, TokDo, TokThen, "\"DO\" forventet.");
  StatementNode* loop = EmitFor(ctx, variable);
  if (OnSameLine(ctx)) {
    CompileStatement(ctx);
  } else {
    CompileStatementsUntil(ctx, {TokNext});
    // Reached without NEXT only at the end of the text. In the values text one such loop is legal
    // and becomes the sweep loop. With nested open loops the innermost gets here first and takes
    // the place, so the outer ones report the missing NEXT.
    if (ctx.scan.token == TokNext) NextToken(ctx);
    else if (ctx.isValuesText && !ctx.model->roots.SweepLoop) ctx.model->roots.SweepLoop = loop;  // a loop over whole runs
    else ReportError(ctx, "\"NEXT\" mangler.", false);
  }
  // The sweep loop may keep an empty body; any other loop needs the filler node.
  if (loop != ctx.model->roots.SweepLoop) FillEmptyBlock(ctx, loop);
  CloseBlock(ctx, BlockKind::For, loop);
}

// The form on one line takes a single statement and has neither ELSE nor ENDIF. The form over
// several lines runs to ENDIF, with an optional ELSE part.
void CompileIf(CompileContext& ctx) {
  NextToken(ctx);
  ParseExpression(ctx);
  ExpectBlockStart(ctx, TokThen, TokDo, "\"THEN\" forventet.");
  StatementNode* test = EmitNode(ctx, OpIf);
  StatementNode* thenEnd = nullptr;
  if (OnSameLine(ctx)) {
    CompileStatement(ctx);
    FillEmptyBlock(ctx, test);
    thenEnd = CloseBlock(ctx, BlockKind::Then, test);
  } else {
    CompileStatementsUntil(ctx, {TokElse, TokEndIf});
    FillEmptyBlock(ctx, test);
    // The THEN part is closed before the ELSE text is compiled, so its last node must be kept
    // here: by the time its next link can be set, the tail has moved on.
    thenEnd = CloseBlock(ctx, BlockKind::Then, test);
    if (ctx.scan.token == TokElse) {
      NextToken(ctx);
      CompileStatementsUntil(ctx, {TokEndIf});
    }
    Expect(ctx, TokEndIf, true);
  }
  // Finished after both texts: the THEN part then leads past the ELSE part.
  thenEnd->next = ctx.tail;
}

// The body comes before the test, so it runs at least once. The node ahead of the loop is
// remembered because the loop's first node does not exist yet; its next link later gives the
// target for alt. With an empty body that target is the start of the condition, so no filler node
// is needed.
void CompileRepeat(CompileContext& ctx) {
  StatementNode* before = ctx.tail;
  NextToken(ctx);
  CompileStatementsUntil(ctx, {TokUntil});
  Expect(ctx, TokUntil, true);
  ParseExpression(ctx);
  StatementNode* until = EmitNode(ctx, OpUntil);
  until->alt = before->next;
}

void CompileWhile(CompileContext& ctx) {
  NextToken(ctx);
  // Taken before the condition is parsed, so that its next link will lead to the condition's first
  // node. The condition has to be evaluated again on every round, not just the test node.
  StatementNode* beforeCondition = ctx.tail;
  ParseExpression(ctx);
  ExpectBlockStart(ctx, TokDo, TokThen, "\"DO\" forventet.");
  StatementNode* test = EmitNode(ctx, OpWhile);
  if (OnSameLine(ctx)) {
    CompileStatement(ctx);
  } else {
    CompileStatementsUntil(ctx, {TokEndWhile});
    Expect(ctx, TokEndWhile, true);
  }
  // With an empty body the tail is the test node itself, which then leads back to the condition.
  // This link must be set before CloseBlock, while the tail is still the last node of the body.
  ctx.tail->next = beforeCondition->next;  // back to the condition
  CloseBlock(ctx, BlockKind::While, test);
}

// Compiles a header, its parameters and the body up to ENDFUNC. The parameters are entered as
// locals in the shared name table and are taken out again at the end, so they are visible only in
// the body.
void CompileFunction(CompileContext& ctx) {
  // A function inside a function would take over the parameters of the one
  // around it and lose them at its ENDFUNC.
  if (ctx.inFunction) {
    SkipLine(ctx, "Ulovligt med FUNC i en funktions-krop.", true);
    return;
  }
  ctx.returnSeen = false;
  ctx.inFunction = true;
  NextToken(ctx);
  const std::string name = ctx.scan.tokenText.Str();
  CompiledModel& model = *ctx.model;
  // A name already in use is reported, but the function is compiled all the same, so errors in its
  // body still show up.
  if (FindName(model.names, name) != 0 || FindFunction(model.functions, name) != 0)
    ReportError(ctx, "Navn allerede defineret.", true);
  Expect(ctx, TokIdentifier, true);
  if (!FunctionRoom(model.functions)) {
    // The header and body then compile as ordinary statements.
    ReportError(ctx, "Ikke plads til flere funktioner.", false);
    ctx.inFunction = false;
    return;
  }
  ctx.paramCount = 0;
  // An identifier on the header's line counts as a parameter even without the opening parenthesis;
  // Expect then asks for the parenthesis and the parameters are still registered.
  if (ctx.scan.token == TokLeftParen || (ctx.scan.token == TokIdentifier && OnSameLine(ctx))) {
    Expect(ctx, TokLeftParen, true);
    while (ctx.scan.token == TokIdentifier) {
      ++ctx.paramCount;
      if (!AddLocal(model.names, ctx.scan.tokenText.View())) throw CompileAbort{NamesFull};
      NextToken(ctx);
      if (ctx.scan.token != TokRightParen) Expect(ctx, TokComma, false);
    }
    Expect(ctx, TokRightParen, true);
  }
  StatementNode* before = ctx.tail;
  // This node gives the function an entry point before any of its body exists. The function is
  // registered with it ahead of the body, so its name is already in the function table while the
  // body compiles.
  StatementNode* entry = EmitNode(ctx, OpNull);
  AddFunction(model.functions, name, entry, static_cast<std::uint8_t>(ctx.paramCount));
  CompileStatementsUntil(ctx, {TokEndFunc});
  // One RETURN anywhere in the body satisfies this test, even inside an IF; whether every path
  // reaches it is not examined.
  if (!ctx.returnSeen) ReportError(ctx, "\"RETURN\"-s\x91tning mangler.", false);
  Expect(ctx, TokEndFunc, false);
  // The function's name may be repeated after ENDFUNC on the same line; any other name there is
  // left to be compiled as the next statement.
  if (OnSameLine(ctx) && ctx.scan.token == TokIdentifier && ctx.scan.tokenText.View() == name) NextToken(ctx);
  CloseBlock(ctx, BlockKind::Func, before);
  ctx.inFunction = false;
  EndLocals(model.names);
}

void CompileReturn(CompileContext& ctx) {
  if (!ctx.inFunction) {
    SkipLine(ctx, "\"RETURN\" kun tilladt i funktions-krop.", true);
    return;
  }
  NextToken(ctx);
  ParseExpression(ctx);
  EmitReturn(ctx);
  ctx.returnSeen = true;
}

// INTEGRATE at the start of a statement chooses the method, as opposed to INTEGRATE behind an
// assignment sign, which CompileIntegration handles.
void CompileMethod(CompileContext& ctx) {
  NextToken(ctx);
  if (ctx.scan.token != TokAssign) {
    SkipLine(ctx, "Forkert brug af \"INTEGRATE\".", false);
    return;
  }
  NextToken(ctx);
  const std::uint8_t method = ctx.scan.token;
  if (MethodOfKeyword(method)) EmitSetMethod(ctx, method);
  else ReportError(ctx, "Illegal integrationsmetode.", true);
  // Steps past the method word even when it was refused, so the same token does not cause a second
  // error.
  NextToken(ctx);
}

// One token form serves two statements: with a colon behind it the rest of the line defines the
// event, without one an event node is emitted. The number is the second character of the name, so
// H3 gives '3' - '0' = 3.
void CompileEvent(CompileContext& ctx) {
  const int event = ctx.scan.tokenText.View()[1] - '0';
  // The event table holds H1..H9; H0 reads as a name of the same form.
  if (event == 0) {
    SkipLine(ctx, "Kun h\x91ndelserne H1 til H9 findes.", true);
    return;
  }
  // Looks at the scanner's next character rather than at the next token, because the event's token
  // must still be current when EmitEvent is called.
  if (ctx.scan.ch != ':') {
    EmitEvent(ctx, event);
    NextToken(ctx);
    if (ctx.scan.token == TokSemicolon) NextToken(ctx);
    return;
  }
  if (ctx.inFunction) {
    SkipLine(ctx, "Ulovligt at definere h\x91ndelser i funktioner.", true);
    return;
  }
  NextChar(ctx);
  NextToken(ctx);
  StatementNode* before = ctx.tail;
  while (OnSameLine(ctx) && !AtEnd(ctx)) CompileStatement(ctx);
  // The body has no closing word; the line break ends it. The check falls between statements, so a
  // block begun on this line is compiled to its own end, even over several lines.
  CloseBlock(ctx, BlockKind::Event, before, event);
}

void CompileSimple(CompileContext& ctx, Opcode op) {
  EmitNode(ctx, op);
  NextToken(ctx);
  if (ctx.scan.token == TokSemicolon) NextToken(ctx);
}

// Compiles the bounds in brackets behind an assigned value and puts a record at the front of the
// model's range list. Either bound may be left out, and an open end is then emitted as a constant,
// so that EmitRange has two bounds ahead of it in each case.
void CompileRange(CompileContext& ctx, const StatementNode* target) {
  NextToken(ctx);
  RangeRecord* range = NewRecord<RangeRecord>(ctx);
  // A function's parameter is recorded as 0 instead of by its name number.
  range->variable = target->op == OpParameter ? 0 : target->name;
  range->lo = platform::Real6::FromDouble(-RangeOpenEnd);
  range->hi = platform::Real6::FromDouble(RangeOpenEnd);
  range->next = ctx.model->roots.RangeList;
  ctx.model->roots.RangeList = range;
  if (ctx.scan.token == TokRange) EmitConstantValue(ctx, range->lo);
  else ParseExpression(ctx);
  Expect(ctx, TokRange, false);
  if (ctx.scan.token == TokRightBracket) EmitConstantValue(ctx, range->hi);
  else ParseExpression(ctx);
  Expect(ctx, TokRightBracket, true);
  EmitRange(ctx);
}

void CompileValueAssignment(CompileContext& ctx, const std::string& target) {
  ParseExpression(ctx);
  // The last node of the expression is its outermost operation. It must be picked up before
  // EmitOperator adds to the tail, since it decides whether the target becomes a table.
  const StatementNode* value = ctx.tail;
  EmitOperator(ctx, TokAssign);
  StatementNode* node = nullptr;
  if (value->op == OpTableFunction && value->kind == KindCoeffAll) {
    // The target becomes a table that the engine fills with the coefficients.
    const std::uint8_t number = DeclareName(ctx, target, TableName);
    // DeclareName need not yield a table, for instance when the name already stands for something
    // else; the descriptor is stored only under a number that really is a table's.
    if (KindOf(ctx.model->names, number) == TableName) {
      TableDescriptor* table = NewTableDescriptor(ctx.model->arena, 4);
      if (!table) throw CompileAbort{OutOfMemory};
      // Room for four elements is reserved, but the size starts at 0, so the table counts as empty
      // until it is filled.
      table->size = 0;
      ctx.model->tables[number] = table;
    }
    node = EmitName(ctx, target);
  } else {
    node = EmitName(ctx, target);
    // A table name on the left means one of its elements. CompileAssignment has parsed the element
    // reference before the value, so only the opcode is changed here.
    if (node->op == OpVariable && KindOf(ctx.model->names, node->name) == TableName) node->op = OpElement;
  }
  if (ctx.scan.token == TokLeftBracket) CompileRange(ctx, node);
}

// The size part of a table declaration: one constant, 1..10919.
int CompileTableSize(CompileContext& ctx) {
  Expect(ctx, TokLeftBracket, false);
  // The size is compiled like any expression and then taken out of the chain, so this node marks
  // where to cut.
  StatementNode* before = ctx.tail;
  ParseExpression(ctx);
  int size = 1;
  const StatementNode* constant = before->next;
  // Exactly one constant node may have been emitted; an empty expression, a variable or a longer
  // chain is refused, and the size stays 1.
  if (!constant || constant->op != OpConstant || constant->next) {
    ReportError(ctx, "Kun konstant tabel-st\x9brrelse.", false);
  } else {
    const double value = constant->value.ToDouble();
    if (value < 0.5) ReportError(ctx, "Tabel-st\x9brrelsen skal v\x91re >= 1.", false);
    else if (value > MaxTableSize) ReportError(ctx, "For stor tabel.", false);
    else size = static_cast<int>(std::floor(value + 0.5));
  }
  Expect(ctx, TokRightBracket, true);
  // Unlinks the size expression so that it does not run as part of the program. Both steps are
  // needed: the tail must move back, and the marked node must no longer lead to the dropped nodes.
  ctx.tail = before;
  before->next = nullptr;
  return size;
}

void SkipSign(CompileContext& ctx) {
  if (ctx.scan.token == TokMinus || ctx.scan.token == TokPlus) NextToken(ctx);
}

// Handles a size, a list of numbers, or both. The list is only counted here; its values are
// fetched from the text when the table contents are loaded.
void CompileTableDeclaration(CompileContext& ctx, const std::string& target) {
  if (ctx.inForAssignment) ReportError(ctx, "ARRAY ikke tilladt i FOR-s\x91tning.", true);
  const std::uint8_t number = DeclareName(ctx, target, TableName);
  NextToken(ctx);
  const std::uint8_t token = ctx.scan.token;
  // A number without its bracket is taken as a size too, so that CompileTableSize asks for the
  // missing bracket.
  const bool sizeGiven = token == TokLeftBracket || token == TokNumber || token == TokSize;
  int size = sizeGiven ? CompileTableSize(ctx) : 1;

  int count = 0;
  const char* initializer = nullptr;
  const std::uint8_t listToken = ctx.scan.token;
  if (listToken == TokLeftParen ||
      (OnSameLine(ctx) && (listToken == TokComma || listToken == TokMinus || listToken == TokPlus ||
                           listToken == TokNumber))) {
    // The numbers themselves are read again from the text after compilation.
    initializer = ctx.scan.text.data() + std::min(ctx.scan.position - 1, ctx.scan.text.size());
    Expect(ctx, TokLeftParen, false);
    SkipSign(ctx);
    // Signs are skipped between the numbers, so a list such as (1, -2, 3) counts as three.
    while (ctx.scan.token == TokNumber) {
      ++count;
      NextToken(ctx);
      if (ctx.scan.token != TokRightParen) {
        Expect(ctx, TokComma, false);
        SkipSign(ctx);
      }
    }
    Expect(ctx, TokRightParen, true);
    // A given size and the list must agree exactly: size 3 with two numbers is too few, with four
    // too many, and the declared size is kept. Without a given size the count becomes the size.
    if (sizeGiven && count > size) ReportError(ctx, "For mange tal i tabel.", false);
    else if (sizeGiven && count < size) ReportError(ctx, "For f\x86 tal i tabel.", false);
    else size = count;
  } else if (!sizeGiven) {
    ReportError(ctx, "Tabel-st\x9brrelse mangler.", false);
  }

  TableDescriptor* table = NewTableDescriptor(ctx.model->arena, size);
  if (!table) throw CompileAbort{OutOfMemory};
  if (count > 0) {
    table->sourceKind = TableSourceKind::Initializer;
    table->initializer = initializer;
    // Marks the end of the text for the later reading. Both pointers lead into the caller's text,
    // which therefore has to stay in place until LoadTableContents has run.
    table->textEnd = ctx.scan.text.data() + ctx.scan.text.size();
  }
  if (KindOf(ctx.model->names, number) == TableName) ctx.model->tables[number] = table;
}

// Compiles one or more variables integrated by a single statement. The integration node brings the
// entry for the first variable; the others are appended in the order written, so the list matches
// the left side.
void CompileIntegration(CompileContext& ctx, const std::string& target) {
  StatementNode* integration = EmitIntegrate(ctx);
  integration->derivatives->variable = DeclareName(ctx, target, PlainVariable);
  int variables = 1;
  if (ctx.scan.token == TokComma) {
    DerivativeEntry* last = integration->derivatives;
    // An identifier also continues the list, so a forgotten comma is reported while the variable
    // behind it is still entered.
    while (ctx.scan.token == TokComma || ctx.scan.token == TokIdentifier) {
      Expect(ctx, TokComma, true);
      if (ctx.scan.token == TokIdentifier) {
        DerivativeEntry* entry = NewRecord<DerivativeEntry>(ctx);
        entry->variable = DeclareName(ctx, ctx.scan.tokenText.View(), PlainVariable);
        last->next = entry;
        last = entry;
        ++variables;
      }
      Expect(ctx, TokIdentifier, false);
    }
    // CompileAssignment leaves out its check for the assignment sign when it meets a comma, so the
    // check is made up for here.
    Expect(ctx, TokAssign, true);
  }
  if (ctx.inForAssignment) ReportError(ctx, "Integration ikke tilladt i FOR-s\x91tning.", true);
  if (ctx.scan.token >= TokIntegrate && ctx.scan.token <= TokRk4) {
    // Only this place allows an integration inside an expression; CompileStatement withdraws the
    // permission at the start of each statement.
    ctx.integrationAllowed = true;
    ParseExpression(ctx);
  } else {
    ReportError(ctx, "Integration forventet.", false);
  }
  // One cell is needed for each variable, so a statement with two variables asks for two.
  EnsureIntegrationCells(ctx, variables);
}

// A number written with a decimal comma, as in 9,82, stops its assignment
// at the comma: the hint names the number as the language writes it, or is
// empty when the comma does not stand between the digits of one number.
std::string DecimalCommaHint(const ScanState& s) {
  const std::string_view text = s.text;
  // With the comma as current token, the scanner has already read one character beyond it:
  // position - 2 is the index of the comma and position - 1 that of the character after it. The
  // test for 3 keeps the unsigned subtraction from wrapping and demands a character in front of
  // the comma.
  if (s.token != TokComma || s.position < 3 || s.position - 2 >= text.size() || text[s.position - 2] != ',') return {};
  const auto isDigit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  std::size_t start = s.position - 2;
  while (start > 0 && isDigit(start - 1)) --start;
  std::size_t end = s.position - 1;
  while (isDigit(end)) ++end;
  // Digits are needed on both sides; a comma with none before or after it is not a decimal comma.
  if (start == s.position - 2 || end == s.position - 1) return {};
  // A name that ends in digits, or a number that has its point already.
  if (start > 0) {
    // Unsigned, so that letters beyond ASCII compare as 128 and above even where char is signed.
    // With 1.5,2 the character before the 5 is a point, and no hint is given.
    const auto before = static_cast<std::uint8_t>(text[start - 1]);
    if (before == '.' || before == '_' || before >= 128 || (before >= 'A' && before <= 'Z') ||
        (before >= 'a' && before <= 'z'))
      return {};
  }
  std::string number(text.substr(start, end - start));
  // For "x := 9,82" position is 8, the comma has index 6 and start is 5, so character 1 of "9,82"
  // is replaced and the result is "9.82".
  number[s.position - 2 - start] = '.';
  constexpr std::string_view Hint = "Brug punktum som decimaltegn";
  // When the number would not fit within the message length, the hint is given without it instead
  // of being cut.
  if (Hint.size() + 2 + number.size() > MessageLength) return std::string(Hint) + ".";
  return std::string(Hint) + ": " + number;
}

// An assignment, a table declaration or an integration statement; answers
// the target's name (the loop variable, for FOR).
std::string CompileAssignment(CompileContext& ctx) {
  const std::string target = ctx.scan.tokenText.Str();
  const NameTableRecord& names = ctx.model->names;
  // A local of the same name hides the table, so inside a function a parameter is assigned as a
  // plain value.
  const bool tableTarget = ctx.scan.token == TokIdentifier && FindLocal(names, target) == 0 &&
                           KindOf(names, FindName(names, target)) == TableName;
  if (tableTarget) ParseElementReference(ctx, false);
  else Expect(ctx, TokIdentifier, false);
  if (ctx.scan.token != TokComma) Expect(ctx, TokAssign, true);

  // What follows the assignment sign decides the kind of statement; a comma here means that the
  // left side goes on with more variables to integrate.
  const std::uint8_t token = ctx.scan.token;
  if (token == TokArray) CompileTableDeclaration(ctx, target);
  else if (token == TokComma || (token >= TokIntegrate && token <= TokRk4)) CompileIntegration(ctx, target);
  else CompileValueAssignment(ctx, target);

  // The semicolon may be left out at the end of a line, but not between two statements on one
  // line.
  if (ctx.scan.token == TokSemicolon) {
    NextToken(ctx);
  } else if (OnSameLine(ctx)) {
    if (ctx.scan.token == TokTo || ctx.scan.token == TokDo) {
      // FOR goes on with its TO, or its DO.
    } else if (ctx.scan.token == TokIdentifier) {
      ReportError(ctx, "\";\" mangler.", false);
    } else {
      const std::string hint = DecimalCommaHint(ctx.scan);
      if (hint.empty()) {
        SkipLine(ctx, "Fejl i udtryk , (hvilken ?)", false);
      } else {
        // The error stays as it is, and the hint follows it at its place.
        ReportError(ctx, "Fejl i udtryk , (hvilken ?)", false);
        SkipLine(ctx, hint, false);
      }
    }
  }
  return target;
}

void CompileStatement(CompileContext& ctx) {
  // Every nested block passes through this routine, so the guard here bounds the recursion;
  // CompileText turns the NestedTooDeep abort into a message.
  NestingGuard guard(ctx);
  ctx.integrationAllowed = false;
  ctx.inForAssignment = false;
  switch (ctx.scan.token) {
    case TokFor: CompileFor(ctx); break;
    case TokIf: CompileIf(ctx); break;
    case TokRepeat: CompileRepeat(ctx); break;
    case TokWhile: CompileWhile(ctx); break;
    case TokStop: CompileSimple(ctx, OpStop); break;
    case TokClearScreen: CompileSimple(ctx, OpClearScreen); break;
    case TokNull: CompileSimple(ctx, OpNull); break;
    case TokIdentifier:
    // A statement that begins with the assignment sign has lost its target; CompileAssignment
    // reports the missing name and still compiles the value.
    case TokAssign: CompileAssignment(ctx); break;
    case TokFunc: CompileFunction(ctx); break;
    case TokReturn: CompileReturn(ctx); break;
    case TokIntegrate: CompileMethod(ctx); break;
    case TokEvent: CompileEvent(ctx); break;
    case TokRead: CompileRead(ctx); break;
    case TokWrite: CompileWrite(ctx); break;
    default: SkipLine(ctx, "Dette er ikke en tilladt s\x91tning.", true); break;
  }
}

// Compiles one text into its own chain and error list. The names and functions it declares stay in
// the model for the text that follows.
void CompileText(CompiledModel& model, std::string_view text, bool isValuesText, StatementNode*& program,
                 CompileError*& errors, bool& abandoned) {
  program = nullptr;
  abandoned = false;
  // A head node that is not part of the program, so that there is a tail to append to from the
  // start and "the node before" exists even for the first statement.
  StatementNode* head = platform::HeapNew<StatementNode>(model.arena);
  errors = platform::HeapNew<CompileError>(model.arena);
  if (!head || !errors) return;

  CompileContext ctx;
  ctx.model = &model;
  ctx.isValuesText = isValuesText;
  ctx.tail = head;
  ctx.currentError = errors;
  StartScan(ctx, text);
  CompileAbortCode abort = NoAbort;
  try {
    NextToken(ctx);
    while (!AtEnd(ctx)) CompileStatement(ctx);
  } catch (const CompileAbort& stop) {
    abort = stop.code;
  }
  // An abandoned function header must not leave its parameters behind.
  EndLocals(model.names);
  // Set after an abort as well, so the chain compiled so far remains reachable; abandoned tells
  // the caller that it is incomplete.
  program = head->next;
  switch (abort) {
    case NamesFull:
      ReportError(ctx, "Ikke plads til flere variable.", true);
      break;
    case OutOfMemory:
      // The message itself takes arena memory, so it is attempted only while another error record
      // still fits.
      if (platform::HeapMaxAvail(model.arena) >= sizeof(CompileError) && !platform::HeapOk(model.arena))
        ReportError(ctx, "For lidt lager.", false);
      break;
    case NestedTooDeep:
      ReportError(ctx, "For dyb indlejring af udtryk/s\x91tninger.", true);
      break;
    case NoAbort:
      // After a normal end the last node must lead nowhere. A link left behind it means that a
      // block was closed wrongly, since a loop's backward link, for example, must not remain at
      // the tail.
      if (ctx.tail->next) ReportError(ctx, "Programfejl (sidste). Kontakt programm\x9bren.", false);
      break;
  }
  ctx.currentError->next = nullptr;
  abandoned = abort != NoAbort;
}

// Copies the list in its own order by keeping the address of the link to fill next. Short of
// memory the copy simply ends early.
RangeRecord* CopyRangeList(platform::Arena& arena, const RangeRecord* from) {
  RangeRecord* first = nullptr;
  RangeRecord** link = &first;
  for (; from; from = from->next) {
    RangeRecord* copy = platform::HeapNew<RangeRecord>(arena);
    if (!copy) break;
    *copy = *from;
    // The record was copied with its link, which still leads into the original list; clearing it
    // keeps the copy properly ended after each step.
    copy->next = nullptr;
    *link = copy;
    link = &copy->next;
  }
  return first;
}

// Makes one cell for each node that the next links reach from the sweep loop, and an empty list
// when there is none. Each call builds a separate list, so the three users do not share cells.
LoopSaveCell* NewLoopSaveList(CompiledModel& model) {
  LoopSaveCell* list = nullptr;
  for (const StatementNode* node = model.roots.SweepLoop; node; node = node->next) {
    LoopSaveCell* cell = platform::HeapNew<LoopSaveCell>(model.arena);
    if (!cell) break;
    cell->next = list;
    list = cell;
  }
  return list;
}

void ResetCompiledModel(CompiledModel& model) {
  model.randomState = platform::ClockSeed();
  ResetNames(model.names);
  model.tables.fill(nullptr);
  ResetTableOutput(model.output);
  ClearFunctions(model.functions);
  model.ifFixups.clear();
  // Clearing the roots would lose the first integration cell, which lies below the arena mark and
  // outlives the release. Its next link is cleared because the cells behind it belong to the
  // compilation being discarded.
  IntegrationCell* const firstCell = model.roots.IntegrationCells;
  model.roots = {};
  model.roots.IntegrationCells = firstCell;
  if (firstCell) firstCell->next = nullptr;
}

// The first integration cell, which lives below every compilation.
void InitCompiler(CompiledModel& model) {
  model.haveMark = false;
  // Allocated before CompileTexts takes its first mark, so releasing to that mark does not free
  // it.
  model.roots.IntegrationCells = platform::HeapNew<IntegrationCell>(model.arena);
}

}  // namespace

CompileErrors CompileTexts(CompiledModel& model, std::string_view valuesText, std::string_view modelText) {
  if (!model.roots.IntegrationCells) InitCompiler(model);
  ResetCompiledModel(model);
  // Gives back everything the previous compilation allocated, then marks the same level anew.
  // Pointers obtained from an earlier compilation, its error lists included, are invalid from here
  // on.
  if (model.haveMark) platform::HeapRelease(model.arena, model.compileMark);
  model.compileMark = platform::HeapGetMark(model.arena);
  model.haveMark = true;

  ModelRoots& roots = model.roots;
  CompileErrors errors;
  bool valuesAbandoned = false;
  bool modelAbandoned = false;
  CompileText(model, valuesText, true, roots.ValuesProgram, errors.values, valuesAbandoned);
  CompileText(model, modelText, false, roots.ModelProgram, errors.model, modelAbandoned);
  // The steps below need complete chains and memory to spare, so they are skipped when either is
  // lacking.
  if (model.arena.memoryFlag == 0 || modelAbandoned) return errors;

  // Runs after both texts, as do the range copy and the save lists, because each of them depends
  // on what the whole compilation has collected.
  ApplyIfFixups(model.ifFixups);
  roots.RangeListCopy = CopyRangeList(model.arena, roots.RangeList);
  roots.EventSaveLoops = NewLoopSaveList(model);
  roots.ViewSaveLoops = NewLoopSaveList(model);
  roots.HistoryEndLoops = NewLoopSaveList(model);

  bool failed = false;
  LoadTableContents(model, failed);
  if (failed) {
    if (CompileError* error = platform::HeapNew<CompileError>(model.arena)) {
      error->line = 1;
      error->column = 1;
      error->message.Assign("Fejl under l\x91sning af tabel-fil.");
      error->next = errors.values;
      errors.values = error;
    }
  }
  return errors;
}

}  // namespace vimra::lang
