#include "platform/hid/SysfsMachineModelSource.h"

#include <QString>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bytes before the first zero byte as UTF-8 (invalid sequences replaced), without control characters
// (the firmware's text ends in a newline and is logged as it stands) and without surrounding spaces.
std::string cleaned(const std::string& raw)
{
    const std::string beforeZero = raw.substr(0, raw.find('\0'));
    QString text = QString::fromUtf8(beforeZero.data(), static_cast<qsizetype>(beforeZero.size()));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text.trimmed().toStdString();
}

} // namespace

SysfsMachineModelSource::SysfsMachineModelSource(std::filesystem::path sysfsRoot)
    : m_sysfsRoot(std::move(sysfsRoot))
{}

std::string SysfsMachineModelSource::modelIdentifier() const
{
    for (const auto& path : {m_sysfsRoot / "class" / "dmi" / "id" / "product_name",
                             m_sysfsRoot / "firmware" / "devicetree" / "base" / "model"}) {
        if (auto raw = readFile(path)) {
            std::string identifier = cleaned(*raw);
            if (!identifier.empty())
                return identifier;
        }
    }
    return {};
}
