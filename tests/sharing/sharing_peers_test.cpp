// The sends against real peers on loopback: aiosmtpd for SMTP and a recording HTTP server
// for the gallery and the SMS gateways, each started by the test.
#include "gallery_upload.h"
#include "http_client.h"
#include "settings.h"
#include "share_jobs.h"
#include "text.h"

#include "mail_decode.h"
#include "peer_process.h"
#include "support/http_peer.h"
#include "support/run.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

namespace velano::sharing {
namespace {

namespace fs = std::filesystem;
using velano::testing::decodeBase64;
using velano::testing::decodeQuotedPrintable;
using velano::testing::headerValue;
using velano::testing::PeerProcess;
using velano::testing::readJson;
using velano::testing::recorded;

using Strings = std::vector<std::string>;

// Reads a whole file in binary; a missing file gives an empty string, because the stream just
// fails.
std::string fileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Recorded byte strings reach the JSON one character per byte, each below 256, so toLatin1 gives
// the raw bytes back; the photo comparisons below depend on this.
std::string latin1(const QJsonValue &value)
{
    return value.toString().toLatin1().toStdString();
}

// One part of a recorded multipart request.
struct FormPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string value;
};

class SharingPeers : public ::testing::Test {
protected:
    // Runs once for the whole suite. It picks a random loopback address and makes a self-signed
    // certificate for it with openssl, valid two days. The address is both CN and an IP
    // subjectAltName, so a client checking the server's IP accepts it.
    static void SetUpTestSuite()
    {
        s_tlsAddress = new std::string(velano::testing::randomLoopbackAddress());
        // The pid in the folder name keeps parallel test processes from sharing one certificate
        // folder.
        s_certDir = new fs::path(fs::temp_directory_path() / ("velano-smtp-cert-" + std::to_string(getpid())));
        fs::create_directories(*s_certDir);
        const auto result =
            velano::testing::run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                  "/CN=" + *s_tlsAddress, "-addext", "subjectAltName=IP:" + *s_tlsAddress, "-keyout",
                                  (*s_certDir / "key.pem").string(), "-out", (*s_certDir / "cert.pem").string()});
        // If openssl fails, its error output is shown here.
        ASSERT_EQ(result.status, 0) << result.err;
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        // The error_code overload keeps a missing folder from throwing during teardown.
        fs::remove_all(*s_certDir, ec);
        delete s_certDir;
        delete s_tlsAddress;
    }

    // Each test gets fresh http and smtp recording folders under its own temporary home.
    void SetUp() override
    {
        m_httpOut = m_home.root() / "http";
        m_smtpOut = m_home.root() / "smtp";
        fs::create_directories(m_httpOut);
        fs::create_directories(m_smtpOut);
    }

    void startHttp(const QJsonObject &routes)
    {
        m_http = std::make_unique<velano::testing::HttpPeer>(m_httpOut, routes);
        // Later expected URLs are built from this base, and gallery_server points the code under
        // test at this peer.
        m_httpBase = m_http->base();
        setfieldbyini("gallery_server", m_httpBase, false);
    }

    // One route answer for the HTTP peer: the status and body it replies with, 200 unless given.
    static QJsonObject answer(const std::string &body, int status = 200)
    {
        return QJsonObject{{"status", status}, {"body", QString::fromStdString(body)}};
    }

    // mode: plain, starttls, tls. Returns false when the address and port cannot be bound.
    bool startSmtp(const std::string &mode, const std::string &address, int port, const std::string &user = "",
                   const std::string &password = "")
    {
        // Checked before starting, so tests on fixed low ports can skip instead of failing; the
        // port could still be taken between this check and the peer's bind.
        if (!velano::testing::canBind(address, port))
            return false;
        Strings argv{velano::testing::kSystemPython,
                     velano::testing::peerScript("smtp_peer.py"),
                     "--mode",
                     mode,
                     "--host",
                     address,
                     "--port",
                     std::to_string(port),
                     "--out",
                     m_smtpOut.string()};
        // The starttls and tls modes need the suite's certificate and key.
        if (mode != "plain") {
            argv.insert(argv.end(),
                        {"--cert", (*s_certDir / "cert.pem").string(), "--key", (*s_certDir / "key.pem").string()});
        }
        if (!user.empty())
            argv.insert(argv.end(), {"--user", user, "--password", password});
        // Throws if the peer prints no READY line within 20 s.
        m_smtp = std::make_unique<PeerProcess>(argv, std::chrono::seconds(20));
        return true;
    }

    // Points the code under test at the given server and account; only the password is set with
    // the last flag true. email_cafile names the suite's certificate, so the self-signed server
    // can be checked.
    void useOperatorAccount(const std::string &host, int port, const std::string &user, const std::string &password)
    {
        setfieldbyini("email_hosti", host, false);
        setfieldbyini("email_porti", std::to_string(port), false);
        setfieldbyini("email_useri", user, false);
        setfieldbyini("email_passi", password, true);
        setfieldbyini("email_cafile", (*s_certDir / "cert.pem").string(), false);
    }

    std::string writePhoto(const std::string &name, size_t size)
    {
        std::string bytes;
        // Bytes follow (i*37+11) mod 256: i=0 gives 11 and i=1 gives 48. Because 37 is odd, any
        // 256 bytes in a row hold every value 0..255, so a conversion that altered bytes would
        // show.
        for (size_t i = 0; i < size; ++i)
            bytes += static_cast<char>((i * 37 + 11) & 0xFF);
        m_home.write("arc/" + name, bytes);
        return m_home.file("arc/" + name).string();
    }

    // Every recorded HTTP request, in the order the peer numbered them.
    std::vector<QJsonObject> requests() const
    {
        std::vector<QJsonObject> all;
        for (const fs::path &file : recorded(m_httpOut, "req", ".json"))
            all.push_back(readJson(file));
        return all;
    }

    static std::vector<FormPart> parts(const QJsonObject &request)
    {
        std::vector<FormPart> out;
        // A request without a "parts" array yields an empty list.
        for (const QJsonValue &v : request["parts"].toArray()) {
            const QJsonObject p = v.toObject();
            out.push_back({latin1(p["name"]), latin1(p["filename"]), latin1(p["content_type"]), latin1(p["value"])});
        }
        return out;
    }

    static Strings names(const std::vector<FormPart> &form)
    {
        Strings n;
        for (const FormPart &p : form)
            n.push_back(p.name);
        return n;
    }

    // The raw bytes of each message the SMTP peer saved, in order.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> all;
        for (const fs::path &file : recorded(m_smtpOut, "msg", ".eml"))
            all.push_back(fileBytes(file));
        return all;
    }

    // The envelope recorded next to message index; at() throws if fewer were recorded.
    QJsonObject envelope(int index) const { return readJson(recorded(m_smtpOut, "msg", ".json").at(index)); }

    // Runs one share to completion on this thread; the request's other fields keep their defaults.
    static ShareOutcome send(ShareChannel channel, const std::string &photo, const std::string &address = "",
                             const std::string &password = "")
    {
        ShareRequest request;
        request.channel = channel;
        request.photoFile = photo;
        request.address = address;
        request.password = password;
        return runShare(request);
    }

    static std::string htmlOf(const std::string &message)
    {
        // Finds the HTML part by its Content-Description header, takes its body up to the next
        // CRLF-- boundary, and undoes the quoted-printable encoding.
        const size_t start = message.find("Content-Description: HTML text\r\n\r\n");
        const size_t body = start + std::string("Content-Description: HTML text\r\n\r\n").size();
        return decodeQuotedPrintable(message.substr(body, message.find("\r\n--", body) - body));
    }

    // Set in SetUpTestSuite and deleted in TearDownTestSuite; every test of this suite and of
    // FacebookPeers shares them.
    static inline std::string *s_tlsAddress = nullptr;
    static inline fs::path *s_certDir = nullptr;
    velano::testing::TempHome m_home;
    fs::path m_httpOut;
    fs::path m_smtpOut;
    std::unique_ptr<velano::testing::HttpPeer> m_http;
    std::unique_ptr<PeerProcess> m_smtp;
    std::string m_httpBase;
};

TEST_F(SharingPeers, EmailUploadsFirstAndSendsTheLinkOverPlainSmtp)
{
    // The gallery's answer names another host and file, yet the expected link is this peer's base
    // plus the photo's own name, so the link comes from the file name.
    startHttp({{"/imageupload.php", answer("saved <link>http://g.example/galeriam/x.jpg</link>")}});
    const int port = velano::testing::freePort("127.0.0.1");
    ASSERT_TRUE(startSmtp("plain", "127.0.0.1", port));
    useOperatorAccount("127.0.0.1", port, "op@booth.example", "pw 1");
    const std::string photo = writePhoto("Img20261213140000_print.jpg", 2000);

    const ShareOutcome out = send(ShareChannel::Email, photo, "guest@y.example");

    const std::string link = m_httpBase + "/galeriam/Img20261213140000_print.jpg";
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.galleryLink, link);
    // A successful e-mail reports exactly one status, 0.
    EXPECT_EQ(out.report.statusCodes, std::vector<int>{0});
    EXPECT_EQ(out.report.logLines,
              (Strings{"skrypt:" + m_httpBase + "/imageupload.php", "Message send email: OK - guest@y.example"}));

    // The gallery got the e-mail variant's fields in order, then the photo.
    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["path"].toString(), "/imageupload.php");
    const auto form = parts(reqs[0]);
    // The e-mail form sends the SMTP account and mail fields ahead of the photo, in this fixed
    // order.
    EXPECT_EQ(names(form), (Strings{"date_time", "authorisation_key", "host", "port", "user", "pass", "frome", "fromn",
                                    "secure", "toe", "subject", "msg", "photo_file"}));
    EXPECT_EQ(form[1].value, "v7k");
    EXPECT_EQ(form[2].value, "127.0.0.1");
    EXPECT_EQ(form[3].value, std::to_string(port));
    EXPECT_EQ(form[5].value, "pw 1");
    EXPECT_EQ(form[6].value, "op@booth.example");
    EXPECT_EQ(form[7].value, "Velano");
    // "ssl" is sent even though this test server speaks plain SMTP.
    EXPECT_EQ(form[8].value, "ssl");
    // toe is empty: the guest's address is not part of the gallery form.
    EXPECT_EQ(form[9].value, "");
    EXPECT_EQ(form[10].value, "Fotografia z programu Velano");
    // The msg field still holds the #URLGIFFILE# placeholder; the link shows up only in the mail
    // itself (see htmlOf below).
    EXPECT_EQ(form[11].value, "<a href=\"#URLGIFFILE#\">Img20261213140000_print.jpg</a>");
    // filename carries the full local path as given, not just the file's name.
    EXPECT_EQ(form[12].filename, photo);
    EXPECT_EQ(form[12].contentType, "image/jpeg");
    EXPECT_EQ(form[12].value, fileBytes(photo));
    EXPECT_NE(latin1(reqs[0]["headers"].toObject()["Content-Type"]).find("multipart/form-data; boundary="),
              std::string::npos);

    // The mail: headers of the table, the link in the HTML part, no attachment.
    const auto mails = messages();
    ASSERT_EQ(mails.size(), 1u);
    const std::string &m = mails[0];
    // There is no blank between the display name and '<', which matches what fromHeader builds.
    EXPECT_EQ(headerValue(m, "From"), "Velano<op@booth.example>");
    EXPECT_EQ(headerValue(m, "To"), "guest@y.example");
    EXPECT_EQ(headerValue(m, "Subject"), "Fotografia z programu Velano");
    EXPECT_EQ(headerValue(m, "X-Mailer"), "Windows Live");
    EXPECT_EQ(headerValue(m, "X-Priority"), "1 (Highest)");
    EXPECT_NE(headerValue(m, "Content-Type").find("multipart/mixed"), std::string::npos);
    EXPECT_EQ(htmlOf(m), "<a href=\"" + link + "\">Img20261213140000_print.jpg</a>");
    // The photo went to the gallery, so it is not attached as well.
    EXPECT_EQ(m.find("Content-Disposition: attachment"), std::string::npos);
    const QJsonObject env = envelope(0);
    EXPECT_EQ(latin1(env["mail_from"]), "op@booth.example");
    // The envelope has exactly one recipient, the guest, and MAIL FROM is the operator's account.
    EXPECT_EQ(env["rcpt_tos"].toArray().size(), 1);
    EXPECT_EQ(latin1(env["rcpt_tos"].toArray()[0]), "guest@y.example");
    // libcurl names the size where it knows it before sending (not with a quoted-printable
    // part); a size it names is the message's.
    for (const QJsonValue &option : env["mail_options"].toArray())
        if (option.toString().startsWith("SIZE="))
            EXPECT_EQ(option.toString().toStdString(), "SIZE=" + std::to_string(m.size()));
}

TEST_F(SharingPeers, EmailSmallPhotosAreAttachedOrLeftOutByTheSizeRule)
{
    // An HTTP peer with no routes still records any request, so the empty check below proves none
    // was made.
    startHttp({});
    const int port = velano::testing::freePort("127.0.0.1");
    ASSERT_TRUE(startSmtp("plain", "127.0.0.1", port));
    useOperatorAccount("127.0.0.1", port, "op@booth.example", "pw");
    // Stored "@sp" is an empty display name: the From header is the bare address.
    setfieldbyini("emailnamei", "@sp", false);
    // The template uses both placeholders: #GIF# becomes the file name at each place, while
    // #URLGIFFILE# stays when nothing was uploaded.
    m_home.write("patterns/tmpemail.html", "<p>#GIF#</p><p>#GIF#</p><a href=\"#URLGIFFILE#\">link</a>");

    // A 50-byte photo falls under the size rule's limit, so it is attached and not uploaded.
    const std::string small = writePhoto("small.jpg", 50);
    EXPECT_EQ(send(ShareChannel::Email, small, "guest@y.example").result, 0);
    const std::string hundred = writePhoto("hundred.jpg", 100);
    EXPECT_EQ(send(ShareChannel::Email, hundred, "guest@y.example").result, 0);

    EXPECT_TRUE(requests().empty()); // neither went to the gallery
    const auto mails = messages();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(headerValue(mails[0], "From"), "op@booth.example");
    EXPECT_EQ(htmlOf(mails[0]), "<p>small.jpg</p><p>small.jpg</p><a href=\"#URLGIFFILE#\">link</a>");
    const size_t attachment = mails[0].find("Content-Disposition: attachment; filename=\"small.jpg\"");
    ASSERT_NE(attachment, std::string::npos);
    // The attachment's base64 body starts after the blank line that ends its part headers and runs
    // to the next boundary.
    const size_t data = mails[0].find("\r\n\r\n", attachment) + 4;
    EXPECT_EQ(decodeBase64(mails[0].substr(data, mails[0].find("\r\n--", data) - data)), fileBytes(small));
    // Exactly 100 bytes: no upload, no attachment, the placeholder stays.
    EXPECT_EQ(mails[1].find("Content-Disposition: attachment"), std::string::npos);
    EXPECT_EQ(htmlOf(mails[1]), "<p>hundred.jpg</p><p>hundred.jpg</p><a href=\"#URLGIFFILE#\">link</a>");
}

// What the SMTP server received, read back by Python's mail parser as a mail client would:
// non-ASCII subject and sender name, the HTML text, the attached photo's bytes.
TEST_F(SharingPeers, EmailReadsBackInAMailClientsParser)
{
    startHttp({});
    const int port = velano::testing::freePort("127.0.0.1");
    ASSERT_TRUE(startSmtp("plain", "127.0.0.1", port));
    useOperatorAccount("127.0.0.1", port, "op@booth.example", "pw");
    setfieldbyini("emailsubi", "Zdjęcie z wesela", false);
    setfieldbyini("emailnamei", "Fotobudka Łódź", false);
    // Non-ASCII letters, a literal '=' and a line far over 76 characters make quoted-printable
    // emit escapes and soft line breaks, which the parser must undo exactly.
    const std::string html = "<p>Dziękujemy = zażółć gęślą jaźń " + std::string(120, 'x') + " </p>\r\n<b>#GIF#</b>";
    m_home.write("patterns/tmpemail.html", html);
    const std::string photo = writePhoto("Img20261213140000_print.jpg", 60);

    ASSERT_EQ(send(ShareChannel::Email, photo, "guest@y.example").result, 0);

    const auto files = recorded(m_smtpOut, "msg", ".eml");
    ASSERT_EQ(files.size(), 1u);
    // A separate Python script parses the recorded .eml and prints JSON with the headers, the
    // parts and any defects it found.
    const auto parsed = velano::testing::run(
        {velano::testing::kSystemPython, velano::testing::peerScript("parse_mail.py"), files[0].string()});
    ASSERT_EQ(parsed.status, 0) << parsed.err;
    const QJsonObject mail = QJsonDocument::fromJson(QByteArray::fromStdString(parsed.out)).object();
    const QJsonObject headers = mail["headers"].toObject();
    EXPECT_EQ(headers["From"].toString(), QString("Fotobudka Łódź <op@booth.example>"));
    EXPECT_EQ(headers["To"].toString(), QString("guest@y.example"));
    EXPECT_EQ(headers["Subject"].toString(), QString("Zdjęcie z wesela"));
    EXPECT_EQ(headers["X-Mailer"].toString(), QString("Windows Live"));
    EXPECT_EQ(headers["X-Priority"].toString(), QString("1 (Highest)"));
    EXPECT_EQ(headers["MIME-Version"].toString(), QString("1.0"));
    EXPECT_FALSE(headers["Date"].toString().isEmpty());
    EXPECT_EQ(mail["content_type"].toString(), QString("multipart/mixed"));
    // An empty defects list means the parser found the MIME structure well formed.
    EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << parsed.out;

    const QJsonArray parts = mail["parts"].toArray();
    ASSERT_EQ(parts.size(), 2) << parsed.out;
    const QJsonObject text = parts[0].toObject();
    EXPECT_EQ(text["content_type"].toString(), QString("text/html"));
    EXPECT_EQ(text["charset"].toString(), QString("utf-8"));
    EXPECT_EQ(text["encoding"].toString(), QString("quoted-printable"));
    EXPECT_EQ(text["disposition"].toString(), QString("inline"));
    EXPECT_EQ(text["description"].toString(), QString("HTML text"));
    EXPECT_EQ(text["text"].toString().toStdString(),
              replaceAll(replaceAll(html, "#GIF#", "Img20261213140000_print.jpg"), "\r\n", "\n"));
    EXPECT_TRUE(text["defects"].toArray().isEmpty()) << parsed.out;
    const QJsonObject file = parts[1].toObject();
    EXPECT_EQ(file["content_type"].toString(), QString("image/jpeg"));
    EXPECT_EQ(file["encoding"].toString(), QString("base64"));
    EXPECT_EQ(file["disposition"].toString(), QString("attachment"));
    EXPECT_EQ(file["filename"].toString(), QString("Img20261213140000_print.jpg"));
    EXPECT_EQ(file["description"].toString(), QString("Attached file: Img20261213140000_print.jpg"));
    EXPECT_EQ(decodeBase64(file["base64"].toString().toStdString()), fileBytes(photo));
}

TEST_F(SharingPeers, EmailWithTheGalleryOffUploadsNothingAndAttachesThePhoto)
{
    startHttp({{"/imageupload.php", answer("saved <link>http://g.example/galeriam/x.jpg</link>")}});
    const int port = velano::testing::freePort("127.0.0.1");
    ASSERT_TRUE(startSmtp("plain", "127.0.0.1", port));
    useOperatorAccount("127.0.0.1", port, "op@booth.example", "pw");
    const std::string photo = writePhoto("Img20261213140000_print.jpg", 2000);
    ShareRequest request;
    request.channel = ShareChannel::Email;
    request.photoFile = photo;
    request.address = "guest@y.example";
    // viaGallery false skips the upload even though the gallery route would answer.
    request.viaGallery = false;

    const ShareOutcome out = runShare(request);

    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.galleryLink, "");
    EXPECT_TRUE(requests().empty());
    const auto mails = messages();
    ASSERT_EQ(mails.size(), 1u);
    // The link placeholder becomes empty, and the 2000-byte photo is attached even though with the
    // gallery on it would have been uploaded.
    EXPECT_EQ(htmlOf(mails[0]), "<a href=\"\">Img20261213140000_print.jpg</a>");
    EXPECT_NE(mails[0].find("Content-Disposition: attachment; filename=\"Img20261213140000_print.jpg\""),
              std::string::npos);
}

TEST_F(SharingPeers, EmailStartTlsOn587WithLoginAndARefusedLogin)
{
    const std::string &address = *s_tlsAddress;
    // 587 is a privileged port, so the test skips without the right to bind it. The random
    // loopback address keeps it apart from other tests' servers on the same fixed port.
    if (!startSmtp("starttls", address, 587, "op@booth.example", "tajne haslo"))
        GTEST_SKIP() << "cannot bind " << address << ":587 (needs the right to bind ports below 1024)";
    useOperatorAccount(address, 587, "op@booth.example", "tajne haslo");
    const std::string photo = writePhoto("p.jpg", 60);

    const ShareOutcome ok = send(ShareChannel::Email, photo, "guest@y.example");
    EXPECT_EQ(ok.result, 0) << (ok.report.logLines.empty() ? "" : ok.report.logLines.back());
    ASSERT_EQ(messages().size(), 1u);
    // auth_login shows that the peer saw a login with the operator's user over the upgraded
    // connection.
    EXPECT_EQ(latin1(envelope(0)["auth_login"]), "op@booth.example");

    // The server refuses the wrong password with 535. The share reports status 22 and one log line
    // that quotes the SMTP dialogue but not the password.
    setfieldbyini("email_passi", "wrong", true);
    const ShareOutcome refused = send(ShareChannel::Email, photo, "guest@y.example");
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(refused.report.statusCodes, std::vector<int>{22});
    ASSERT_EQ(refused.report.logLines.size(), 1u);
    const std::string &line = refused.report.logLines[0];
    EXPECT_EQ(line.rfind("Message send email: \"220 ", 0), 0u) << line;
    EXPECT_NE(line.find("\"535 "), std::string::npos) << line;
    EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(SharingPeers, EmailBuiltInAccountUsesImplicitTlsOn465)
{
    const std::string &address = *s_tlsAddress;
    if (!startSmtp("tls", address, 465, "booth@velano.example", "Plomb7395Gusto"))
        GTEST_SKIP() << "cannot bind " << address << ":465 (needs the right to bind ports below 1024)";
    // No operator account: host and port settings are ignored, the built-in one is used.
    setfieldbyini("email_hosti", "127.0.0.1", false);
    setfieldbyini("email_porti", "2525", false);
    // Only the built-in host points at the test server and no port is set for it, so the
    // connection on 465 comes from the code's own choice for the built-in account.
    setfieldbyini("email_host_builtin", address, false);
    setfieldbyini("email_user_builtin", "booth@velano.example", false);
    setfieldbyini("email_cafile", (*s_certDir / "cert.pem").string(), false);
    const std::string photo = writePhoto("p.jpg", 60);

    const ShareOutcome ok = send(ShareChannel::Email, photo, "guest@y.example");
    EXPECT_EQ(ok.result, 0) << (ok.report.logLines.empty() ? "" : ok.report.logLines.back());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(latin1(envelope(0)["auth_login"]), "booth@velano.example");
    EXPECT_EQ(latin1(envelope(0)["mail_from"]), "booth@velano.example");

    // A server whose certificate the booth cannot check gets no password.
    setfieldbyini("email_cafile", "@sp", false);
    const ShareOutcome unchecked = send(ShareChannel::Email, photo, "guest@y.example");
    EXPECT_EQ(unchecked.result, 1);
    // Still one message: the server whose certificate could not be checked received no second
    // mail.
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(SharingPeers, EmailRefusedRecipientAndInjectedHeaderFail)
{
    const int port = velano::testing::freePort("127.0.0.1");
    ASSERT_TRUE(startSmtp("plain", "127.0.0.1", port));
    useOperatorAccount("127.0.0.1", port, "op@booth.example", "pw");
    const std::string photo = writePhoto("p.jpg", 60);

    // The test SMTP server refuses this address with 550, which the share reports as status 22.
    const ShareOutcome refused = send(ShareChannel::Email, photo, "refuse@y.example");
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(refused.report.statusCodes, std::vector<int>{22});
    EXPECT_NE(refused.report.logLines.at(0).find("\"550 "), std::string::npos) << refused.report.logLines.at(0);

    // The CRLF in the address is refused before any connection, so no message at all reaches the
    // server.
    const ShareOutcome injected = send(ShareChannel::Email, photo, "guest@y.example\r\nBcc: other@z.example");
    EXPECT_EQ(injected.result, 1);
    EXPECT_EQ(injected.report.statusCodes, std::vector<int>{22});
    EXPECT_TRUE(messages().empty());
}

TEST_F(SharingPeers, WwwUploadBuildsTheLinkFromTheFileName)
{
    startHttp({{"/imageuploadl.php", answer("Zapisano <link>http://elsewhere.example/x.jpg</link>")}});
    const std::string photo = writePhoto("Img1_print.jpg", 500);
    // Taken before sending so the date_time field can be checked to within 5 seconds.
    const long long before = dateTimeSeconds(std::chrono::system_clock::now());
    std::atomic<long long> uploadedSeen{0};
    // The handler keeps the largest uploaded count seen; uploadedSeen is atomic because the
    // handler may be called from another thread.
    HttpClient::instance().setProgressHandler(
        [&](const TransferProgress &p) { uploadedSeen = std::max<long long>(uploadedSeen, p.uploaded); });

    const ShareOutcome out = send(ShareChannel::Www, photo);
    // The handler is cleared right after the send so it stops using this test's locals.
    HttpClient::instance().setProgressHandler({});
    // More than the 500-byte photo: the count includes the whole multipart form.
    EXPECT_GT(uploadedSeen.load(), 500); // the progress handler saw the form go out

    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.galleryLink, m_httpBase + "/galeriam/Img1_print.jpg");
    EXPECT_TRUE(out.report.statusCodes.empty());
    // The log keeps the answer's text after <link> as is, while galleryLink is built from the base
    // and the file name.
    EXPECT_EQ(out.report.logLines, (Strings{"*** sendsms: ", "http://elsewhere.example/x.jpg</link>"}));
    EXPECT_EQ(out.report.trace, Strings{"http://elsewhere.example/x.jpg</link>"});
    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 1u);
    const auto form = parts(reqs[0]);
    // The upload form carries only the time, the key and the photo.
    EXPECT_EQ(names(form), (Strings{"date_time", "authorisation_key", "photo_file"}));
    EXPECT_NEAR(std::stoll(form[0].value), before, 5);
    EXPECT_EQ(form[1].value, "v7k");
}

TEST_F(SharingPeers, WwwUploadFailuresSetStatus25)
{
    startHttp({{"/nolink.php", answer("Saved, no marker")},
               {"/empty.php", answer("")},
               {"/broken.php", answer("internal error", 500)}});
    const std::string photo = writePhoto("p.jpg", 500);
    struct Case {
        const char *path;
        int result;
    };
    // Each bad answer gives its own result: a body without the marker gives 1, an empty body -2,
    // and HTTP 500 -1. All three set status 25 and leave no link.
    for (const Case c : {Case{"/nolink.php", 1}, Case{"/empty.php", -2}, Case{"/broken.php", -1}}) {
        setfieldbyini("uploadwww", m_httpBase + c.path, false);
        const ShareOutcome out = send(ShareChannel::Www, photo);
        EXPECT_EQ(out.result, c.result) << c.path;
        EXPECT_EQ(out.report.statusCodes, std::vector<int>{25}) << c.path;
        EXPECT_EQ(out.galleryLink, "") << c.path;
    }
    const size_t before = requests().size();
    // A missing photo fails with -1 and sends no request.
    EXPECT_EQ(send(ShareChannel::Www, m_home.file("arc/missing.jpg").string()).result, -1);
    EXPECT_EQ(requests().size(), before); // nothing sent without a photo
}

TEST_F(SharingPeers, ServerThatNeverAnswersTimesOut)
{
    startHttp({{"/imageuploadl.php", QJsonObject{{"hang", true}}}});
    // With an 800 ms timeout, the 8 s bound below shows the hang is cut short while leaving room
    // for a slow machine.
    setfieldbyini("http_timeout_ms", "800", false);
    const std::string photo = writePhoto("p.jpg", 500);
    const auto start = std::chrono::steady_clock::now();
    const ShareOutcome out = send(ShareChannel::Www, photo);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.report.statusCodes, std::vector<int>{25});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

TEST_F(SharingPeers, SmsGatewayADialectGetsTheEncodedLink)
{
    startHttp({{"/imageuploadl.php", answer("<link>x</link>")}, {"/smsgate-a.example/sms.do", answer("OK: 123")}});
    // The SMS upload goes to the gallery server's own script, whatever "uploadwww" says.
    setfieldbyini("uploadwww", m_httpBase + "/elsewhere.php", false);
    // The gateway path names the gateway-a domain, which picks that gateway's form when
    // sms_dialect is left unset.
    setfieldbyini("url_sms", m_httpBase + "/smsgate-a.example/sms.do", false);
    setfieldbyini("user_sms", "konto", false);
    setfieldbyini("pass_sms", "5f933566e6a228758725650790720349", false);
    const std::string photo = writePhoto("Img2_print.jpg", 500);

    // The blanks around the number are trimmed, so the body has to=600100200.
    const ShareOutcome out = send(ShareChannel::Sms, photo, " 600100200 ");

    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.report.statusCodes.empty());
    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0]["path"].toString(), "/imageuploadl.php");
    EXPECT_EQ(reqs[1]["path"].toString(), "/smsgate-a.example/sms.do");
    EXPECT_EQ(latin1(reqs[1]["headers"].toObject()["Content-Type"]), "application/x-www-form-urlencoded");
    const std::string encodedLink =
        "http%3a%2f%2f127.0.0.1%3a" + m_httpBase.substr(17) + "%2fgaleriam%2fImg2_print.jpg";
    EXPECT_EQ(latin1(reqs[1]["body"]), "username=konto&password=5f933566e6a228758725650790720349&to=600100200"
                                       "&from=ECO&message=" +
                                           encodedLink);
}

TEST_F(SharingPeers, SmsGatewayBRefusalsAndSilence)
{
    startHttp({{"/imageuploadl.php", answer("<link>x</link>")},
               {"/error/bramka-b.example", answer("ERROR:101")},
               {"/blad/bramka-b.example", answer("blad logowania")},
               {"/quiet/bramka-b.example", answer("")}});
    const std::string photo = writePhoto("p.jpg", 500);
    struct Case {
        const char *path;
        int result;
        Strings logTail;
    };
    // For gateway B, an ERROR answer and "blad logowania" both fail with status 23 and log their
    // text, the latter upper-cased. An empty answer counts as success and logs nothing.
    for (const Case &c :
         {Case{"/error/bramka-b.example", 1, {"ERROR:101"}}, Case{"/blad/bramka-b.example", 1, {"BLAD LOGOWANIA"}},
          Case{"/quiet/bramka-b.example", 0, {}}}) {
        setfieldbyini("url_sms", m_httpBase + c.path, false);
        const ShareOutcome out = send(ShareChannel::Sms, photo, "600100200");
        EXPECT_EQ(out.result, c.result) << c.path;
        EXPECT_EQ(out.report.statusCodes, c.result ? std::vector<int>{23} : std::vector<int>{}) << c.path;
        // The first two log lines come from the upload, as in the upload test; only what follows
        // is the gateway's.
        Strings tail(out.report.logLines.begin() + 2, out.report.logLines.end());
        EXPECT_EQ(tail, c.logTail) << c.path;
    }
    const QJsonObject last = requests().back();
    // No SMS user or password was set in this test, so login and haslo go out empty.
    EXPECT_EQ(latin1(last["body"]).rfind("login=&haslo=&akcja=wyslij_sms&numer=600100200&wiadomosc=http%3a%2f%2f", 0),
              0u);
}

// A real gateway's address names neither built-in domain: the dialect setting picks the
// form, reached here under another host name than the gallery's.
TEST_F(SharingPeers, SmsDialectSettingReachesAGatewayAtAnyHost)
{
    startHttp({{"/imageuploadl.php", answer("<link>x</link>")}, {"/api/send", answer("OK: 7")}});
    // localhost reaches the same peer under a host name other than the gallery's.
    const std::string gateway = "http://localhost:" + m_httpBase.substr(17) + "/api/send";
    setfieldbyini("url_sms", gateway, false);
    setfieldbyini("user_sms", "konto", false);
    const std::string photo = writePhoto("p.jpg", 500);
    for (const auto &[dialect, bodyStart] :
         {std::pair{"A", "username=konto&password=&to=600100200&from=ECO&message=http"},
          std::pair{"B", "login=konto&haslo=&akcja=wyslij_sms&numer=600100200&wiadomosc=http"},
          std::pair{"auto", ""}}) {
        setfieldbyini("sms_dialect", dialect, false);
        const ShareOutcome out = send(ShareChannel::Sms, photo, "600100200");
        EXPECT_EQ(out.result, 0) << dialect;
        const QJsonObject request = requests().back();
        EXPECT_EQ(request["path"].toString(), "/api/send") << dialect;
        EXPECT_EQ(latin1(request["body"]).substr(0, std::string(bodyStart).size()), bodyStart) << dialect;
        if (std::string(bodyStart).empty()) // chosen by the address: neither domain, an empty form as before
            EXPECT_EQ(latin1(request["body"]), "") << dialect;
    }
}

TEST_F(SharingPeers, SmsWithoutLinkSendsAnEmptyText)
{
    startHttp({{"/imageuploadl.php", answer("no marker here")}, {"/smsgate-a.example", answer("OK")}});
    setfieldbyini("url_sms", m_httpBase + "/smsgate-a.example", false);
    const ShareOutcome out = send(ShareChannel::Sms, writePhoto("p.jpg", 500), "600100200");
    EXPECT_EQ(out.result, 0);
    EXPECT_NE(latin1(requests().back()["body"]).find("&message="), std::string::npos);
    // The last 9 characters are exactly "&message=": with no link the text is empty, yet the SMS
    // still goes out and counts as a success.
    EXPECT_EQ(latin1(requests().back()["body"]).substr(latin1(requests().back()["body"]).size() - 9), "&message=");
}

class FacebookPeers : public SharingPeers {
protected:
    void installTool()
    {
        m_home.write("uplfacebook", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                        (m_home.root() / "args.txt").string() + "\"\nexit 0\n");
        // owner_all makes the script executable by its owner.
        fs::permissions(m_home.file("uplfacebook"), fs::perms::owner_all);
    }
    Strings toolArgs() const
    {
        // A missing args.txt gives an empty list.
        std::ifstream in(m_home.root() / "args.txt");
        Strings args;
        for (std::string line; std::getline(in, line);)
            args.push_back(line);
        return args;
    }
};

TEST_F(FacebookPeers, LinkFromTheAnswerGoesToTheToolWithoutItsPasswordInTheLog)
{
    // The answer's link has a non-ASCII letter and a space. The tool gets it percent-encoded one
    // byte per character (%EA, %20), while galleryLink keeps it as received.
    startHttp({{"/imageupload.php", answer("ok<link>http://g.example/galeriam/Zdjęcie 1.jpg</link>")}});
    installTool();
    const std::string photo = writePhoto("p.jpg", 500);
    // Only the first '|' separates the login; the password "tajne haslo|2" reaches the tool as two
    // arguments split at the blank.
    const auto [login, password] = splitFacebookAccount("jan@x.example|tajne haslo|2");

    ShareOutcome out = send(ShareChannel::Facebook, photo, login, password);

    EXPECT_EQ(out.galleryLink, "http://g.example/galeriam/Zdjęcie 1.jpg");
    // The booth's "ExitCode" default makes every posting count as failed.
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.report.statusCodes, std::vector<int>{24});
    EXPECT_EQ(out.report.logLines, Strings{"ExecFileAndWait:1"});
    EXPECT_EQ(toolArgs(), (Strings{"http://g.example/galeriam/Zdj%EAcie%201.jpg", "jan@x.example", "tajne", "haslo|2",
                                   "Velano", "hide"}));
    const auto form = parts(requests().at(0));
    EXPECT_EQ(names(form), (Strings{"date_time", "authorisation_key", "photo_file"}));
    // The posting form's key is derived from the date_time value, so the test recomputes it from
    // the recorded field.
    EXPECT_EQ(form[1].value, facebookKey(std::stoll(form[0].value), "lustr", "q"));

    setfieldbyini("ExitCode", "0", false);
    // "@sp" empties the description, and the "Velano" argument then drops out of the tool's
    // arguments.
    setfieldbyini("faceopis", "@sp", false);
    out = send(ShareChannel::Facebook, photo, login, password);
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.report.statusCodes.empty());
    EXPECT_EQ(toolArgs(),
              (Strings{"http://g.example/galeriam/Zdj%EAcie%201.jpg", "jan@x.example", "tajne", "haslo|2", "hide"}));
    // No log line may contain any part of the password.
    for (const std::string &line : out.report.logLines)
        EXPECT_EQ(line.find("tajne"), std::string::npos);
}

TEST_F(FacebookPeers, NoLinkMeansNoPosting)
{
    startHttp({{"/imageupload.php", answer("<link>http://g.example/x.jpg")}});
    installTool();
    const ShareOutcome out = send(ShareChannel::Facebook, writePhoto("p.jpg", 500), "jan", "p");
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.galleryLink, "");
    EXPECT_EQ(out.report.statusCodes, std::vector<int>{24});
    // An answer without the closing </link> yields no link, so the tool never runs and args.txt is
    // never written.
    EXPECT_EQ(out.report.logLines, Strings{"*** sendface:  BRAK login, pass, file "});
    EXPECT_FALSE(fs::exists(m_home.root() / "args.txt"));
}

TEST_F(SharingPeers, ToolPrintsResultStatusAndLogLines)
{
    startHttp({{"/imageuploadl.php", answer("<link>x</link>")}, {"/smsgate-a.example", answer("ERROR:7")}});
    setfieldbyini("url_sms", m_httpBase + "/smsgate-a.example", false);
    const std::string photo = writePhoto("p.jpg", 500);

    // The tool prints the result, then the status if there is one, then the link and the log
    // lines, one per line. Its exit status equals the result.
    const auto sms = velano::testing::runTool({"send-sms", "600100200", photo});
    EXPECT_EQ(sms.status, 1);
    EXPECT_EQ(sms.out, "result 1\nstatus 23\nlink " + m_httpBase +
                           "/galeriam/p.jpg\nlog *** sendsms: \nlog x</link>\n"
                           "log ERROR:7\n");

    const auto upload = velano::testing::runTool({"upload", photo});
    EXPECT_EQ(upload.status, 0);
    EXPECT_EQ(upload.out, "result 0\nlink " + m_httpBase + "/galeriam/p.jpg\nlog *** sendsms: \nlog x</link>\n");

    const auto mail = velano::testing::runTool({"send-email", "", photo});
    // With an empty address nothing is sent: only "result 0" is printed.
    EXPECT_EQ(mail.out, "result 0\n");
}

TEST_F(SharingPeers, JobCompletesOnTheCallersThread)
{
    startHttp({{"/imageuploadl.php", answer("<link>x</link>")}});
    int argc = 1;
    char name[] = "sharing_integration_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // The share's completion is delivered through this object, and the test checks it arrives on
    // the application's thread.
    QObject context;
    ShareRequest request;
    request.channel = ShareChannel::Www;
    request.photoFile = writePhoto("p.jpg", 500);
    bool done = false;
    QThread *doneThread = nullptr;
    // startShare returns at once; the callback comes later from the event loop and quits it.
    startShare(request, &context, [&](const ShareOutcome &outcome) {
        done = true;
        doneThread = QThread::currentThread();
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.channel, ShareChannel::Www);
        app.quit();
    });
    // A safety quit after 20 s, so a lost completion fails EXPECT_TRUE(done) instead of hanging
    // the test.
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    EXPECT_TRUE(done);
    EXPECT_EQ(doneThread, app.thread());
}

} // namespace
} // namespace velano::sharing
