/*
 * Classifies a Mac by its model identifier as supported, unsupported or unknown. A table of exact
 * identifiers gives the display name of supported models; a chain of rules gives the reason for
 * those without the sensor; whatever neither recognizes stays unknown. The table is asked first,
 * so an identifier covered by both would count as supported. At present the two do not overlap, so
 * each lookup used alone agrees with the full classification.
 */
#include "engine/sensors/LidAngleHardwareSupport.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace {

// clang-format off
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> supportedModels = {{
    {"MacBookPro16,1", "MacBook Pro (16-inch, 2019)"},
    {"MacBookPro16,4", "MacBook Pro (16-inch, 2019)"},
    {"MacBookPro18,3", "MacBook Pro (14-inch, 2021)"},
    {"MacBookPro18,4", "MacBook Pro (14-inch, 2021)"},
    {"MacBookPro18,1", "MacBook Pro (16-inch, 2021)"},
    {"MacBookPro18,2", "MacBook Pro (16-inch, 2021)"},
    {"Mac14,9", "MacBook Pro (14-inch, 2023)"},
    {"Mac14,5", "MacBook Pro (14-inch, 2023)"},
    {"Mac14,10", "MacBook Pro (16-inch, 2023)"},
    {"Mac14,6", "MacBook Pro (16-inch, 2023)"},
    {"Mac15,3", "MacBook Pro (14-inch, M3, Nov 2023)"},
    {"Mac15,6", "MacBook Pro (14-inch, M3 Pro, Nov 2023)"},
    {"Mac15,8", "MacBook Pro (14-inch, M3 Max, Nov 2023)"},
    {"Mac15,7", "MacBook Pro (16-inch, M3 Pro, Nov 2023)"},
    {"Mac15,9", "MacBook Pro (16-inch, M3 Max, Nov 2023)"},
    {"Mac15,11", "MacBook Pro (16-inch, M3 Max, Nov 2023)"},
    {"Mac16,1", "MacBook Pro (14-inch, M4, 2024)"},
    {"Mac16,6", "MacBook Pro (14-inch, M4 Pro, 2024)"},
    {"Mac16,8", "MacBook Pro (14-inch, M4 Max, 2024)"},
    {"Mac16,5", "MacBook Pro (16-inch, M4 Pro, 2024)"},
    {"Mac16,7", "MacBook Pro (16-inch, M4 Pro, 2024)"},
    {"Mac16,9", "MacBook Pro (16-inch, M4 Max, 2024)"},
    {"Mac16,10", "MacBook Pro (16-inch, M4 Max, 2024)"},
    {"Mac14,2", "MacBook Air (M2, 2022)"},
    {"Mac14,15", "MacBook Air (15-inch, M2, 2023)"},
    {"Mac16,12", "MacBook Air (13-inch, M4, 2025)"},
    {"Mac16,13", "MacBook Air (15-inch, M4, 2025)"},
}};
// clang-format on

constexpr std::string_view desktopReason = "Desktop Macs do not have a lid angle sensor.";

// Compares whole identifiers. A prefix test on "Mac16,1" would also catch "Mac16,10" and
// "Mac16,12", which are other machines.
bool isOneOf(std::string_view identifier, std::initializer_list<std::string_view> candidates)
{
    return std::find(candidates.begin(), candidates.end(), identifier) != candidates.end();
}

bool startsWithAny(std::string_view identifier, std::initializer_list<std::string_view> prefixes)
{
    return std::any_of(
        prefixes.begin(), prefixes.end(), [&](std::string_view prefix) { return identifier.starts_with(prefix); });
}

// The first matching rule wins. The views returned point to string literals, so they stay valid
// after the call.
std::optional<std::string_view> reasonFor(std::string_view id)
{
    // Case and spelling keep laptops out: neither "MacBookPro16,1" nor "MacBookAir10,1" begins
    // with any of these.
    if (startsWithAny(id, {"Macmini", "MacPro", "iMac"}))
        return desktopReason;
    if (isOneOf(id, {"Mac13,1", "Mac13,2", "Mac14,13", "Mac14,14"}))
        return "Mac Studio does not have a lid angle sensor.";
    // These desktops share the "Mac16," numbering with laptops, so they have to be listed one by
    // one.
    if (isOneOf(id, {"Mac16,2", "Mac16,3", "Mac16,4", "Mac16,11"}))
        return desktopReason;
    if (isOneOf(id,
                {"MacBookPro17,1", "Mac14,7", "MacBookPro15,2", "MacBookPro15,4", "MacBookPro16,2", "MacBookPro16,3"}))
        return "The 13-inch MacBook Pro does not have a lid angle sensor.";
    // A prefix ending in a comma covers a whole generation: "MacBookPro14," matches
    // "MacBookPro14,3". Generation 15 is split instead, because "MacBookPro15,2" and
    // "MacBookPro15,4" get the 13-inch reason above.
    if (startsWithAny(id,
                      {"MacBookPro15,1",
                       "MacBookPro15,3",
                       "MacBookPro14,",
                       "MacBookPro13,",
                       "MacBookPro12,",
                       "MacBookPro11,",
                       "MacBookPro10,"}))
        return "This MacBook Pro predates the lid angle sensor.";
    // The M2 and later models in the table have identifiers such as "Mac14,2", so this prefix does
    // not touch them.
    if (id.starts_with("MacBookAir"))
        return "Only MacBook Air models from M2 onward have a lid angle sensor.";
    // The Air has already returned above, so only the Pro needs excluding. "MacBookPro9,2", which
    // no rule lists, thus falls through and ends as unknown instead of being called a 12-inch
    // MacBook.
    if (id.starts_with("MacBook") && !id.starts_with("MacBookPro"))
        return "The 12-inch MacBook does not have a lid angle sensor.";
    if (id == "Mac17,5")
        return "The MacBook Neo does not have a lid angle sensor.";
    return std::nullopt;
}

} // namespace

LidAngleHardwareSupport LidAngleHardwareSupport::forModel(const std::string& modelIdentifier)
{
    if (auto name = supportedModelName(modelIdentifier))
        return supported(std::move(*name));
    if (auto reason = unsupportedReason(modelIdentifier))
        return unsupported(std::move(*reason));
    // Keeps the identifier itself as the text, so a description can still name the unlisted model,
    // as in "unknown (MacBookPro9,2)".
    return unknown(modelIdentifier);
}

std::optional<std::string> LidAngleHardwareSupport::supportedModelName(std::string_view modelIdentifier)
{
    // Identifiers must match completely and in case; an empty one matches no entry.
    for (const auto& [identifier, name] : supportedModels) {
        if (identifier == modelIdentifier)
            return std::string(name);
    }
    return std::nullopt;
}

std::optional<std::string> LidAngleHardwareSupport::unsupportedReason(std::string_view modelIdentifier)
{
    if (const auto reason = reasonFor(modelIdentifier))
        return std::string(*reason);
    return std::nullopt;
}

std::string LidAngleHardwareSupport::description() const
{
    switch (m_case) {
    case Case::supported:
        return "supported (" + m_text + ")";
    case Case::unsupported:
        return "unsupported (" + m_text + ")";
    // Leaves the switch for the return below it, so every path through the function yields a
    // string.
    case Case::unknown:
        break;
    }
    return "unknown (" + m_text + ")";
}
