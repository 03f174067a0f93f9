#include "mime_message.h"
#include "smtp_client.h"

#include "mail_decode.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano::sharing {
namespace {

using velano::testing::decodeBase64;
using velano::testing::decodeQuotedPrintable;
using velano::testing::headerValue;

std::string partOf(const std::string &message, const std::string &boundary, int index)
{
    const std::string delimiter = "--" + boundary;
    size_t at = 0;
    for (int i = 0; i <= index; ++i)
        at = message.find(delimiter + "\r\n", at) + delimiter.size() + 2;
    return message.substr(at, message.find("\r\n" + delimiter, at) - at);
}

TEST(MailMessage, HasTheHeadersAndAnHtmlPartInQuotedPrintableUtf8)
{
    MailContent mail;
    mail.from = fromHeader("Velano", "booth@x.example");
    mail.to = "guest@y.example";
    mail.subject = "Fotografia z programu Velano";
    mail.bodyLines = {"<p>Zażółć = gęślą</p>\r\n<a href=\"http://g.example/galeriam/a.jpg\">a.jpg</a>"};
    const std::string m = buildMailMessage(mail, std::chrono::system_clock::now(), "BOUND");

    EXPECT_EQ(headerValue(m, "From"), "Velano<booth@x.example>");
    EXPECT_EQ(headerValue(m, "To"), "guest@y.example");
    EXPECT_EQ(headerValue(m, "Subject"), "Fotografia z programu Velano");
    EXPECT_EQ(headerValue(m, "X-Mailer"), "Windows Live");
    EXPECT_EQ(headerValue(m, "X-Priority"), "1 (Highest)");
    EXPECT_EQ(headerValue(m, "Content-Type"), "multipart/mixed; boundary=\"BOUND\"");
    EXPECT_FALSE(headerValue(m, "Date").empty());
    EXPECT_EQ(headerValue(m, "Cc"), "");

    const std::string html = partOf(m, "BOUND", 0);
    EXPECT_EQ(headerValue("\r\n" + html, "Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(headerValue("\r\n" + html, "Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_EQ(headerValue("\r\n" + html, "Content-Disposition"), "inline");
    EXPECT_EQ(headerValue("\r\n" + html, "Content-Description"), "HTML text");
    const std::string encoded = html.substr(html.find("\r\n\r\n") + 4);
    EXPECT_EQ(decodeQuotedPrintable(encoded), mail.bodyLines[0]);
    EXPECT_NE(encoded.find("=3D"), std::string::npos);
    EXPECT_NE(m.find("\r\n--BOUND--\r\n"), std::string::npos);
}

TEST(MailMessage, AttachesFilesInBase64)
{
    testing::TempHome home;
    const std::string bytes("\x00\xFF\x10small photo", 14);
    home.write("arc/Img1_print.jpg", bytes);
    MailContent mail;
    mail.from = "booth@x.example";
    mail.to = "guest@y.example";
    mail.subject = "s";
    mail.bodyLines = {"x"};
    mail.attachments = {home.file("arc/Img1_print.jpg").string()};
    const std::string m = buildMailMessage(mail, std::chrono::system_clock::now(), "B");
    const std::string part = partOf(m, "B", 1);
    EXPECT_EQ(headerValue("\r\n" + part, "Content-Type"), "image/jpeg; name=\"Img1_print.jpg\"");
    EXPECT_EQ(headerValue("\r\n" + part, "Content-Transfer-Encoding"), "base64");
    EXPECT_EQ(headerValue("\r\n" + part, "Content-Disposition"), "attachment; filename=\"Img1_print.jpg\"");
    EXPECT_EQ(headerValue("\r\n" + part, "Content-Description"), "Attached file: Img1_print.jpg");
    EXPECT_EQ(decodeBase64(part.substr(part.find("\r\n\r\n") + 4)), bytes);

    mail.attachments = {home.file("arc/missing.jpg").string()};
    EXPECT_THROW(buildMailMessage(mail, std::chrono::system_clock::now(), "B"), std::runtime_error);
}

TEST(MailMessage, RefusesLineBreaksInHeaderValues)
{
    MailContent mail;
    mail.from = "booth@x.example";
    mail.to = "guest@y.example\r\nBcc: other@z.example";
    mail.subject = "s";
    EXPECT_THROW(buildMailMessage(mail, std::chrono::system_clock::now(), "B"), HeaderValueError);
    mail.to = "guest@y.example";
    mail.subject = "hello\nBcc: other@z.example";
    EXPECT_THROW(buildMailMessage(mail, std::chrono::system_clock::now(), "B"), HeaderValueError);
}

TEST(MailMessage, EncodesNonAsciiHeaderText)
{
    EXPECT_EQ(encodeHeaderText("Zdjęcie"), "=?UTF-8?B?WmRqxJljaWU=?=");
    EXPECT_EQ(fromHeader("Fotobudka Łódź", "b@x.example"), "=?UTF-8?B?Rm90b2J1ZGthIMWBw7Nkxbo=?=<b@x.example>");
    EXPECT_EQ(fromHeader("", "b@x.example"), "b@x.example");
}

TEST(QuotedPrintable, KeepsLinesShortAndEncodesTrailingBlanks)
{
    const std::string longLine(200, 'a');
    const std::string encoded = quotedPrintable(longLine + " \r\nnext");
    size_t start = 0;
    while (start < encoded.size()) {
        const size_t end = encoded.find("\r\n", start);
        EXPECT_LE((end == std::string::npos ? encoded.size() : end) - start, 76u);
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    EXPECT_NE(encoded.find("=20\r\nnext"), std::string::npos);
    EXPECT_EQ(decodeQuotedPrintable(encoded), longLine + " \r\nnext");
}

TEST(Recipients, SplitAtCommasOutsideQuotesAndTakeTheAddressPart)
{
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

TEST(CommaText, QuotesItemsWithBlanksCommasOrQuotes)
{
    EXPECT_EQ(commaText({"220 ready", "250-OK", "x\"y", "a,b"}), "\"220 ready\",250-OK,\"x\"\"y\",\"a,b\"");
}

} // namespace
} // namespace velano::sharing
