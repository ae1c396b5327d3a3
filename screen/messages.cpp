/*
 * Turns an error code into the one or two lines shown to the user, choosing between the
 * workbench's own texts and the engine's run-time messages by the code's low byte.
 */
#include "screen/messages.h"

#include <string_view>
#include <utility>

#include "engine/faults.h"

namespace vimra::screen {

namespace {

// Codes without a case, such as CompileErrorList, get the default text. The escapes are code page
// 865 letters; a hex escape takes in every hex digit after it, so a letter a to f right behind one
// needs a split literal.
MessageText WorkbenchMessage(std::uint8_t code) {
  switch (code) {
    case NoModel: return {" Ingen model i lageret.", ""};
    case MemoryShort: return {" For lidt lager.", ""};
    case NoAbscissa: return {" Der er ikke valgt nogen abscisse.", ""};
    case DirectoryMissing: return {" Kataloget findes ikke.", ""};
    case IllegalName: return {" Illegalt filnavn.", ""};
    case ReadFailed: return {" Fejl ved l\x91sning af fil.", ""};
    case WriteFailed: return {" Fejl ved skrivning af fil.", ""};
    case TextHasErrors: return {" Der er fejl i teksten - pas p\x86!", ""};
    case TextTooLong: return {" Teksten er for lang - noget er slettet.", ""};
    case JoinBelowTooLong: return {" Kan ikke sammens\x91tte linjerne -", " linjen under er for lang."};
    case JoinAboveTooLong: return {" Kan ikke sammens\x91tte linjerne -", " linjen over er for lang."};
    case DeleteFailed: return {" Fejl p\x86 disk(ett)en. Modellen slettet ?", ""};
    case WriteDeferred: return {" Modellen kom ikke helt p\x86 plads -", " det sker ved n\x91ste start."};
    case FileTooLarge: return {" Filen er for stor til en modeltekst.", ""};
    default: return {" Illegal fejl. Kontakt programm\x9bren.", ""};
  }
}

}  // namespace

MessageText ErrorMessageText(std::uint16_t code) {
  const auto low = static_cast<std::uint8_t>(code & 0xFF);
  // The workbench's codes are whole words 1..16: a low byte beside a
  // run-time number is neither kind, and 4 names nothing.
  if (low != 0) return WorkbenchMessage(code > 0xFF ? std::uint8_t{4} : low);
  engine::RunTimeText text = engine::RunTimeMessage(static_cast<std::uint8_t>(code >> 8));
  return {std::move(text.first), std::move(text.second)};
}

}  // namespace vimra::screen
