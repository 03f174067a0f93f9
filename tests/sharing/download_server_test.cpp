// The download server on loopback, asked by libcurl as a phone would, and by hostile
// clients: wrong and expired tokens, climbing paths, a huge URL, many connections.
#include "download_server.h"

#include "support/temp_home.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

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

Reply get(const std::string &url, long timeoutMs = 5000)
{
    Reply reply;
    CURL *h = curl_easy_init();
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
            else if (r.status != 0 && r.status != 503)
                ++harmed; // anything but the photo, a refusal or a closed connection
        });
    for (std::thread &t : clients)
        t.join();
    EXPECT_GT(served.load(), 0);
    EXPECT_EQ(harmed.load(), 0);
    // Still there for the next phone.
    EXPECT_EQ(get(m_url + "/1").body, m_home.read("arc/Img1_print.jpg"));

    // Each request is in the log, never with its token.
    std::string logs;
    for (const fs::directory_entry &f : fs::directory_iterator(m_home.file("logs"))) {
        std::ifstream in(f.path(), std::ios::binary);
        logs.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(logs.find("download: GET /p/*/1 200 from 127.0.0.1"), std::string::npos);
    EXPECT_EQ(logs.find(m_token), std::string::npos);
}

} // namespace
} // namespace velano::sharing
