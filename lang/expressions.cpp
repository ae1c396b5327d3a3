/*
 * Compiles expressions in one pass into postfix nodes, with no syntax tree in between.
 * ParseExpression goes down from OR through AND, comparison, addition, multiplication and MOD/DIV
 * to powers and factors; a factor comes back to ParseExpression for brackets, indices and
 * arguments. A signAllowed flag, passed by reference down the levels of one expression, decides
 * where a sign may stand. Errors are reported and parsing goes on from the current token; a
 * CompileAbort is what leaves the routines early.
 */
#include "lang/expressions.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "lang/compiled_model.h"
#include "lang/names.h"
#include "lang/nodes.h"

namespace vimra::lang {

namespace {

// What an argument list is made of.
enum ArgumentMode {
  AllExpressions = 0,  // built-in and user functions
  SizeArguments = 1,   // SIZE(T)
  IntegrationArguments = 2,  // derivatives, then the independent variable
  TableFunctionArguments = 3,  // INTERPOLATE, FIT: x, TX, TY, n
  CoeffArguments = 4,  // COEFF: TX, TY, n [, k]
};

// What the name arguments of a call gave: the name numbers of its tables, 0 where none was read,
// and whether COEFF had its optional last argument.
struct Arguments {
  std::uint8_t firstTable = 0;
  std::uint8_t secondTable = 0;
  bool fourCoeffArguments = false;
};

// A leading sign is accepted only while the expression's signAllowed is set.
void ParseOr(CompileContext& ctx, bool& signAllowed);
void ParsePower(CompileContext& ctx, bool& signAllowed);

// Holds only while the comparison codes form one unbroken run from = to <>.
bool IsComparison(std::uint8_t token) { return token >= TokEqual && token <= TokNotEqual; }

void ReadNameArgument(CompileContext& ctx, ArgumentMode mode, int argc, StatementNode* integration, Arguments& args) {
  if (ctx.scan.token != TokIdentifier) {
    ReportError(ctx, "Identifier forventet.", true);
    return;
  }
  const std::string name = ctx.scan.tokenText.Str();
  if (mode == IntegrationArguments) {
    integration->independent = DeclareName(ctx, name, PlainVariable);
    // The step length is named D plus the independent variable, DT for T. It is looked up and not
    // declared, so it must be known before the integration is compiled; 0 means it is not.
    integration->stepLength = FindName(ctx.model->names, "D" + name);
    if (integration->stepLength == 0) {
      const std::string stepName = ("D" + name).substr(0, NameLength);
      ReportError(ctx, "Skridtl\x91ngden mangler - \"" + stepName + "\".", true);
    }
  } else {
    const std::uint8_t table = DeclareName(ctx, name, TableName);
    (argc == 1 ? args.firstTable : args.secondTable) = table;
  }
  NextToken(ctx);
}

// Cuts the nodes just compiled behind the integration node off the main
// chain and hangs them from the next variable's derivative entry.
void TakeDerivative(CompileContext& ctx, StatementNode* integration) {
  if (ctx.currentDerivative) {
    ctx.currentDerivative->derivative = integration->next;
    ctx.currentDerivative = ctx.currentDerivative->next;
  }
  // The integration node becomes the end of the chain again, so the next argument is compiled
  // directly behind it and can be cut off in the same way. This needs the node to be the tail when
  // the arguments begin.
  integration->next = nullptr;
  ctx.tail = integration;
}

Arguments ParseArguments(CompileContext& ctx, int count, ArgumentMode mode, StatementNode* integration = nullptr) {
  Arguments args;
  // Starting SIZE and COEFF at 1 puts table names at positions 1 and 2 in the modes that take
  // tables: INTERPOLATE has x at 0, TX at 1, TY at 2 and n at 3.
  int argc = (mode == SizeArguments || mode == CoeffArguments) ? 1 : 0;
  NextToken(ctx);
  // When no arguments are expected no bracket is read either, so RANDOM and functions without
  // parameters are written bare.
  if (count > 0) {
    Expect(ctx, TokLeftParen, true);
    bool first = true;
    do {
      if (!first) NextToken(ctx);
      first = false;
      const bool nameArgument =
          ((mode == SizeArguments || mode == TableFunctionArguments || mode == CoeffArguments) &&
           (argc == 1 || argc == 2)) ||
          (mode == IntegrationArguments && argc == count - 1);
      if (nameArgument) {
        ReadNameArgument(ctx, mode, argc, integration, args);
      } else {
        ParseExpression(ctx);
        // With two variables count is 3: arguments 0 and 1 are derivatives, each hung from its own
        // entry, and argument 2 is the name of the independent variable.
        if (mode == IntegrationArguments && argc < count - 1) TakeDerivative(ctx, integration);
      }
      ++argc;
    } while (ctx.scan.token == TokComma);
    Expect(ctx, TokRightParen, false);
  }
  // COEFF(TX, TY, n) leaves argc at 1 + 3 = 4, equal to count, and a k makes it 5. SIZE(T) ends at
  // 2, one above its count of 1, hence the exception below.
  if (mode == CoeffArguments && argc == count + 1) args.fourCoeffArguments = true;
  else if (argc != count && !(mode == SizeArguments && argc == count + 1))
    ReportError(ctx, "For f\x86/mange parametre.", false);
  return args;
}

void ParseUserCall(CompileContext& ctx, int function) {
  const FunctionEntry& entry = ctx.model->functions.entries[static_cast<std::size_t>(function)];
  StatementNode* target = entry.entry;
  ParseArguments(ctx, entry.paramCount, AllExpressions);
  // The call node goes behind its arguments, as an operator goes behind its operands.
  EmitNode(ctx, OpCall)->target = target;
}

void ParseBuiltIn(CompileContext& ctx, std::uint8_t function) {
  if (function == TokRandom) {
    ParseArguments(ctx, 0, AllExpressions);
    EmitFunction(ctx, function);
  } else if (function == TokSize) {
    // SIZE is the size the table has at this point of the compilation.
    const Arguments args = ParseArguments(ctx, 1, SizeArguments);
    platform::Real6 size;
    // The table may be 0 after a missing name, or the name may belong to something else; the table
    // list is not consulted then. A constant is emitted in any case, so the operand keeps its
    // place in the chain.
    if (args.firstTable != 0 && KindOf(ctx.model->names, args.firstTable) == TableName) {
      const TableDescriptor* table = ctx.model->tables[args.firstTable];
      if (table) size = platform::Real6::FromInt(table->size);
      else ReportError(ctx, "Tabellen har ingen st\x9brrelse endnu.", false);
    }
    EmitConstantValue(ctx, size);
  } else {
    ParseArguments(ctx, 1, AllExpressions);
    EmitFunction(ctx, function);
  }
}

void ParseIntegrationCall(CompileContext& ctx) {
  if (!ctx.integrationAllowed) {
    SkipLine(ctx, "Integration ikke tilladt her !", true);
    return;
  }
  // Cleared before the arguments are parsed, so an integration inside one of them is refused.
  ctx.integrationAllowed = false;
  // The integration node must already be the tail here, with its list of derivative entries in
  // place, since the entries fix how many arguments are expected.
  StatementNode* integration = ctx.tail;
  integration->method = ctx.scan.token;
  int variables = 0;
  for (DerivativeEntry* d = integration->derivatives; d; d = d->next) ++variables;
  ctx.currentDerivative = integration->derivatives;
  ParseArguments(ctx, variables + 1, IntegrationArguments, integration);
  // The call must end its line.
  if (!ctx.scan.newLineBefore || ctx.scan.token == TokSemicolon)
    ReportError(ctx, "Dette er ikke tilladt efter integration.", true);
}

void ParseTableFunction(CompileContext& ctx, std::uint8_t function) {
  const Arguments args =
      ParseArguments(ctx, 4, function == TokCoeff ? CoeffArguments : TableFunctionArguments);
  // The kind is the distance from TokInterpolate: 0 for INTERPOLATE, 1 for FIT, 2 for COEFF. A
  // COEFF with a k switches to TokCoeff4 and so gets a kind of its own.
  const std::uint8_t code = args.fourCoeffArguments ? static_cast<std::uint8_t>(TokCoeff4) : function;
  EmitTableFunction(ctx, static_cast<std::uint8_t>(code - TokInterpolate), args.firstTable, args.secondTable);
}

void ParseFactor(CompileContext& ctx, bool& signAllowed) {
  ScanState& s = ctx.scan;
  // The operand of a sign is a whole power, so -a ^ 2 becomes a 2 ^ NEG, the negative of the
  // square. The flag is cleared first, which makes a second sign right behind the first an error.
  if (signAllowed && (s.token == TokMinus || s.token == TokNot)) {
    const std::uint8_t sign = s.token == TokMinus ? TokNegate : TokNot;
    signAllowed = false;
    NextToken(ctx);
    ParsePower(ctx, signAllowed);
    EmitOperator(ctx, sign);
    return;
  }
  if (signAllowed && s.token == TokPlus) NextToken(ctx);
  signAllowed = false;

  const std::uint8_t token = s.token;
  if (token == TokIdentifier) {
    const std::string_view name = s.tokenText.View();
    // Functions are found before variables; parameters hide global names.
    const NameTableRecord& names = ctx.model->names;
    if (const int function = FindFunction(ctx.model->functions, name); function != 0) {
      ParseUserCall(ctx, function);
    } else if (FindLocal(names, name) == 0 && KindOf(names, FindName(names, name)) == TableName) {
      ParseElementReference(ctx, true);
    } else {
      // name looks into the token's text, which NextToken overwrites, so the node must be emitted
      // first.
      EmitName(ctx, name);
      NextToken(ctx);
    }
  } else if (token == TokNumber) {
    // PI comes this way too, since the lexer hands it over as a number with its digits as text.
    EmitConstant(ctx, s.tokenText.View());
    NextToken(ctx);
  } else if (token == TokLeftParen) {
    NextToken(ctx);
    ParseExpression(ctx);
    Expect(ctx, TokRightParen, true);
  } else if (token >= TokSin && token <= TokSgn) {
    ParseBuiltIn(ctx, token);
  } else if (token >= TokIntegrate && token <= TokRk4) {
    ParseIntegrationCall(ctx);
  } else if (token >= TokInterpolate && token <= TokCoeff) {
    ParseTableFunction(ctx, token);
  } else {
    // The token is not consumed; the caller goes on with it.
    ReportError(ctx, "Operand forventet.", false);
  }
}

// ^ is right-associative: a ^ b ^ c = a ^ (b ^ c).
void ParsePower(CompileContext& ctx, bool& signAllowed) {
  // Brackets, signs and repeated ^ all recurse through here. A pair of brackets costs two of the
  // MaxNesting levels, one here and one in ParseExpression.
  NestingGuard guard(ctx);
  ParseFactor(ctx, signAllowed);
  if (ctx.scan.token == TokPower) {
    NextToken(ctx);
    ParsePower(ctx, signAllowed);
    EmitOperator(ctx, TokPower);
  }
}

// One left-associative level: operands from the next level up, each
// operator's node behind its right operand.
template <void (*Operand)(CompileContext&, bool&)>
void ParseLeftAssociative(CompileContext& ctx, bool& signAllowed, std::initializer_list<std::uint8_t> operators) {
  Operand(ctx, signAllowed);
  while (std::find(operators.begin(), operators.end(), ctx.scan.token) != operators.end()) {
    // Kept in a local because NextToken replaces the current token. a - b - c gives a b - c -,
    // that is (a - b) - c.
    const std::uint8_t op = ctx.scan.token;
    NextToken(ctx);
    Operand(ctx, signAllowed);
    EmitOperator(ctx, op);
  }
}

// MOD and DIV bind tighter than * and /.
void ParseModDiv(CompileContext& ctx, bool& signAllowed) {
  // 2 * 7 MOD 4 is therefore 2 * (7 MOD 4) = 6, with the chain 2 7 4 MOD *.
  ParseLeftAssociative<ParsePower>(ctx, signAllowed, {TokMod, TokDiv});
}

void ParseMultiplicative(CompileContext& ctx, bool& signAllowed) {
  ParseLeftAssociative<ParseModDiv>(ctx, signAllowed, {TokStar, TokSlash});
}

// A sign may open every additive level.
void ParseAdditive(CompileContext& ctx, bool& signAllowed) {
  // Good for the first operand only, as ParseFactor clears it: -a + b and a < -b are accepted, a +
  // -b and a * -b are not.
  signAllowed = true;
  ParseLeftAssociative<ParseMultiplicative>(ctx, signAllowed, {TokPlus, TokMinus});
}

// At most one comparison: a < b < c leaves the second < unparsed.
void ParseComparison(CompileContext& ctx, bool& signAllowed) {
  ParseAdditive(ctx, signAllowed);
  if (IsComparison(ctx.scan.token)) {
    const std::uint8_t op = ctx.scan.token;
    NextToken(ctx);
    ParseAdditive(ctx, signAllowed);
    EmitOperator(ctx, op);
  }
}

void ParseAnd(CompileContext& ctx, bool& signAllowed) {
  // The operands are whole comparisons, so a < b AND c < d needs no brackets.
  ParseLeftAssociative<ParseComparison>(ctx, signAllowed, {TokAnd});
}

void ParseOr(CompileContext& ctx, bool& signAllowed) {
  ParseLeftAssociative<ParseAnd>(ctx, signAllowed, {TokOr});
}

}  // namespace

void ParseExpression(CompileContext& ctx) {
  NestingGuard guard(ctx);
  // An expression in brackets gets its own flag and leaves that of the enclosing one alone.
  bool signAllowed = false;
  ParseOr(ctx, signAllowed);
}

void ParseElementReference(CompileContext& ctx, bool asValue) {
  // Copied, because reading on overwrites the token text before the name is emitted.
  const std::string name = ctx.scan.tokenText.Str();
  NextToken(ctx);
  bool indexed = false;
  if (!asValue || ctx.scan.token == TokLeftBracket) {
    Expect(ctx, TokLeftBracket, false);
    ParseExpression(ctx);
    Expect(ctx, TokRightBracket, true);
    indexed = true;
  }
  if (asValue) {
    StatementNode* node = EmitName(ctx, name);
    if (indexed && node->op == OpVariable) node->op = OpElement;
  }
}

}  // namespace vimra::lang
