#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The persistent key-value store behind the settings. Every value is kept as text; the typed readers
// parse it, and a text that does not parse as the asked type reads as absent, so the caller's default holds.
// Lives on the main thread.
class UserDefaults
{
public:
    virtual ~UserDefaults() = default;

    // The stored text of the key, or nothing when the key is absent or holds no plain text.
    virtual std::optional<QString> textForKey(const QString& key) const = 0;
    // Stores the text under the key: read back at once, and on its way to the disk.
    virtual void setText(const QString& key, const QString& text) = 0;

    // "true"/"false", or the numbers 1/0.
    std::optional<bool> boolForKey(const QString& key) const;
    // Finite numbers only: an infinity or NaN, or a number beyond the type's range, reads as absent.
    std::optional<double> doubleForKey(const QString& key) const;
    std::optional<float> floatForKey(const QString& key) const;
    // A decimal integer; one beyond the 64-bit range saturates at the nearer limit.
    std::optional<qint64> integerForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const { return textForKey(key); }

    void setBool(const QString& key, bool value);
    // Written in the shortest form that reads back as exactly the same number.
    void setDouble(const QString& key, double value);
    void setFloat(const QString& key, float value);
    void setInteger(const QString& key, qint64 value);
    void setString(const QString& key, const QString& value) { setText(key, value); }
};
