#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace kelo::recorder {

// A 32-bit HRESULT kept as its bit pattern, so that it prints the same on every platform.
using HResult = std::uint32_t;

inline constexpr HResult kFail = 0x80004005;  // unspecified failure
inline constexpr HResult kNotImplemented = 0x80004001;
inline constexpr HResult kInvalidArgument = 0x80070057;
inline constexpr HResult kOutOfMemory = 0x8007000E;
inline constexpr HResult kBufferOverflow = 0x8007006F;

// The Win32 error as an HRESULT: the error's low 16 bits in the Win32 facility; a value of
// 0 or less (taken as signed) is already an HRESULT and stays as it is.
constexpr HResult hresultFromWin32(std::uint32_t error) {
    if (static_cast<std::int32_t>(error) <= 0) return error;
    return 0x80070000u | (error & 0xFFFFu);
}

// Which step of a recording failed. Every name is a string literal, so a stage can be kept
// as a view for the life of the process.
namespace stage {
inline constexpr std::string_view localOutputPath = "local_output_path";
inline constexpr std::string_view localOutputFolder = "local_output_folder";
inline constexpr std::string_view newOutputFile = "new_output_file";
inline constexpr std::string_view comInitialize = "com_initialize";
inline constexpr std::string_view mediaFoundation = "media_foundation";
inline constexpr std::string_view displayUnavailable = "display_unavailable";
inline constexpr std::string_view displayBuffer = "display_buffer";
inline constexpr std::string_view displayCapture = "display_capture";
inline constexpr std::string_view encoderAttributes = "encoder_attributes";
inline constexpr std::string_view mp4File = "mp4_file";
inline constexpr std::string_view videoType = "video_type";
inline constexpr std::string_view videoStream = "video_stream";
inline constexpr std::string_view videoInput = "video_input";
inline constexpr std::string_view videoConverter = "video_converter";
inline constexpr std::string_view audioType = "audio_type";
inline constexpr std::string_view audioStream = "audio_stream";
inline constexpr std::string_view audioInput = "audio_input";
inline constexpr std::string_view audioConverter = "audio_converter";
inline constexpr std::string_view encoderStart = "encoder_start";
inline constexpr std::string_view sample = "sample";
inline constexpr std::string_view sampleBuffer = "sample_buffer";
inline constexpr std::string_view sampleLock = "sample_lock";
inline constexpr std::string_view sampleUnlock = "sample_unlock";
inline constexpr std::string_view sampleLength = "sample_length";
inline constexpr std::string_view sampleTime = "sample_time";
inline constexpr std::string_view sampleDuration = "sample_duration";
inline constexpr std::string_view encoderWrite = "encoder_write";
inline constexpr std::string_view mp4Finalize = "mp4_finalize";
inline constexpr std::string_view audioDevices = "audio_devices";
inline constexpr std::string_view systemAudioDevice = "system_audio_device";
inline constexpr std::string_view microphoneDevice = "microphone_device";
inline constexpr std::string_view audioActivate = "audio_activate";
inline constexpr std::string_view audioFormat = "audio_format";
inline constexpr std::string_view audioInitialize = "audio_initialize";
inline constexpr std::string_view audioCapture = "audio_capture";
inline constexpr std::string_view audioStart = "audio_start";
inline constexpr std::string_view audioPacket = "audio_packet";
inline constexpr std::string_view audioBuffer = "audio_buffer";
inline constexpr std::string_view audioRelease = "audio_release";
inline constexpr std::string_view audioBacklog = "audio_backlog";
}  // namespace stage

// The one error record of the recorder: the failed step and its result code.
class Failure : public std::exception {
public:
    Failure(std::string_view stage, HResult code) : stage_(stage), code_(code) {}

    std::string_view stage() const { return stage_; }
    HResult code() const { return code_; }
    const char* what() const noexcept override { return stage_.data(); }

private:
    std::string_view stage_;
    HResult code_;
};

// Raises `stage` with `code` when `code` is a failing HRESULT (its top bit set).
inline void throwIfFailed(HResult code, std::string_view stage) {
    if (code & 0x80000000u) throw Failure(stage, code);
}

// "0x" and the lower-case hexadecimal digits of `code`, without leading zeros.
std::string formatHResult(HResult code);

}  // namespace kelo::recorder
