// The download server on loopback, asked by libcurl as a phone would, and by hostile
// clients: wrong and expired tokens, climbing paths, a huge URL, many connections.
#include "download_server.h"

#include "support/temp_home.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace velano::sharing {
namespace {

namespace fs = std::filesystem;

struct Reply {
    long status = 0; // 0: no answer (refused or closed)
    std::string body;
};

size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// The log of the installation, all days.
std::string logs(const velano::testing::TempHome &home)
{
    std::string text;
    for (const fs::directory_entry &f : fs::directory_iterator(home.file("logs"))) {
        std::ifstream in(f.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

size_t count(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A GET as a phone makes it; from the given source address (another client) when set.
Reply get(const std::string &url, long timeoutMs = 5000, const std::string &from = "")
{
    Reply reply;
    CURL *h = curl_easy_init();
    if (!from.empty())
        curl_easy_setopt(h, CURLOPT_INTERFACE, ("host!" + from).c_str());
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The path goes out exactly as written: "..", "%2f" and all.
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    if (curl_easy_perform(h) == CURLE_OK)
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(h);
    return reply;
}

class DownloadServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home.write("arc/Img1_print.jpg", std::string("\xFF\xD8 photo bytes", 14));
        m_home.write("arc/Img1_anim.gif", "GIF89a");
        m_home.write("config.ini", "[options]\r\n");
        DownloadSettings settings;
        settings.address = "127.0.0.1";
        settings.port = 0;
        m_server = std::make_unique<DownloadServer>(settings);
        m_url = m_server->publish({m_home.file("arc/Img1_print.jpg"), m_home.file("arc/Img1_anim.gif")},
                                  std::chrono::system_clock::now());
        m_token = m_url.substr(m_url.rfind('/') + 1);
    }

    velano::testing::TempHome m_home;
    std::unique_ptr<DownloadServer> m_server;
    std::string m_url;
    std::string m_token;
};

TEST_F(DownloadServerTest, ServesTheVisitsFilesByItsTokenAndNothingElse)
{
    ASSERT_EQ(m_url.rfind(m_server->base() + "/p/", 0), 0u);
    EXPECT_EQ(m_token.size(), 32u);
    const Reply page = get(m_url);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<img src=\"" + m_token + "/1\""), std::string::npos) << page.body;
    EXPECT_EQ(get(m_url + "/1").body, m_home.read("arc/Img1_print.jpg"));
    EXPECT_EQ(get(m_url + "/2").body, "GIF89a");

    std::string nearMiss = m_token;
    nearMiss.back() = nearMiss.back() == '0' ? '1' : '0';
    const std::string base = m_server->base();
    for (const std::string &path : std::vector<std::string>{
             "/", "/p/", "/p/" + nearMiss, "/p/" + nearMiss + "/1", "/p/" + std::string(32, '0'),
             "/p/" + m_token + "/0", "/p/" + m_token + "/3", "/p/" + m_token + "/", "/p/" + m_token + "/1/",
             "/p/" + m_token + "/../config.ini", "/p/" + m_token + "/..%2fconfig.ini", "/p/%2e%2e/config.ini",
             "/p/../config.ini", "/arc/Img1_print.jpg", "/p/" + m_token.substr(0, 31), "/p/" + m_token + "0",
             "/p/" + m_token + "/01x"}) {
        const Reply r = get(base + path);
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body, "not found") << path;
    }
    // The server decodes the path before looking at it: an encoded slash is a slash, and
    // reaches no more than the token allows.
    EXPECT_EQ(get(m_url + "%2f1").body, m_home.read("arc/Img1_print.jpg"));
}

TEST_F(DownloadServerTest, TokensExpireAndOnlyGetIsAnswered)
{
    const auto later = std::chrono::system_clock::now() + std::chrono::hours(25);
    EXPECT_EQ(m_server->answer("GET", "/p/" + m_token, std::chrono::system_clock::now()).status, 200);
    EXPECT_EQ(m_server->answer("GET", "/p/" + m_token, later).status, 404);
    EXPECT_EQ(m_server->answer("GET", "/p/" + m_token + "/1", later).status, 404);
    EXPECT_EQ(m_server->answer("POST", "/p/" + m_token, std::chrono::system_clock::now()).status, 405);
    EXPECT_EQ(m_server->visits(), 1);
    // The same visit again (the thank-you page after the send page) keeps its token.
    EXPECT_EQ(m_server->publish({m_home.file("arc/Img1_print.jpg"), m_home.file("arc/Img1_anim.gif")},
                                std::chrono::system_clock::now()),
              m_url);
    EXPECT_NE(m_server->publish({m_home.file("arc/Img1_print.jpg")}, std::chrono::system_clock::now()), m_url);
    EXPECT_EQ(withoutToken("/p/" + m_token + "/1"), "/p/*/1");
    EXPECT_EQ(withoutToken("/p/" + m_token), "/p/*");
}

TEST_F(DownloadServerTest, AHugeUrlAndManyConnectionsDoNoHarm)
{
    const Reply huge = get(m_url + "/" + std::string(10 * 1024 * 1024, 'a'), 20000);
    EXPECT_TRUE(huge.status == 0 || huge.status == 414 || huge.status == 431) << huge.status;

    std::atomic<int> served{0};
    std::atomic<int> harmed{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 200; ++i)
        clients.emplace_back([&] {
            const Reply r = get(m_url + "/1", 20000);
            if (r.status == 200 && r.body == m_home.read("arc/Img1_print.jpg"))
                ++served;
            else if (r.status != 0 && r.status != 503 && r.status != 429)
                ++harmed; // anything but the photo, a refusal or a closed connection
        });
    for (std::thread &t : clients)
        t.join();
    EXPECT_GT(served.load(), 0);
    EXPECT_EQ(harmed.load(), 0);
    // Still there for the next phone (the flood's address has spent its minute).
    EXPECT_EQ(get(m_url + "/1", 5000, "127.0.0.2").body, m_home.read("arc/Img1_print.jpg"));

    // Each request is in the log, never with its token.
    const std::string text = logs(m_home);
    EXPECT_NE(text.find("download: GET /p/*/1 200 from 127.0.0.1"), std::string::npos);
    EXPECT_EQ(text.find(m_token), std::string::npos);
}

TEST_F(DownloadServerTest, AClientOverItsRequestsAMinuteGets429LoggedOnce)
{
    // One kept-alive connection asks again and again: the first 120 requests of the
    // minute are answered, then 429 (and the connection closed) for the rest of it.
    CURL *h = curl_easy_init();
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, (m_url + "/1").c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    std::vector<long> statuses;
    for (int i = 0; i < 130; ++i) {
        long status = 0;
        if (curl_easy_perform(h) == CURLE_OK)
            curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        statuses.push_back(status);
    }
    curl_easy_cleanup(h);
    EXPECT_EQ(std::count(statuses.begin(), statuses.begin() + 120, 200L), 120);
    EXPECT_EQ(std::count(statuses.begin() + 120, statuses.end(), 429L), 10);
    // Another phone is not held up by it.
    EXPECT_EQ(get(m_url + "/1", 5000, "127.0.0.2").status, 200);

    const std::string text = logs(m_home);
    EXPECT_EQ(count(text, "download: more than 120 requests a minute from 127.0.0.1"), 1u) << text;
    EXPECT_EQ(count(text, "download: GET /p/*/1 200 from 127.0.0.1"), 120u);
    EXPECT_EQ(count(text, " 429 "), 0u); // the refused requests themselves are not logged one by one
}

TEST(RequestBudget, CountsEachClientInItsOwnWindow)
{
    using namespace std::chrono_literals;
    using Verdict = RequestBudget::Verdict;
    RequestBudget budget(2, 60s);
    const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
    EXPECT_EQ(budget.admit("a", t0), Verdict::Allowed);
    EXPECT_EQ(budget.admit("a", t0 + 1s), Verdict::Allowed);
    EXPECT_EQ(budget.admit("a", t0 + 2s), Verdict::FirstRefused);
    EXPECT_EQ(budget.admit("a", t0 + 3s), Verdict::Refused);
    EXPECT_EQ(budget.admit("b", t0 + 3s), Verdict::Allowed);
    // A new window, a new budget (and a new first refusal to log).
    EXPECT_EQ(budget.admit("a", t0 + 60s), Verdict::Allowed);
    EXPECT_EQ(budget.admit("a", t0 + 61s), Verdict::Allowed);
    EXPECT_EQ(budget.admit("a", t0 + 62s), Verdict::FirstRefused);
}

} // namespace
} // namespace velano::sharing
