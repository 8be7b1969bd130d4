// Text from a patch or a file name, made safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace dv::patch {

// Printable ASCII and well-formed UTF-8 of printable characters as they
// are; every other byte as \xNN: C0 controls, DEL, the C1 controls in
// either encoding, the invisible format characters, malformed UTF-8.
std::string Escaped(std::string_view s);

// Escaped and in double quotes, cut after `longest` characters.
std::string Quoted(std::string_view s, std::size_t longest = 60);

}  // namespace dv::patch
