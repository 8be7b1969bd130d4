// UTF-8 read one character at a time, strictly: no overlong forms, no
// surrogates, nothing above U+10FFFF. Typed keys on a terminal and in the
// browser and the text patch's report all read UTF-8 here.
#pragma once

#include <cstddef>
#include <string_view>

namespace dv::utf8 {

struct Step {
  enum class Kind {
    Char,     // one character, `length` bytes
    Invalid,  // `length` bytes (at least one) that start no character
    Cut,      // the start of a character the text ends in
  };
  Kind kind;
  std::size_t length;
  char32_t c = 0;  // Char
};

// The character `s` starts with; `s` is not empty.
Step Decode(std::string_view s);

}  // namespace dv::utf8
