#include "platform/media/remote_call.h"

namespace kelo {

RemoteCallError::RemoteCallError(QString message, int code)
    : message_(std::move(message)), code_(code), text_(message_.toStdString()) {}

RemoteCallError RemoteCallError::builtIn(int code) {
    switch (code) {
        case unsupportedMethod:
            return {QStringLiteral("Method not supported at destination"), code};
        case recipientNotFound:
            return {QStringLiteral("Recipient not found"), code};
        case requestPayloadTooLarge:
            return {QStringLiteral("Request payload too large"), code};
        case unsupportedServer:
            return {QStringLiteral("RPC not supported by server"), code};
        case unsupportedVersion:
            return {QStringLiteral("Unsupported RPC version"), code};
        case applicationError:
            return {QStringLiteral("Application error in method handler"), code};
        case connectionTimeout:
            return {QStringLiteral("Connection timeout"), code};
        case responseTimeout:
            return {QStringLiteral("Response timeout"), code};
        case recipientDisconnected:
            return {QStringLiteral("Recipient disconnected"), code};
        case responsePayloadTooLarge:
            return {QStringLiteral("Response payload too large"), code};
        case sendFailed:
            return {QStringLiteral("Failed to send"), code};
        default:
            break;
    }
    return {QStringLiteral("Remote call failed"), code};
}

}  // namespace kelo
