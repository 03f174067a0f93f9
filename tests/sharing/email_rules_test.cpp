/*
 * Tests for the mail side of sharing. chooseSmtpAccount reads the host, port, user and password
 * settings written through setfieldbyini and turns them into a port, a TLS mode and a "host:port"
 * server. It falls back to a built-in account when the user or the password is missing. emailBody
 * fills the HTML template from the patterns folder, and SendEmail with no address does nothing.
 * Each test works in its own TempHome, so settings written by one test are gone in the next.
 */
#include "email.h"
#include "settings.h"
#include "share_settings.h"
#include "support/temp_home.h"
#include "url_encode.h"

#include <gtest/gtest.h>

namespace velano::sharing {
namespace {

// One port case: the text stored in the setting, the port it must parse to, the two TLS flags, and
// the server string that server() must build.
struct PortCase {
    const char *name;
    const char *portText;
    int port;
    bool implicitTls;
    bool startTls;
    const char *server;
};

class SmtpPortTest : public ::testing::TestWithParam<PortCase> {};

// Port 587 selects STARTTLS, 465 implicit TLS, and any other number a plain connection. Text that
// is not a number, empty or "smtp", parses to 0, and server() still appends ":0".
TEST_P(SmtpPortTest, PortChoosesTheConnection)
{
    testing::TempHome home;
    setfieldbyini("email_hosti", "mail.op.example", false);
    setfieldbyini("email_porti", GetParam().portText, false);
    setfieldbyini("email_useri", "op@op.example", false);
    // Only the password is stored with the last flag true, yet choice.password reads back as the
    // same "secret".
    setfieldbyini("email_passi", "secret", true);
    const SmtpChoice choice = chooseSmtpAccount();
    EXPECT_EQ(choice.port, GetParam().port);
    EXPECT_EQ(choice.implicitTls, GetParam().implicitTls);
    EXPECT_EQ(choice.startTls, GetParam().startTls);
    EXPECT_EQ(choice.server(), GetParam().server);
    EXPECT_EQ(choice.password, "secret");
}

INSTANTIATE_TEST_SUITE_P(Ports, SmtpPortTest,
                         ::testing::Values(PortCase{"StartTls587", "587", 587, false, true, "mail.op.example:587"},
                                           PortCase{"ImplicitTls465", "465", 465, true, false, "mail.op.example:465"},
                                           PortCase{"Plain25", "25", 25, false, false, "mail.op.example:25"},
                                           PortCase{"PlainOther", "2525", 2525, false, false, "mail.op.example:2525"},
                                           PortCase{"EmptyIsZero", "", 0, false, false, "mail.op.example:0"},
                                           PortCase{"TextIsZero", "smtp", 0, false, false, "mail.op.example:0"}),
                         [](const auto &info) { return std::string(info.param.name); });

// No user is set here. The built-in host, sender and password replace the settings, and the port
// becomes 465 with implicit TLS even though 587 is stored.
TEST(SmtpAccount, EmptyUserOrPasswordTakesTheBuiltInAccountOn465)
{
    testing::TempHome home;
    setfieldbyini("email_hosti", "mail.op.example", false);
    setfieldbyini("email_porti", "587", false);
    setfieldbyini("email_passi", "secret", true);
    SmtpChoice choice = chooseSmtpAccount();
    EXPECT_EQ(choice.host, kDefaultSmtpHost);
    EXPECT_EQ(choice.user, kDefaultSmtpSender);
    EXPECT_EQ(choice.password, kDefaultSmtpPassword);
    EXPECT_EQ(choice.port, 465);
    EXPECT_TRUE(choice.implicitTls);
    // The built-in password is kept scrambled in "config.ini", never in the clear.
    EXPECT_EQ(home.read("config.ini").find(kDefaultSmtpPassword), std::string::npos);

    // The reverse gap, a user with an empty password, also falls back to the built-in sender.
    setfieldbyini("email_useri", "op@op.example", false);
    setfieldbyini("email_passi", "", false);
    choice = chooseSmtpAccount();
    EXPECT_EQ(choice.user, kDefaultSmtpSender);
}

// #GIF# is replaced at every occurrence, and #URLGIF# becomes the encoded arc folder plus the
// encoded name. #URLGIFFILE# stays as written. The longer placeholder does not contain "#URLGIF#",
// so it is not touched by that replacement.
TEST(MailBody, TemplatePlaceholdersAreReplacedEverywhere)
{
    testing::TempHome home;
    home.write("patterns/tmpemail.html",
               "<img src=\"#GIF#\"> #GIF# <a href=\"#URLGIF#\">x</a> <a href=\"#URLGIFFILE#\">y</a>");
    // The blank in the name shows the difference: it stays raw where #GIF# was and becomes "%20"
    // in the link.
    const std::string photo = home.file("arc/Img 1_print.jpg").string();
    const std::string body = emailBody(photo);
    EXPECT_EQ(body, "<img src=\"Img 1_print.jpg\"> Img 1_print.jpg <a href=\"" +
                        UrlEncodePl(home.file("arc").string()) +
                        "/Img%201_print.jpg\">x</a> <a href=\"#URLGIFFILE#\">y</a>");
}

// With no template file, the body is one anchor whose text is the file name. Its #URLGIFFILE#
// placeholder is left unreplaced.
TEST(MailBody, WithoutTemplateIsTheOneLineLink)
{
    testing::TempHome home;
    EXPECT_EQ(emailBody("/x/arc/Img1_print.jpg"), "<a href=\"#URLGIFFILE#\">Img1_print.jpg</a>");
}

// The template holds a single-byte letter, and the expected body shows it read into the UTF-8
// letter.
TEST(MailBody, TemplateInTheInstallationCodePageIsRead)
{
    testing::TempHome home;
    home.write("patterns/tmpemail.html", "Dzi\xEAkujemy #GIF#");
    EXPECT_EQ(emailBody("/x/a.jpg"), "Dziękujemy a.jpg");
}

// An empty recipient returns 0 before anything is written to the report.
TEST(SendEmailRules, EmptyAddressSendsAndLogsNothing)
{
    testing::TempHome home;
    ShareReport report;
    std::string link;
    EXPECT_EQ(SendEmail("/nowhere/a.jpg", "", report, link), 0);
    EXPECT_TRUE(report.logLines.empty());
    EXPECT_TRUE(report.statusCodes.empty());
}

} // namespace
} // namespace velano::sharing
