#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <string>

namespace kelo {

// The failure of a remote call, raised on the caller. A handler raises it to answer with
// its own code and message, which reach the caller unchanged; the codes below are the
// media-room library's own.
class RemoteCallError : public std::exception {
public:
    static constexpr int unsupportedMethod = 1400;
    static constexpr int recipientNotFound = 1401;
    static constexpr int requestPayloadTooLarge = 1402;
    static constexpr int unsupportedServer = 1403;
    static constexpr int unsupportedVersion = 1404;
    static constexpr int applicationError = 1500;
    static constexpr int connectionTimeout = 1501;
    static constexpr int responseTimeout = 1502;
    static constexpr int recipientDisconnected = 1503;
    static constexpr int responsePayloadTooLarge = 1504;
    static constexpr int sendFailed = 1505;

    RemoteCallError(QString message, int code);

    // The library's error for one of its own codes, with its standard message.
    static RemoteCallError builtIn(int code);

    const QString& message() const noexcept { return message_; }
    int code() const noexcept { return code_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    QString message_;
    int code_;
    std::string text_;
};

// The largest request or response payload, in UTF-8 bytes.
inline constexpr int maxRemoteCallPayloadBytes = 15'360;
// How long a caller waits for the callee to confirm it received the request.
inline constexpr std::chrono::milliseconds remoteCallAckTimeout{7'000};
inline constexpr std::chrono::milliseconds defaultRemoteCallResponseTimeout{15'000};
// Servers before this version do not route remote calls.
inline constexpr const char* minimumRemoteCallServerVersion = "1.8.0";

// One request as its handler receives it.
struct RpcInvocationData {
    QString requestId;
    QString callerIdentity;
    QString method;
    QString payload;
    std::chrono::milliseconds responseTimeout;
};

// Answers one request with the response payload, or raises RemoteCallError; any other
// exception reaches the caller as applicationError.
using RpcHandler = std::function<QCoro::Task<QString>(RpcInvocationData)>;

struct PerformRpcParams {
    QString destinationIdentity;
    QString method;
    QString payload;
    std::chrono::milliseconds responseTimeout = defaultRemoteCallResponseTimeout;
};

}  // namespace kelo
