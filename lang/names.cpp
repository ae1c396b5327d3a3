/*
 * Keeps the names a model text declares and gives its tables their memory and first values.
 * Variables and tables fill one array from entry 1 upwards while the parameters of the function
 * being compiled fill it from entry 35 downwards, so both draw on the same free entries. Lookups
 * answer a number, with 0 for not found, so numbering starts at 1. Table descriptors are allocated
 * first; their contents follow in a separate pass over the model's tables.
 */
#include "lang/names.h"

#include <algorithm>

#include "lang/compile_context.h"
#include "lang/compiled_model.h"
#include "lang/table_files.h"
#include "platform/danish_case.h"
#include "platform/heap.h"

namespace vimra::lang {

namespace {

// Applied both when a name is stored and when it is looked up, so names that agree in their first
// 15 characters are one name.
std::string Cut(std::string_view name) { return std::string(name.substr(0, NameLength)); }

}  // namespace

void ResetNames(NameTableRecord& names) {
  names.localsBase = MaxNames;
  names.names[MaxNames].clear();
  names.kinds.fill(PlainVariable);
  names.globalCount = 0;
}

// Stores the name as given, while FindName searches for its capitals, so a name must arrive in
// capitals to be found again. Duplicates are not checked here.
std::uint8_t AddName(NameTableRecord& names, std::string_view name, std::uint8_t kind) {
  // The array is full when its two ends meet: with three parameters localsBase is 32, and global
  // number 32 is the last one taken.
  if (names.globalCount >= names.localsBase) return 0;
  const std::uint8_t n = ++names.globalCount;
  names.names[n] = Cut(name);
  names.kinds[n] = kind;
  return n;
}

std::uint8_t FindName(const NameTableRecord& names, std::string_view name) {
  const std::string wanted = Cut(platform::UpCaseDanish(name));
  for (int n = names.globalCount; n >= 1; --n)
    if (names.names[static_cast<std::size_t>(n)] == wanted) return static_cast<std::uint8_t>(n);
  return 0;
}

std::uint8_t KindOf(const NameTableRecord& names, std::uint8_t number) {
  return number <= MaxNames ? names.kinds[number] : static_cast<std::uint8_t>(PlainVariable);
}

std::uint8_t DeclareName(CompileContext& ctx, std::string_view name, std::uint8_t kind) {
  NameTableRecord& names = ctx.model->names;
  std::uint8_t n = FindName(names, name);
  if (n == 0) n = AddName(names, name, kind);
  if (n == 0) throw CompileAbort{NamesFull};
  // A clash of kinds is reported, but the existing number is still returned so that compilation
  // can go on.
  if (names.kinds[n] != kind) {
    ReportError(ctx,
                kind == TableName ? "Navn allerede erkl\x91ret som alm. variabel."
                                  : "Dette er en tabel - ikke en alm. variabel.",
                true);
  }
  return n;
}

bool AddLocal(NameTableRecord& names, std::string_view name) {
  if (names.localsBase <= names.globalCount) return false;
  names.names[names.localsBase] = Cut(name);
  --names.localsBase;
  return true;
}

int FindLocal(const NameTableRecord& names, std::string_view name) {
  const std::string wanted = Cut(name);
  // With three parameters the scan runs over entries 33, 34 and 35, and a match in 33 answers 36 -
  // 33 = 3. Of two equal parameters the later one is found.
  for (int e = names.localsBase + 1; e <= MaxNames; ++e)
    if (names.names[static_cast<std::size_t>(e)] == wanted) return MaxNames + 1 - e;
  return 0;
}

void EndLocals(NameTableRecord& names) {
  names.localsBase = MaxNames;
  names.names[MaxNames].clear();
}

void ClearFunctions(FunctionTableRecord& functions) { functions.count = 0; }

bool FunctionRoom(const FunctionTableRecord& functions) { return functions.count < MaxFunctions; }

// Does not check the bound itself: FunctionRoom must have answered true first.
void AddFunction(FunctionTableRecord& functions, std::string_view name, StatementNode* entry, std::uint8_t paramCount) {
  FunctionEntry& f = functions.entries[static_cast<std::size_t>(++functions.count)];
  f.name = Cut(name);
  f.entry = entry;
  f.paramCount = paramCount;
}

int FindFunction(const FunctionTableRecord& functions, std::string_view name) {
  const std::string wanted = Cut(name);
  for (int i = functions.count; i >= 1; --i)
    if (functions.entries[static_cast<std::size_t>(i)].name == wanted) return i;
  return 0;
}

TableDescriptor* NewTableDescriptor(platform::Arena& arena, int room) {
  constexpr std::size_t header = (sizeof(TableDescriptor) + alignof(platform::Real6) - 1) /
                                 alignof(platform::Real6) * alignof(platform::Real6);
  const std::size_t elements = static_cast<std::size_t>(std::max(room, 0));
  // An empty table still gets one element, so that values always points
  // into the block.
  const std::size_t held = std::max<std::size_t>(elements, 1);
  void* block = platform::HeapAlloc(arena, header + held * sizeof(platform::Real6));
  if (!block) return nullptr;
  auto* table = new (block) TableDescriptor{};
  table->values = new (static_cast<std::byte*>(block) + header) platform::Real6[held]();
  table->room = static_cast<std::uint16_t>(elements);
  table->size = table->room;
  return table;
}

void ParseNumberList(TableDescriptor& table) {
  const char* cursor = table.initializer;
  const char* end = table.textEnd;
  auto at = [&](const char* p) { return p < end && *p != '\x1a'; };
  for (int k = 1; k <= table.size; ++k) {
    // What the lexer passed over between the numbers: blanks, line ends,
    // commas and comments to the end of their line.
    for (;;) {
      while (at(cursor) && (*cursor == '\n' || *cursor == '\r' || *cursor == ' ' || *cursor == ',')) ++cursor;
      // The skip below stops on the line feed, which the next round passes as a separator, so
      // several comment lines in a row are handled.
      if (!(at(cursor) && *cursor == '/' && at(cursor + 1) && cursor[1] == '/')) break;
      while (at(cursor) && *cursor != '\n') ++cursor;
    }
    std::string number;
    // A closing parenthesis ends a number but is no separator, so the cursor stays on it and any
    // further elements are converted from an empty text.
    while (at(cursor) && *cursor != '\n' && *cursor != '\r' && *cursor != ' ' && *cursor != ')' && *cursor != ',') {
      // A run longer than a string holds keeps its first 255 characters.
      if (number.size() < 255) number += *cursor;
      ++cursor;
    }
    platform::Real6 value;
    if (!platform::TextToReal(number, value)) value = platform::Real6();
    table.Element(k) = value;
  }
}

void LoadTableContents(CompiledModel& model, bool& failed) {
  failed = false;
  for (int n = 1; n <= MaxNames; ++n) {
    TableDescriptor* table = model.tables[static_cast<std::size_t>(n)];
    if (!table) continue;
    switch (table->sourceKind) {
      case TableSourceKind::Zero:
        for (int k = 1; k <= table->size; ++k) table->Element(k) = platform::Real6();
        break;
      case TableSourceKind::Initializer:
        ParseNumberList(*table);
        break;
      case TableSourceKind::TableFile:
        // A failure is remembered, and the remaining tables are still filled.
        if (!ReadTableFile(model, *table)) failed = true;
        break;
      case TableSourceKind::SharedRead:
        break;
    }
  }
}

}  // namespace vimra::lang
