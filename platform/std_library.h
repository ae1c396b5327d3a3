// The parts of the C++ library the numbers need that the browser
// toolchain's library still lacks: bit_cast and the floating-point to_chars
// and from_chars. Whoever uses them includes this instead of <bit> and
// <charconv>; in the browser build it adds the stand-ins of
// platform/web/compat.h.
#pragma once

#include <bit>
#include <charconv>

#if defined(__EMSCRIPTEN__)
#include "platform/web/compat.h"
#endif
