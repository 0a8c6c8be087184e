// Paced load on the reaction server from its own process: one connection per request, as the hook script
// makes them, started on a fixed schedule. Each latency runs from the request's scheduled start to the
// end of the answer, so a slow answer also counts against the requests queued behind it.
//   reaction_server_load <port> <requests per second> <seconds>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Sent unchanged with each request, so the requests differ only in when they start.
const std::string body = R"({"event": "PostToolUse", "variant": "testsFailed", "level": 2, "hook": "PostToolUse", )"
                         R"("toolName": "Bash", "summary": "npm test"})";

// Content-Length is counted from the body itself, so the body can be edited without touching the
// headers.
std::string request(int port)
{
    return "POST /reaction HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nAccept-Encoding: identity\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: application/json\r\n\r\n" + body;
}

// One request on a fresh connection; true when the answer was 200.
bool exchange(int port, const std::string& message)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Limits each wait for data to 2 s, so a silent server costs one failed request instead of
    // hanging the run.
    const timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // MSG_NOSIGNAL turns a send to a closed connection into an error return; without it SIGPIPE
    // would end the program. A failed connect or a short send leaves the answer empty, which
    // counts as an error.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == ssize_t(message.size())) {
        char chunk[512];
        ssize_t n = 0;
        // Reads until the server closes the connection, as the end of the answer is not worked out
        // from its headers. A timeout gives -1 and ends the loop too.
        while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
            answer.append(chunk, size_t(n));
    }
    ::close(fd);
    return answer.starts_with("HTTP/1.1 200 OK\r\n") && answer.ends_with("{\"ok\":true}\n");
}

// Takes the value at index p% of the size, rounded down, without interpolating. With 10 ascending
// values p50 is index 5 and p99 is index 9 (from 9.9); the min keeps p = 100 on the last one.
double percentile(const std::vector<double>& sorted, double p)
{
    return sorted[std::min(sorted.size() - 1, size_t(p / 100.0 * double(sorted.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <port> <requests per second> <seconds>\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const double rate = std::atof(argv[2]);
    // A fraction is dropped: 2.5 per second for 3 seconds makes 7 requests.
    const long count = long(rate * std::atof(argv[3]));
    const std::string message = request(port);
    std::vector<double> latencies;
    latencies.reserve(size_t(count));
    long errors = 0;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    // Each start is computed from the common start, so rounding does not add up over the run. At
    // 400 per second request 1000 is due 2.5 s in; with start.tv_nsec at 700000000 that is
    // 3200000000 ns, carried into 3 s and 200000000 ns.
    const auto at = [&](long i) {
        const long ns = start.tv_nsec + long(double(i) * 1e9 / rate);
        return timespec{start.tv_sec + ns / 1000000000, ns % 1000000000};
    };
    for (long i = 0; i < count; ++i) {
        const timespec scheduled = at(i);
        // The deadline is absolute, so a sleep cut short by a signal is simply repeated, and a
        // start already past returns at once.
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &scheduled, nullptr) == EINTR) {
        }
        if (!exchange(port, message))
            ++errors;
        timespec done{};
        ::clock_gettime(CLOCK_MONOTONIC, &done);
        latencies.push_back(double(done.tv_sec - scheduled.tv_sec) * 1e3 +
                            double(done.tv_nsec - scheduled.tv_nsec) / 1e6);
    }
    timespec end{};
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    const double elapsed = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    std::sort(latencies.begin(), latencies.end());
    std::printf("requests %ld  errors %ld  achieved %.0f/s\n", count, errors, double(count) / elapsed);
    std::printf("latency ms  p50 %.3f  p90 %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n",
                percentile(latencies, 50),
                percentile(latencies, 90),
                percentile(latencies, 99),
                percentile(latencies, 99.9),
                latencies.back());
    // 1 means at least one exchange failed; 2 is kept for wrong usage.
    return errors == 0 ? 0 : 1;
}
