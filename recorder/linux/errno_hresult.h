#pragma once

#include "recorder/core/failure.h"

namespace kelo::recorder {

// The recorder reports Win32-style codes on every platform: an errno value becomes the
// matching Win32 error as an HRESULT, or 0x80004005 where Windows has no counterpart.
HResult hresultFromErrno(int error);

// An FFmpeg result: AVERROR(errno) as above, any other failure 0x80004005.
HResult hresultFromAvError(int result);

}  // namespace kelo::recorder
