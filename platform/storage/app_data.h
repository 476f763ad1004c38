#pragma once

#include <QString>

namespace kelo {

// The per-user application-data folder (created when missing). Stores receive this path
// from the composition root; nothing below it looks it up again.
QString defaultAppDataFolder();

}  // namespace kelo
