/*
 * Installs a sink on construction that appends what Diagnostics hands over to one string, from
 * which the message list is worked out on demand.
 */
#include "support/DiagnosticsCapture.h"

#include "common/Diagnostics.h"

#include <algorithm>

DiagnosticsCapture::DiagnosticsCapture()
{
    Diagnostics::setSink([this](std::string_view line) {
        std::lock_guard lock(m_mutex);
        m_raw += line;
    });
}

DiagnosticsCapture::~DiagnosticsCapture()
{
    // Replaces the sink that holds `this` before the string and mutex it uses are destroyed.
    Diagnostics::setSink({});
}

std::vector<std::string> DiagnosticsCapture::lines() const
{
    static const std::string prefix = "[Bonkly] ";
    // raw() locks and copies, so the splitting below works on a snapshot without holding the
    // mutex.
    const std::string text = raw();
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        if (line.starts_with(prefix))
            line.erase(0, prefix.size());
        result.push_back(std::move(line));
        start = end + 1;
    }
    return result;
}

std::string DiagnosticsCapture::raw() const
{
    std::lock_guard lock(m_mutex);
    return m_raw;
}

bool DiagnosticsCapture::contains(const std::string& message) const
{
    const auto all = lines();
    return std::find(all.begin(), all.end(), message) != all.end();
}

void DiagnosticsCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_raw.clear();
}
