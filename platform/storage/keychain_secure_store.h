#pragma once

#include "platform/storage/secure_store.h"

namespace kelo {

// The operating system's secret storage through QtKeychain (the Secret Service on Linux,
// the Credential Store on Windows). Entries are filed under the options' service name.
// Jobs are awaited, never waited for, and the library's plain-text fallback stays off.
class KeychainSecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key, SecureStoreOptions options) override;
    QCoro::Task<void> write(QString key, QString value, SecureStoreOptions options) override;
    QCoro::Task<void> remove(QString key, SecureStoreOptions options) override;
};

}  // namespace kelo
