#pragma once

#include <QByteArray>
#include <QString>

namespace kelo {

// Where the files under assets/ are read from. The application reads its bundled
// resources; tests hand screens a source of their own.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The bytes of `path` ("assets/privacy/policy.json"); throws IoError when it cannot be
    // read.
    virtual QByteArray read(const QString& path) const = 0;
};

// The assets compiled into the application as Qt resources (":/assets/...").
class BundledAssets final : public AssetSource {
public:
    QByteArray read(const QString& path) const override;
};

// The process-wide bundled source, for composition roots and defaults.
const AssetSource& bundledAssets();

}  // namespace kelo
