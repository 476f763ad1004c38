#pragma once

#include "platform/storage/preferences_store.h"

#include <QSettings>

#include <memory>

namespace kelo {

// The preferences in a QSettings INI file: by default the per-user file of the
// application's organisation and name, or the given file.
class SettingsPreferencesStore final : public PreferencesStore {
public:
    SettingsPreferencesStore();
    explicit SettingsPreferencesStore(const QString& filePath);
    ~SettingsPreferencesStore() override;

    std::optional<QString> getString(const QString& key) const override;
    std::optional<bool> getBool(const QString& key) const override;
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> setBool(QString key, bool value) override;
    QCoro::Task<void> remove(QString key) override;

    QString filePath() const;

private:
    void commit();

    std::unique_ptr<QSettings> settings_;
};

}  // namespace kelo
