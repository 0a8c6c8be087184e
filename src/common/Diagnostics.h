#pragma once

#include <functional>
#include <string>
#include <string_view>

// Diagnostic lines on stderr: "[Bonkly] " + message + "\n", written in one write(2) so lines from
// several threads never interleave. There are no levels and no log file.
namespace Diagnostics {

// Writes one line; control characters in the message are escaped first.
void log(std::string_view message);

// The message as it is written: control characters as \n, \r, \t or \xHH, backslashes kept as they are.
std::string escapeControlCharacters(std::string_view text);

// While a sink is installed, finished lines (with prefix and newline) go to it instead of stderr.
// Tests use this through test_support's DiagnosticsCapture; the sink may be called from any thread.
using Sink = std::function<void(std::string_view line)>;
void setSink(Sink sink);

} // namespace Diagnostics
