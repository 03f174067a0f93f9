/*
 * Tests how buildSmsForm builds the URL-encoded request body for two SMS gateway dialects, whether
 * the dialect is named or chosen from the domain in the address. The login, password and sender in
 * the body come from settings. Further tests cover how smsDialect reads the sms_dialect setting
 * and how isGatewayRefusal sorts gateway answers. Each fixture test starts by writing the
 * credentials that every expected body repeats.
 */
#include "settings.h"
#include "sms_gateway.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano::sharing {
namespace {

class SmsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The values stored here reappear verbatim as username/password in dialect A and
        // login/haslo in dialect B.
        setfieldbyini("user_sms", "konto", false);
        setfieldbyini("pass_sms", "5f933566e6a228758725650790720349", false);
    }
    // Members are constructed before SetUp runs, so m_home already exists when SetUp writes the
    // settings.
    testing::TempHome m_home;
};

TEST_F(SmsFormTest, DialectFollowsTheDomainInTheAddress)
{
    const std::string link = "http://g.example/galeriam/a.jpg";
    // The surrounding spaces of the number are trimmed. The link is percent-encoded in lowercase
    // hex, so ':' becomes %3a and '/' becomes %2f. The sender is ECO here because user_from is not
    // set.
    EXPECT_EQ(buildSmsForm("https://api.smsgate-a.example/sms.do", SmsDialect::ByAddress, " 600100200 ", link),
              "username=konto&password=5f933566e6a228758725650790720349&to=600100200&from=ECO"
              "&message=http%3a%2f%2fg.example%2fgaleriam%2fa.jpg");
    // Dialect B encodes a space as '+', so "x y" becomes x+y.
    EXPECT_EQ(buildSmsForm("https://www.bramka-b.example/api", SmsDialect::ByAddress, "600100200", "x y"),
              "login=konto&haslo=5f933566e6a228758725650790720349&akcja=wyslij_sms&numer=600100200&wiadomosc=x+y");
    // An address holding both domains yields both bodies joined by '&', with dialect A first.
    EXPECT_EQ(buildSmsForm("https://smsgate-a.example/bramka-b.example", SmsDialect::ByAddress, "1", "t"),
              "username=konto&password=5f933566e6a228758725650790720349&to=1&from=ECO&message=t"
              "&login=konto&haslo=5f933566e6a228758725650790720349&akcja=wyslij_sms&numer=1&wiadomosc=t");
    // An address with neither domain yields an empty body rather than a guess.
    EXPECT_EQ(buildSmsForm("https://other.example/sms", SmsDialect::ByAddress, "1", "t"), "");
    // The domain test is case-sensitive.
    EXPECT_EQ(buildSmsForm("https://SMSGATE-A.example/sms.do", SmsDialect::ByAddress, "1", "t"), "");
}

// A gateway of the operator's own, at an address that names neither domain.
TEST_F(SmsFormTest, NamedDialectSpeaksAtAnyAddress)
{
    EXPECT_EQ(buildSmsForm("https://sms.operator.pl/send", SmsDialect::A, "600100200", "t"),
              "username=konto&password=5f933566e6a228758725650790720349&to=600100200&from=ECO&message=t");
    EXPECT_EQ(buildSmsForm("https://sms.operator.pl/send", SmsDialect::B, "600100200", "t"),
              "login=konto&haslo=5f933566e6a228758725650790720349&akcja=wyslij_sms&numer=600100200&wiadomosc=t");
    // A named dialect is the only one, even where the address holds the other's domain.
    EXPECT_EQ(buildSmsForm("https://smsgate-a.example/bramka-b.example", SmsDialect::B, "1", "t"),
              "login=konto&haslo=5f933566e6a228758725650790720349&akcja=wyslij_sms&numer=1&wiadomosc=t");
}

TEST_F(SmsFormTest, DialectSettingIsReadWithItsDefault)
{
    // Unset, the setting reads as ByAddress.
    EXPECT_EQ(smsDialect(), SmsDialect::ByAddress);
    EXPECT_EQ(getfieldbyini("sms_dialect", "?"), "auto"); // written back for the operator to see
    // " b " maps to B, so the text is trimmed and case-insensitive. Unknown text such as "C" falls
    // back to ByAddress.
    for (const auto &[text, dialect] :
         {std::pair{"A", SmsDialect::A}, std::pair{" b ", SmsDialect::B}, std::pair{"auto", SmsDialect::ByAddress},
          std::pair{"C", SmsDialect::ByAddress}}) {
        setfieldbyini("sms_dialect", text, false);
        EXPECT_EQ(smsDialect(), dialect) << text;
    }
}

TEST_F(SmsFormTest, SenderFieldComesFromTheSetting)
{
    setfieldbyini("user_from", "Fotobudka", false);
    // The '&' on both sides proves the sender is a whole field with another field after it.
    EXPECT_NE(
        buildSmsForm("https://api.smsgate-a.example/sms.do", SmsDialect::ByAddress, "1", "t").find("&from=Fotobudka&"),
        std::string::npos);
}

// The name becomes the generated test's suffix through the lambda in the instantiation.
struct AnswerCase {
    const char *name;
    const char *answer;
    bool refusal;
};

class GatewayAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(GatewayAnswerTest, RefusalWordsInAnyCase)
{
    // Refusal words match in any case, so "blad" counts, while "OK" and "wyslano" answers do not.
    EXPECT_EQ(isGatewayRefusal(GetParam().answer), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Answers, GatewayAnswerTest,
                         ::testing::Values(AnswerCase{"Ok", "OK: 123", false},
                                           AnswerCase{"ErrorCode", "ERROR:101", true},
                                           AnswerCase{"BladLowerCase", "blad logowania", true},
                                           AnswerCase{"Niewyslane", "Status: niewyslane", true},
                                           AnswerCase{"Sent", "wyslano 1 sms", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velano::sharing
