/*
 * Unit tests of the mail and SMTP helpers that need no server. They cover MailMime refusing bad
 * input before anything is sent, encoded-word header text, splitting recipients, parsing server
 * text, picking the deciding code from an SMTP reply log, and comma-joined quoting. Each test
 * calls a helper directly and compares the result with fixed values.
 */
#include "mime_message.h"
#include "smtp_client.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano::sharing {
namespace {

// The message itself is read back by a mail client's parser from what a real SMTP
// server received (sharing_peers_test); here only what fails before anything is sent.
TEST(MailMessage, RefusesLineBreaksInHeaderValuesAndMissingAttachments)
{
    testing::TempHome home;
    const CurlEasy easy = makeCurlEasy();
    MailContent mail;
    mail.from = "booth@x.example";
    // A CRLF inside the To value would start a new header line, so building the message has to
    // throw HeaderValueError.
    mail.to = "guest@y.example\r\nBcc: other@z.example";
    mail.subject = "s";
    EXPECT_THROW(MailMime(easy.get(), mail, std::chrono::system_clock::now()), HeaderValueError);
    mail.to = "guest@y.example";
    // A bare LF in the subject is refused the same way as CRLF.
    mail.subject = "hello\nBcc: other@z.example";
    EXPECT_THROW(MailMime(easy.get(), mail, std::chrono::system_clock::now()), HeaderValueError);
    mail.subject = "s";
    // This path under the temporary home is never written, so building throws std::runtime_error
    // before anything is sent.
    mail.attachments = {home.file("arc/missing.jpg").string()};
    EXPECT_THROW(MailMime(easy.get(), mail, std::chrono::system_clock::now()), std::runtime_error);
}

TEST(MailMessage, EncodesNonAsciiHeaderText)
{
    EXPECT_EQ(encodeHeaderText("Zdjęcie"), "=?UTF-8?B?WmRqxJljaWU=?=");
    EXPECT_EQ(fromHeader("Fotobudka Łódź", "b@x.example"), "=?UTF-8?B?Rm90b2J1ZGthIMWBw7Nkxbo=?=<b@x.example>");
    // With an empty display name the From value is the bare address, with no angle brackets.
    EXPECT_EQ(fromHeader("", "b@x.example"), "b@x.example");
}

TEST(Recipients, SplitAtCommasOutsideQuotesAndTakeTheAddressPart)
{
    // The comma inside the quoted display name does not split, so exactly two parts come back.
    const auto parts = splitRecipients("\"Kowalski, Jan\" <jan@x.example>, anna@y.example");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(emailAddressOf(parts[0]), "jan@x.example");
    EXPECT_EQ(emailAddressOf(parts[1]), "anna@y.example");
    EXPECT_EQ(emailAddressOf("Velano<booth@x.example>"), "booth@x.example");
    EXPECT_EQ(emailAddressOf("  guest@y.example "), "guest@y.example");
}

TEST(SmtpServerText, SplitsAtTheFirstColon)
{
    EXPECT_EQ(parseSmtpServer("smtp.x.example:0").port, "0");
    EXPECT_EQ(parseSmtpServer(" smtp.x.example : 587 ").host, "smtp.x.example");
    EXPECT_EQ(parseSmtpServer(" smtp.x.example : 587 ").port, "587");
    EXPECT_EQ(parseSmtpServer("smtp.x.example").port, "");
}

TEST(SmtpReplies, TheLastRefusalDecidesWhetherToTryAgain)
{
    // The later 221 Bye does not replace the 550. Lines such as timeouts or connection failures
    // carry no leading reply code, so they give 0, as an empty log does.
    EXPECT_EQ(lastRefusalCode({"220 ready", "250-OK", "550 5.1.1 No such user", "221 Bye", "RCPT failed: 550"}), 550);
    EXPECT_EQ(lastRefusalCode({"220 ready", "421 busy"}), 421);
    EXPECT_EQ(lastRefusalCode({"220 ready", "250 OK", "Operation timed out"}), 0);
    EXPECT_EQ(lastRefusalCode({"Failed to connect to 127.0.0.1 port 1: Connection refused"}), 0);
    EXPECT_EQ(lastRefusalCode({}), 0);
}

TEST(CommaText, QuotesItemsWithBlanksCommasOrQuotes)
{
    // Items with a blank, comma or quote are wrapped in quotes and their inner quotes doubled;
    // "250-OK" has none of these and stays bare.
    EXPECT_EQ(commaText({"220 ready", "250-OK", "x\"y", "a,b"}), "\"220 ready\",250-OK,\"x\"\"y\",\"a,b\"");
}

} // namespace
} // namespace velano::sharing
