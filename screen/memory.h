// Memory that runs out outside a model's arena ends the program in order.
// (A request in the arena never stops it: it lowers the arena's memory flag,
// which the compiler and the run look at.)
#pragma once

namespace vimra::screen {

// A failed request outside the arena (anywhere std::bad_alloc would come
// from) ends the program through ending, which must not return. A reserve
// kept here is given back first, so that the ending has memory to work
// with; should the ending itself run out, the message goes to standard
// error and the program ends with code 1.
void InstallOutOfMemoryEnd(void (*ending)());

}  // namespace vimra::screen
