// Everything one model owns, from its first compilation on: the arena its
// nodes live in, its names and tables, the roots of its chains and its
// table-file output. Nothing of a model lives anywhere else, so two models
// in one program never meet.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lang/names.h"
#include "lang/nodes.h"
#include "lang/options.h"
#include "lang/table_files.h"
#include "platform/heap.h"

namespace vimra::lang {

struct CompiledModel {
  CompiledModel() = default;
  CompiledModel(const CompiledModel&) = delete;
  CompiledModel& operator=(const CompiledModel&) = delete;

  Options options;
  platform::Arena arena;
  NameTableRecord names;
  FunctionTableRecord functions;
  // tables[n] is the descriptor of table n, nullptr until it is declared.
  std::array<TableDescriptor*, MaxNames + 1> tables{};
  ModelRoots roots;
  TableOutput output;
  // The ends of THEN parts, finished when both texts are compiled: each then
  // leads to the statement after its IF.
  std::vector<StatementNode*> ifFixups;
  // Where the arena stood before the last compilation, which the next one
  // goes back to.
  platform::HeapMark compileMark;
  bool haveMark = false;
  // RANDOM's sequence, started anew from the clock by every compilation.
  std::uint32_t randomState = 0;
};

}  // namespace vimra::lang
