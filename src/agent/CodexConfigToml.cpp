#include "agent/CodexConfigToml.h"

#include <toml++/toml.h>

namespace {

// The agent keeps its trust in each hook under `hooks.state`; every other member of `hooks` is a hook
// event (or something the agent would take as one) that is not ours.
bool hasUserHooks(const toml::table& root)
{
    const toml::node* hooks = root.get("hooks");
    if (!hooks)
        return false;
    const toml::table* table = hooks->as_table();
    if (!table)
        return true;
    for (const auto& [key, value] : *table) {
        if (key.str() != "state")
            return true;
    }
    return false;
}

QString describe(const toml::parse_error& error)
{
    const toml::source_position where = error.source().begin;
    return QStringLiteral("line ") + QString::number(where.line) + QStringLiteral(", column ") +
           QString::number(where.column) + QStringLiteral(": ") +
           QString::fromUtf8(error.description().data(), qsizetype(error.description().size()));
}

} // namespace

CodexConfigToml::Reading CodexConfigToml::read(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    try {
        const toml::table root = toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
        return {std::nullopt, hasUserHooks(root)};
    } catch (const toml::parse_error& error) {
        return {describe(error), false};
    }
}
