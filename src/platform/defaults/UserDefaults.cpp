/*
 * Converts numbers and truth values to text and back, on top of the virtual textForKey() and
 * setText(). The number readers must use up the whole text, so "12abc" is absent rather than 12.
 * Parsing and formatting ignore the locale, so a decimal point stays a point whatever the user's
 * language.
 */
#include "platform/defaults/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

template <class Number> std::optional<Number> parseFloating(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const std::string bytes = text->toStdString();
    Number value{};
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    // "inf" and "nan" parse without an error, so only the finite check rejects them. A leading
    // space or plus sign already fails in from_chars().
    if (error != std::errc() || end != bytes.data() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <class Number> QString formatShortest(Number value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars() writes no terminating null, so the length comes from its end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

std::optional<bool> UserDefaults::boolForKey(const QString& key) const
{
    const std::optional<QString> text = textForKey(key);
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleForKey(const QString& key) const
{
    return parseFloating<double>(textForKey(key));
}

std::optional<float> UserDefaults::floatForKey(const QString& key) const
{
    return parseFloating<float>(textForKey(key));
}

std::optional<qint64> UserDefaults::integerForKey(const QString& key) const
{
    const std::optional<QString> text = textForKey(key);
    if (!text)
        return std::nullopt;
    const std::string bytes = text->toStdString();
    const char* first = bytes.data();
    const char* last = first + bytes.size();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // On overflow from_chars() still moves past all the digits, so this check comes first:
    // "99999999999999999999" goes on to saturate, while the same digits followed by "x" are
    // absent. An empty text passes here and fails as invalid below.
    if (end != last)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return bytes.front() == '-' ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    if (error != std::errc())
        return std::nullopt;
    return value;
}

void UserDefaults::setBool(const QString& key, bool value)
{
    setText(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void UserDefaults::setDouble(const QString& key, double value)
{
    setText(key, formatShortest(value));
}

void UserDefaults::setFloat(const QString& key, float value)
{
    setText(key, formatShortest(value));
}

void UserDefaults::setInteger(const QString& key, qint64 value)
{
    setText(key, QString::number(value));
}
