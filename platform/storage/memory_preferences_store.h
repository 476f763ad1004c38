#pragma once

#include "platform/storage/preferences_store.h"

#include <QSet>
#include <QVariant>

#include <map>

namespace kelo {

// Preferences held in memory, for tests; writes can be made to fail, for one key or all.
class MemoryPreferencesStore final : public PreferencesStore {
public:
    std::optional<QString> getString(const QString& key) const override;
    std::optional<bool> getBool(const QString& key) const override;
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> setBool(QString key, bool value) override;
    QCoro::Task<void> remove(QString key) override;

    // Writes (and removals) of `key`, or of every key when empty, throw PreferencesError.
    void failWrites(const QString& key = {});
    void clearFailures() { failing_.clear(); }

    const std::map<QString, QVariant>& values() const { return values_; }
    void setValue(const QString& key, const QVariant& value) { values_[key] = value; }
    // Keys in the order they were written.
    const QStringList& writeLog() const { return writeLog_; }

private:
    void checkWritable(const QString& key);

    std::map<QString, QVariant> values_;
    QSet<QString> failing_;
    QStringList writeLog_;
};

}  // namespace kelo
