#pragma once

#include <QString>
#include <QStringList>

#include <array>

// What the private media-server setup needs of the hosting computer. The setup guide
// shows these values and the generated setup file opens the same ports, so both read
// them from here and can never disagree.
namespace kelo::server_guide {

// The name of the private Docker Compose file written for a new server.
inline constexpr const char* composeFileName = "kelo-server-compose.yaml";

// The oldest Docker Compose that runs that file.
inline constexpr const char* composeMinimumVersion = "2.23.1";

// Ports the hosting computer must accept from the internet: HTTP for the certificate
// challenge, HTTPS for signalling, and the media server's TCP and UDP fallbacks.
inline constexpr std::array<int, 3> tcpPorts{80, 443, 7881};
inline constexpr std::array<int, 1> udpPorts{7882};

// "80, 443, 7881": the ports as the guide's sentences list them.
template <std::size_t N>
QString portList(const std::array<int, N>& ports) {
    QStringList parts;
    for (int port : ports) parts << QString::number(port);
    return parts.join(QStringLiteral(", "));
}

// The command that starts the server from the folder holding the setup file.
inline QString composeUpCommand() {
    return QStringLiteral("docker compose -f %1 up -d").arg(QLatin1String(composeFileName));
}

}  // namespace kelo::server_guide
