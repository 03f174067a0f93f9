// How long the download server takes to turn a token away, by how much of a real token
// the guess shares: none of it, half, all but the last digit; an expired token; a token
// of the wrong length. A wrong guess must take the same time however close it came.
//   download_token_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "download_server.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using velano::sharing::DownloadServer;
using velano::sharing::DownloadSettings;

// A server on loopback with a busy day's visits; the token of one of them.
struct Served {
    std::unique_ptr<DownloadServer> server;
    std::string token;

    Served()
    {
        DownloadSettings settings;
        settings.address = "127.0.0.1";
        settings.port = 0;
        server = std::make_unique<DownloadServer>(settings);
        const auto now = std::chrono::system_clock::now();
        for (int i = 0; i < 100; ++i) {
            const std::string url = server->publish({"/nonexistent/photo" + std::to_string(i) + ".jpg"}, now);
            if (i == 50)
                token = url.substr(url.rfind('/') + 1);
        }
    }
};

Served &served()
{
    static Served s;
    return s;
}

// The stored token with every digit from `matching` on changed.
std::string guess(const std::string &token, size_t matching)
{
    std::string g = token;
    for (size_t i = matching; i < g.size(); ++i)
        g[i] = g[i] == 'f' ? '0' : 'f';
    return g;
}

void WrongToken(benchmark::State &state)
{
    const std::string url = "/p/" + guess(served().token, static_cast<size_t>(state.range(0)));
    const auto now = std::chrono::system_clock::now();
    for (auto _ : state) {
        DownloadServer::Answer a = served().server->answer("GET", url, now);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(WrongToken)->ArgName("matching_digits")->Arg(0)->Arg(16)->Arg(31);

void ExpiredToken(benchmark::State &state)
{
    const std::string url = "/p/" + served().token;
    const auto later = std::chrono::system_clock::now() + std::chrono::hours(25);
    for (auto _ : state) {
        DownloadServer::Answer a = served().server->answer("GET", url, later);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(ExpiredToken);

void ShortToken(benchmark::State &state)
{
    const std::string url = "/p/" + served().token.substr(0, 31);
    const auto now = std::chrono::system_clock::now();
    for (auto _ : state) {
        DownloadServer::Answer a = served().server->answer("GET", url, now);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(ShortToken);

} // namespace

BENCHMARK_MAIN();
