/*
 * Formats each message as one prefixed line and passes it to the installed sink or, without one,
 * to standard error. Control characters are escaped first, so a message cannot break into several
 * lines, and a single mutex covers both the sink and the output.
 */
#include "common/Diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace Diagnostics {
namespace {

constexpr std::string_view prefix = "[Bonkly] ";

// Created on first use, so logging also works during static initialization.
std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Sink& currentSink()
{
    static Sink sink;
    return sink;
}

void writeAll(std::string_view line)
{
    while (!line.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        line.remove_prefix(static_cast<size_t>(written));
    }
}

} // namespace

std::string escapeControlCharacters(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text intact.
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
        }
    }
    return out;
}

void log(std::string_view message)
{
    std::string line;
    line.reserve(prefix.size() + message.size() + 1);
    line += prefix;
    line += escapeControlCharacters(message);
    line += '\n';

    // Held while the sink runs, so a sink must not call log() or setSink(): the mutex is not
    // recursive.
    std::lock_guard lock(sinkMutex());
    if (currentSink())
        currentSink()(line);
    else
        writeAll(line);
}

void setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

} // namespace Diagnostics
