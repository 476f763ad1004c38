// The recorder on Windows: a GUI-subsystem program without a window, driven by its command
// line and reporting on standard output. Without "--self-test" it records live until a
// console interrupt (SIGINT or SIGBREAK) or SIGTERM asks it to finish the file.
#include "recorder/core/run_recording.h"
#include "recorder/windows/windows_platform.h"

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <csignal>
#include <string>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from a signal");

extern "C" void requestStop(int) {
    stopRequested.store(true);
}

// Straight to the handle the parent gave, so every line reaches it at once; without one the
// lines go nowhere.
void writeToStandardOutput(std::string_view text) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(output, text.data(), DWORD(text.size()), &written, nullptr) || written == 0)
            return;
        text.remove_prefix(written);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Display sizes in physical pixels.
    SetProcessDPIAware();

    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split) return 2;
    std::vector<std::wstring> arguments;
    for (int i = 1; i < count; ++i) arguments.emplace_back(split[i]);
    LocalFree(split);

    std::signal(SIGINT, requestStop);
    std::signal(SIGBREAK, requestStop);
    std::signal(SIGTERM, requestStop);

    kelo::recorder::StatusLines status(writeToStandardOutput);
    kelo::recorder::WindowsPlatform platform;
    kelo::recorder::PerformanceCounterClock clock;
    return kelo::recorder::recorderMain(arguments, platform, clock, status, stopRequested);
}
