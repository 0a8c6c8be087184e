#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether this machine's model has a lid-angle sensor: supported (with its marketing name), unsupported
// (with the reason), or unknown (with the identifier). Two values are equal when case and text are.
class LidAngleHardwareSupport
{
public:
    enum class Case
    {
        supported,
        unsupported,
        unknown
    };

    static LidAngleHardwareSupport supported(std::string model) { return {Case::supported, std::move(model)}; }
    static LidAngleHardwareSupport unsupported(std::string reason) { return {Case::unsupported, std::move(reason)}; }
    static LidAngleHardwareSupport unknown(std::string modelIdentifier)
    {
        return {Case::unknown, std::move(modelIdentifier)};
    }

    // The supported-models table first, then the unsupported rules in order, else unknown.
    static LidAngleHardwareSupport forModel(const std::string& modelIdentifier);
    // The marketing name of a model known to have the sensor.
    static std::optional<std::string> supportedModelName(std::string_view modelIdentifier);
    // The first unsupported rule that matches, as its reason sentence.
    static std::optional<std::string> unsupportedReason(std::string_view modelIdentifier);

    Case kind() const { return m_case; }
    // The model name, the reason or the identifier, as the case holds.
    const std::string& text() const { return m_text; }
    std::string description() const;

    friend bool operator==(const LidAngleHardwareSupport&, const LidAngleHardwareSupport&) = default;

private:
    LidAngleHardwareSupport(Case kind, std::string text)
        : m_case(kind)
        , m_text(std::move(text))
    {}

    Case m_case;
    std::string m_text;
};
