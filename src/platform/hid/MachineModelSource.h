#pragma once

#include <string>

// The machine's model identifier, e.g. "MacBookPro18,3". Threads: any.
class MachineModelSource
{
public:
    virtual ~MachineModelSource() = default;

    // The identifier with control characters removed; empty when the machine names none.
    virtual std::string modelIdentifier() const = 0;
};
