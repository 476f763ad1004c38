#pragma once

#include <string>

namespace kelo::recorder {

// Paths and arguments in the operating system's own form: UTF-16 on Windows, bytes
// elsewhere, so that no conversion can change a path on its way to the file system.
#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
using NativeString = std::basic_string<NativeChar>;

}  // namespace kelo::recorder
