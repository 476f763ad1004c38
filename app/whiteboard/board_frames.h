#pragma once

#include "app/foundation/json.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace kelo {

// The meeting board topic and its message bounds.
inline constexpr char kBoardTopic[] = "kelo.whiteboard.v2";
inline constexpr int kBoardMessageVersion = 2;
inline constexpr qsizetype kMaxBoardFrameBytes = 12288;
inline constexpr qsizetype kMaxBoardControlBytes = 1024;
inline constexpr qsizetype kBoardChunkBytes = 7000;
inline constexpr qsizetype kMaxChunkDataChars = 9400;
inline constexpr qsizetype kMaxSnapshotBytes = 262144;
inline constexpr qsizetype kMaxUpdateBytes = 65536;
inline constexpr int kMaxBoardNesting = 12;

// A new transfer, request, proposal or epoch identifier (a lower-case version-4 UUID).
QString newBoardRequestId();
// A JSON text holding a lower-case 8-4-4-4-12 identifier.
bool isBoardRequestId(const Json& value);
// A finite JSON number with an integral value of magnitude at most 2^53 - 1.
bool isSafeInteger(const Json& value);
// A JSON number equal to 2 (2.0 included).
bool isVersionTwo(const Json& value);

// Scans JSON text outside string literals; throws FormatError "Whiteboard nesting limit."
// when brackets nest deeper than 12 or close more than they open.
void checkBoardNesting(std::string_view text);

// Strict UTF-8, the nesting check, then the JSON reader. Throws FormatError for bad UTF-8
// or nesting and Json::exception for text that is not JSON (or numbers past a double).
Json decodeBoardJson(std::string_view bytes);

// The number of frames for a payload of `total` bytes: ceil(total / 7,000).
qint64 boardChunkCount(qint64 total);

// One chunk frame of a transfer, encoded; throws FormatError "Whiteboard frame limit."
// when it exceeds 12,288 bytes.
QByteArray encodeBoardChunk(const QString& id, qint64 part, qint64 parts,
                            const std::string& payload, const Json& meta);

// Standard base64 with "=" padding and nothing else; the decoded bytes or nothing.
std::optional<QByteArray> decodeStrictBase64(const std::string& data);

}  // namespace kelo
