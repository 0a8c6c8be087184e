#pragma once

#include <mutex>
#include <string>
#include <vector>

// Collects the diagnostic lines written while it lives, instead of letting them reach stderr.
class DiagnosticsCapture
{
public:
    DiagnosticsCapture();
    ~DiagnosticsCapture();
    DiagnosticsCapture(const DiagnosticsCapture&) = delete;
    DiagnosticsCapture& operator=(const DiagnosticsCapture&) = delete;

    // The messages so far, without the "[Bonkly] " prefix and the newline.
    std::vector<std::string> lines() const;
    // The exact bytes that would have been written.
    std::string raw() const;
    bool contains(const std::string& message) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::string m_raw;
};
