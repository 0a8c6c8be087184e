#pragma once

#include <optional>

// Every enumeration with raw values specialises `allCases` (its cases in their fixed order) and provides
// an overload `rawValue(E)`; `fromRawValue` is then the one look-up from a stored or wire form.
template <class E> inline constexpr auto allCases = nullptr;

template <class E, class Raw> constexpr std::optional<E> fromRawValue(const Raw& raw)
{
    for (const E value : allCases<E>) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}
