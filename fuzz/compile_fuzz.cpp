// Arbitrary bytes as both texts of a model, read as a file's text is read
// (cp865, or UTF-8 converted). The first two bytes say where the VÆRDIER
// text ends; neither text need have an end mark. A model that
// compiles is run for a bounded number of steps, with an event now and then,
// once with the flat code and, unless it writes a table file (which a
// second run could read), once more interpreted: the two must agree on
// every value of every step, the error word and the step number. Table
// files land in a folder of the process's own.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model_run.h"
#include "fuzz/scratch_folder.h"
#include "platform/codepage.h"
#include "platform/dos.h"

namespace {

using namespace vimra;

platform::TimeOfDay virtualNow{12, 0, 0, 0};
platform::TimeOfDay VirtualNow() { return virtualNow; }
void AdvanceVirtualTime() {
  if (++virtualNow.hundredths < 100) return;
  virtualNow.hundredths = 0;
  if (++virtualNow.seconds < 60) return;
  virtualNow.seconds = 0;
  if (++virtualNow.minutes < 60) return;
  virtualNow.minutes = 0;
  virtualNow.hours = (virtualNow.hours + 1) % 24;
}

// One run for every input, compiled again and again, as the workbench's.
engine::ModelRun& Run() {
  static engine::ModelRun run;
  return run;
}

// What a run showed after each step: every value's bits, the error word
// and the step number.
using Trace = std::vector<std::uint64_t>;

void Note(Trace& trace, const engine::ModelRun& run, engine::ErrorCode err) {
  for (const platform::Real6 value : run.current.values) trace.push_back(std::bit_cast<std::uint64_t>(value.ToDouble()));
  trace.push_back(err);
  trace.push_back(static_cast<std::uint64_t>(run.stepNumber));
}

Trace RunBriefly(std::uint8_t eventSeed) {
  engine::ModelRun& run = Run();
  // Both runs draw the same random numbers, whatever the clock said.
  run.model.randomState = 1;
  Trace trace;
  engine::ErrorCode err = 0;
  engine::Step(run, true, err);
  Note(trace, run, err);
  for (int i = 0; i < 100 && run.current.RunState() != engine::Stopped; ++i) {
    if (i % 17 == 16) engine::ActivateEvent(run, (eventSeed + i) % 10, err);
    engine::Step(run, false, err);
    Note(trace, run, err);
  }
  engine::FinishTableFile(run, run.stepNumber - 1);
  return trace;
}

void CheckList(const lang::CompileError* list) {
  if (!list) std::abort();
  int records = 0;
  for (const lang::CompileError* e = list; e; e = e->next) {
    if (e->message.length > lang::MessageLength) std::abort();
    if (++records > 100000) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::KeepPathsAbsolute(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratchFolder("compile_fuzz");
    // A step caught in an endless loop ends its run after this many nodes.
    Run().nodeBudget = 10000;
    // Waits pass in virtual time.
    platform::SetTimeSource(VirtualNow);
    platform::SetIdleHook(AdvanceVirtualTime);
    return true;
  }();
  (void)started;
  std::size_t split = size;
  if (size >= 2) {
    split = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % (size - 1);
    data += 2;
    size -= 2;
    if (split > size) split = size;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string values = platform::TextFileToCp865(bytes.substr(0, split));
  const std::string model = platform::TextFileToCp865(bytes.substr(split));
  const lang::CompileErrors errors = engine::Compile(Run(), values, model);
  if (!platform::HeapOk(Run().model.arena)) std::abort();  // the heap is far larger than any text needs
  CheckList(errors.values);
  CheckList(errors.model);
  if (!lang::NoErrors(errors)) return 0;
  const std::uint8_t eventSeed = size ? data[0] : 0;
  const bool writes = Run().model.output.writeCount != 0;
  const Trace flat = RunBriefly(eventSeed);
  if (writes) return 0;
  engine::Compile(Run(), values, model);
  Run().flatCodeAllowed = false;
  const Trace interpreted = RunBriefly(eventSeed);
  Run().flatCodeAllowed = true;
  if (flat != interpreted) std::abort();
  return 0;
}
