// The names of a compiled model: the name table of plain variables and
// tables, the parameters of the function being compiled, the user functions
// and the table descriptors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/lexer.h"
#include "platform/heap.h"
#include "platform/real6.h"

namespace vimra::lang {

struct StatementNode;
struct CompileContext;
struct CompiledModel;
struct TableSource;

inline constexpr int MaxNames = 35;
inline constexpr int MaxFunctions = 15;
inline constexpr int MaxTableSize = 10919;

enum NameKind : std::uint8_t {
  PlainVariable = 0,
  TableName = 1,
};

struct NameTableRecord {
  std::array<std::string, MaxNames + 1> names;  // entry 0 unused
  std::array<std::uint8_t, MaxNames + 1> kinds{};
  std::uint8_t globalCount = 0;
  // Entries localsBase+1..35 are the parameters of the function being
  // compiled, the first parameter in entry 35.
  std::uint8_t localsBase = MaxNames;
};

struct FunctionEntry {
  std::string name;
  StatementNode* entry = nullptr;  // the function's NULL node
  std::uint8_t paramCount = 0;
};
struct FunctionTableRecord {
  std::array<FunctionEntry, MaxFunctions + 1> entries;  // entry 0 unused
  int count = 0;
};

// Where a table's first contents come from.
enum class TableSourceKind : std::uint8_t {
  Zero,         // every element 0
  Initializer,  // the numbers of an initializer list in the model text
  TableFile,    // the last table of a READ: its file fills the whole statement
  SharedRead,   // another table of a READ, filled when the last one is read
};

// One heap block: this header, then room for the elements.
struct TableDescriptor {
  TableSourceKind sourceKind = TableSourceKind::Zero;
  // The initializer list: from the first character after its "(" to the end
  // of the text it stands in. Read right after compilation, while the text
  // is unchanged.
  const char* initializer = nullptr;
  const char* textEnd = nullptr;
  TableSource* file = nullptr;  // the source of a TableFile table
  std::uint16_t size = 0;  // elements in use
  std::uint16_t room = 0;  // elements the block holds; size never exceeds it
  platform::Real6* values = nullptr;

  platform::Real6& Element(int k) { return values[k - 1]; }  // 1..size
  const platform::Real6& Element(int k) const { return values[k - 1]; }
};

void ResetNames(NameTableRecord& names);
std::uint8_t AddName(NameTableRecord& names, std::string_view name, std::uint8_t kind);
std::uint8_t FindName(const NameTableRecord& names, std::string_view name);
std::uint8_t KindOf(const NameTableRecord& names, std::uint8_t number);
// Finds or adds the name; a full table abandons the text.
std::uint8_t DeclareName(CompileContext& ctx, std::string_view name, std::uint8_t kind);
bool AddLocal(NameTableRecord& names, std::string_view name);
int FindLocal(const NameTableRecord& names, std::string_view name);  // 1 for the first parameter, 0 if none
void EndLocals(NameTableRecord& names);

void ClearFunctions(FunctionTableRecord& functions);
bool FunctionRoom(const FunctionTableRecord& functions);
void AddFunction(FunctionTableRecord& functions, std::string_view name, StatementNode* entry, std::uint8_t paramCount);
int FindFunction(const FunctionTableRecord& functions, std::string_view name);  // index, 0 if none

// A descriptor in the arena with room for the given number of elements, all
// 0, size set to room; nullptr when memory is short.
TableDescriptor* NewTableDescriptor(platform::Arena& arena, int room);

// Fills every declared table from its source, right after compilation;
// failed tells whether a table file could not be read.
void LoadTableContents(CompiledModel& model, bool& failed);
void ParseNumberList(TableDescriptor& table);

}  // namespace vimra::lang
