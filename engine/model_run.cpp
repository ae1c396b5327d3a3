#include "engine/model_run.h"

#include "engine/faults.h"
#include "lang/compiled_model.h"
#include "lang/names.h"
#include "lang/nodes.h"

namespace vimra::engine {

using lang::StatementNode;
using platform::Real6;

namespace {

void AddDiagnostics(std::vector<Diagnostic>& out, const lang::CompileError* list, bool inModel) {
  for (const lang::CompileError* e = list; e && e->next; e = e->next)
    out.push_back(Diagnostic{inModel, e->line, e->column, e->message.Str()});
}

// The number node of a constant of the value set: NAME := number, or
// NAME := -number (then negated is set), on VÆRDIER's main chain.
struct ConstantPlace {
  StatementNode* number = nullptr;
  bool negated = false;
  std::uint8_t variable = 0;
};

// A node a value is computed with; an assignment's := and anything that
// steers the chain are not.
bool InExpression(const StatementNode& node) {
  switch (node.op) {
    case lang::OpVariable:
    case lang::OpElement:
    case lang::OpConstant:
    case lang::OpFunction:
    case lang::OpTableFunction:
      return true;
    case lang::OpOperator:
      return node.operatorCode != lang::TokAssign;
    default:
      return false;
  }
}

// FOR I := 1 TO ...: the number starts a loop, which a caller's number
// must not change.
bool StartsLoop(const StatementNode* target) {
  const StatementNode* node = target->next;
  while (node && InExpression(*node)) node = node->next;
  return node && node->op == lang::OpFor;
}

// The statements of VÆRDIER outside blocks: its main chain, and the body of
// its sweep loop, which runs to the end of the text.
std::vector<ConstantPlace> ConstantPlaces(const ModelRun& run) {
  std::vector<ConstantPlace> places;
  const lang::ModelRoots& roots = run.model.roots;
  for (StatementNode* node = roots.ValuesProgram; node; node = node == roots.SweepLoop ? node->alt : node->next) {
    if (node->op != lang::OpConstant) continue;
    ConstantPlace place{node};
    StatementNode* next = node->next;
    if (next && next->op == lang::OpOperator && next->operatorCode == lang::TokNegate) {
      place.negated = true;
      next = next->next;
    }
    // A number inside an expression is followed by its operator; followed
    // by := it is the whole value of its statement.
    if (!next || next->op != lang::OpOperator || next->operatorCode != lang::TokAssign) continue;
    const StatementNode* target = next->next;
    if (!target || target->op != lang::OpVariable || lang::KindOf(run.model.names, target->name) != lang::PlainVariable ||
        StartsLoop(target))
      continue;
    place.variable = target->name;
    places.push_back(place);
  }
  return places;
}

const ConstantPlace* FindPlace(const std::vector<ConstantPlace>& places, std::uint8_t variable) {
  // The last assignment is the one a run ends VÆRDIER with.
  for (auto it = places.rbegin(); it != places.rend(); ++it)
    if (it->variable == variable) return &*it;
  return nullptr;
}

Real6 ValueOf(const ConstantPlace& place) { return place.negated ? -place.number->value : place.number->value; }

bool IsStopped(const ModelRun& run) { return run.current.RunState() == Stopped; }

}  // namespace

CompileResult CompileModel(ModelRun& run, std::string_view valuesText, std::string_view modelText) {
  CompileResult result;
  result.lists = Compile(run, valuesText, modelText);
  run.status = 0;
  run.endedBySteps = false;
  // The lists are only whole while the memory flag is up; reading it puts
  // it up again for the next compilation.
  const bool memoryOk = platform::HeapOk(run.model.arena);
  result.memoryShort = !memoryOk;
  if (memoryOk) {
    AddDiagnostics(result.diagnostics, result.lists.values, false);
    AddDiagnostics(result.diagnostics, result.lists.model, true);
  }
  result.usable = memoryOk && lang::NoErrors(result.lists);
  run.usable = result.usable;
  return result;
}

std::vector<Constant> Constants(const ModelRun& run) {
  std::vector<Constant> constants;
  const std::vector<ConstantPlace> places = ConstantPlaces(run);
  for (const ConstantPlace& place : places) {
    if (FindPlace(places, place.variable) != &place) continue;
    constants.push_back(Constant{run.model.names.names[place.variable], ValueOf(place)});
  }
  return constants;
}

std::optional<Real6> ReadConstant(const ModelRun& run, std::string_view name) {
  const std::uint8_t variable = FindVariable(run, name);
  const std::vector<ConstantPlace> places = ConstantPlaces(run);
  const ConstantPlace* place = variable ? FindPlace(places, variable) : nullptr;
  if (!place) return std::nullopt;
  return ValueOf(*place);
}

bool SetConstant(ModelRun& run, std::string_view name, Real6 value) {
  const std::uint8_t variable = FindVariable(run, name);
  const std::vector<ConstantPlace> places = ConstantPlaces(run);
  const ConstantPlace* place = variable ? FindPlace(places, variable) : nullptr;
  if (!place) return false;
  place->number->value = place->negated ? -value : value;
  // The history holds runs made with the old number.
  run.storedSteps = 0;
  return true;
}

void OverrideMethod(ModelRun& run, std::optional<std::uint8_t> methodBits) { run.methodOverride = methodBits; }

bool OverrideStepLength(ModelRun& run, Real6 value) {
  std::vector<const ConstantPlace*> lengths;
  const std::vector<ConstantPlace> places = ConstantPlaces(run);
  for (const StatementNode* node = run.model.roots.ModelProgram; node; node = node->next) {
    if (node->op != lang::OpIntegrate) continue;
    const ConstantPlace* place = FindPlace(places, node->stepLength);
    if (!place) return false;
    lengths.push_back(place);
  }
  for (const ConstantPlace* place : lengths) place->number->value = place->negated ? -value : value;
  run.storedSteps = 0;
  return true;
}

void Start(ModelRun& run) {
  run.status = 0;
  run.endedBySteps = false;
  Step(run, true, run.status);
}

void Advance(ModelRun& run) {
  // A stopped run given a step would look for an event to run.
  if (!IsStopped(run)) Step(run, false, run.status);
}

void RunToEnd(ModelRun& run, std::int32_t steps, const RowReader& row) {
  Start(run);
  if (IsStopped(run)) return;
  if (row) row(run.current, run.stepNumber);
  while (run.stepNumber < steps) {
    Advance(run);
    if (IsStopped(run)) return;
    if (row) row(run.current, run.stepNumber);
  }
  run.endedBySteps = true;
}

void FireEvent(ModelRun& run, int k) {
  run.endedBySteps = false;
  ActivateEvent(run, k, run.status);
}

std::uint8_t FindVariable(const ModelRun& run, std::string_view name) { return lang::FindName(run.model.names, name); }

std::optional<Real6> ReadValue(const ModelRun& run, std::string_view name) {
  const std::uint8_t n = FindVariable(run, name);
  if (n == 0 || !run.current.present[n]) return std::nullopt;
  return run.current.values[n];
}

std::span<const StepState> StoredRows(const ModelRun& run) {
  return std::span<const StepState>(run.history).subspan(1, static_cast<std::size_t>(run.storedSteps));
}

RunStatus Status(const ModelRun& run) {
  RunStatus status;
  status.step = run.stepNumber;
  if (!run.usable) return status;
  const std::uint8_t code = static_cast<std::uint8_t>(run.status >= 256 ? run.status >> 8 : run.status);
  if (code != 0 && (IsStopped(run) || run.stepNumber == 0)) {
    status.phase = RunPhase::StoppedByError;
    status.code = code;
    const RunTimeText text = RunTimeMessage(code);
    status.message = text.first.substr(1) + text.second;
    return status;
  }
  if (run.stepNumber == 0) status.phase = RunPhase::Ready;
  else if (IsStopped(run)) status.phase = RunPhase::EndedByModel;
  else if (run.endedBySteps) status.phase = RunPhase::EndedBySteps;
  else status.phase = RunPhase::Running;
  return status;
}

}  // namespace vimra::engine
