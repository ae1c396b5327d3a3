// What the browser toolchain's C++ library still lacks, given in its own
// terms so that the sources compile unchanged. Included by the sources that
// use it, in the browser build only.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

// Only the scientific and the general form with a precision are used,
// which are printf's %e and %g. The program never sets a locale, so
// printf's and strtod's decimal point is the C one.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  const char* const form = format == chars_format::general ? "%.*g" : "%.*e";
  const int length = std::snprintf(first, static_cast<std::size_t>(last - first), form, precision, value);
  if (length < 0 || length >= last - first) return {last, errc::value_too_large};
  return {first + length, errc()};
}

// The callers hand over a checked decimal text (digits, a point, an
// exponent), so what strtod reads beyond from_chars (blanks, hex, inf) never
// reaches it.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = read;
  return {stop, errc()};
}

}  // namespace std
