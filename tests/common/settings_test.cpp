/*
 * Tests the settings store calls getfieldbyini, setfieldbyini, getintbyini and getoptionbyini
 * against config.ini in a temporary home and against registry backends. The fixture's stored()
 * reads config.ini directly through IniFile, so each test can compare what the calls return with
 * the raw text they leave on disk. Registry tests first hand a FakeRegistry to setRegistry and
 * keep a raw pointer to inspect its values map. The last registry test sets no fake and checks the
 * per-hive files under the home root instead.
 */
#include "settings.h"

#include "fakes/fake_registry.h"
#include "inifile.h"
#include "registry.h"
#include "scrambler.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano {
namespace {

class Settings : public ::testing::Test {
protected:
    // Reads the raw stored text, bypassing escape decoding and unscrambling; the default section
    // matches the one the settings calls use when none is given.
    std::string stored(const std::string &key, const std::string &section = "options")
    {
        return IniFile(home.file("config.ini")).read(section, key);
    }
    // Each test gets its own home, and its config.ini is the file the settings calls read and
    // write.
    testing::TempHome home;
};

TEST_F(Settings, AbsentKeyIsWrittenBackWithItsDefault)
{
    // A missing key returns the default and also writes it, which is why stored() then sees "3".
    EXPECT_EQ(getfieldbyini("delay_odlicz", "3"), "3");
    EXPECT_EQ(stored("delay_odlicz"), "3");
    setfieldbyini("delay_odlicz", "5", false);
    EXPECT_EQ(getfieldbyini("delay_odlicz", "3"), "5");
}

TEST_F(Settings, LineBreaksAreStoredAsEscapesAndReadBack)
{
    EXPECT_EQ(getfieldbyini("opis", "one\r\ntwo\n\rthree"), "one\r\ntwo\n\rthree");
    // Each CR becomes #13 and each LF #10 in order, so "\r\n" is stored as "#13#10" and "\n\r" as
    // "#10#13"; the next line shows that the stored value beats a new default.
    EXPECT_EQ(stored("opis"), "one#13#10two#10#13three");
    EXPECT_EQ(getfieldbyini("opis", "other"), "one\r\ntwo\n\rthree");
}

TEST_F(Settings, ExplicitEmptyValueStaysEmpty)
{
    // A stored "@sp" reads back as an empty string, and the read does not rewrite it to the
    // default.
    setfieldbyini("email_from", "@sp", false);
    EXPECT_EQ(getfieldbyini("email_from", "booth@example.invalid"), "");
    EXPECT_EQ(stored("email_from"), "@sp");
    EXPECT_EQ(getoptionbyini("email_from", "x", true), "");
}

TEST_F(Settings, BlankStoredValueReadsAsMissing)
{
    // A value of only spaces counts as absent: the default is returned and written over it.
    home.write("config.ini", "[options]\r\nname=   \r\n");
    EXPECT_EQ(getfieldbyini("name", "Ala"), "Ala");
    EXPECT_EQ(stored("name"), "Ala");
}

TEST_F(Settings, UndecodableEncodedValueGivesTheDefaultWithoutRewrite)
{
    // An encoded value that will not unscramble gives the default but, unlike the blank case,
    // stays untouched on disk.
    home.write("config.ini", "[options]\r\nemail_passi=ZZZZ\r\n");
    EXPECT_EQ(getfieldbyini("email_passi", "secret", true), "secret");
    EXPECT_EQ(stored("email_passi"), "ZZZZ");
}

TEST_F(Settings, EncodedValuesRoundTripWithDifferentStoredForms)
{
    // Two writes of the same text leave different stored forms that both decode, and the plain
    // text never appears in the file.
    setfieldbyini("email_passi", "tajne hasło", true);
    const std::string first = stored("email_passi");
    EXPECT_EQ(getfieldbyini("email_passi", "", true), "tajne hasło");
    setfieldbyini("email_passi", "tajne hasło", true);
    EXPECT_NE(stored("email_passi"), first);
    EXPECT_EQ(getfieldbyini("email_passi", "", true), "tajne hasło");
    EXPECT_EQ(first.find("tajne"), std::string::npos);
}

TEST_F(Settings, RegistryValuesLiveUnderTheProductKey)
{
    auto fake = std::make_unique<testing::FakeRegistry>();
    auto *reg = fake.get();
    setRegistry(std::move(fake));
    // After the encoded flag come the section, a user-hive flag, the product key name and a
    // registry flag. The scrambled value lands in the current-user hive under the product's
    // software key, and config.ini never gets it.
    EXPECT_EQ(getfieldbyini("passd", "7259", true, "options", true, "Velano", true), "7259");
    const std::string scrambled = reg->values[{RegistryHive::CurrentUser, "\\Software\\Corvel\\Velano", "passd"}];
    EXPECT_EQ(unscramble(scrambled), "7259");
    EXPECT_EQ(stored("passd"), ""); // never in config.ini

    setfieldbyini("opcje01", "max100print", true, "options", true, "Tomsel", true);
    EXPECT_EQ(getfieldbyini("opcje01", "max0print", true, "options", true, "Tomsel", true), "max100print");
    // A different product name is a different key, so reading under it gives that call's own
    // default.
    EXPECT_EQ(getfieldbyini("opcje01", "max0print", true, "options", true, "Velano", true), "max0print");
}

TEST_F(Settings, TamperedEncodedRegistryValueReadsAsDefaultAndIsLeftAlone)
{
    auto fake = std::make_unique<testing::FakeRegistry>();
    auto *reg = fake.get();
    setRegistry(std::move(fake));
    setfieldbyini("passd", "1234", true, "options", true, "Velano", true);
    auto &value = reg->values[{RegistryHive::CurrentUser, "\\Software\\Corvel\\Velano", "passd"}];
    // Changes one character of the scrambled value, and the swap between 'A' and 'B' guarantees a
    // change. The read must return the default and leave the tampered text as it was.
    value[9] = value[9] == 'A' ? 'B' : 'A';
    const std::string tampered = value;
    EXPECT_EQ(getfieldbyini("passd", "7259", true, "options", true, "Velano", true), "7259");
    EXPECT_EQ(value, tampered);
}

TEST_F(Settings, UnopenableRegistryKeyUsesTheDefault)
{
    auto fake = std::make_unique<testing::FakeRegistry>();
    // A false user-hive flag sends the read to the machine hive, which here cannot be opened, so
    // the default comes back.
    fake->machineUnopenable = true;
    setRegistry(std::move(fake));
    EXPECT_EQ(getfieldbyini("passd", "7259", true, "options", false, "Velano", true), "7259");
}

TEST_F(Settings, RealRegistryBackendKeepsUserAndMachineApart)
{
    // This test sets no fake, so values go to the file-backed registry under the home root, with
    // one file per hive.
    setfieldbyini("passd", "1111", true, "options", true, "Velano", true);
    setfieldbyini("passd", "2222", true, "options", false, "Velano", true);
    EXPECT_EQ(getfieldbyini("passd", "7259", true, "options", true, "Velano", true), "1111");
    EXPECT_EQ(getfieldbyini("passd", "7259", true, "options", false, "Velano", true), "2222");
    EXPECT_TRUE(std::filesystem::exists(home.root() / "registry/user/Corvel/Velano.ini"));
    EXPECT_TRUE(std::filesystem::exists(home.root() / "registry/machine/Corvel/Velano.ini"));
}

TEST_F(Settings, ReadErrorIsLoggedAndTheValueKeptAsItWas)
{
    std::filesystem::create_directories(home.file("config.ini")); // a folder cannot be read as a file
    std::string value = "before";
    // An overload with an output variable: on a read error the variable keeps its value and a line
    // goes to a file under logs.
    getfieldbyini("x", "default", false, value);
    EXPECT_EQ(value, "before");
    // Yields the content of the first file found in logs, or an empty string if there is none.
    const std::string log = [&] {
        for (const auto &entry : std::filesystem::directory_iterator(home.file("logs")))
            return home.read("logs/" + entry.path().filename().string());
        return std::string();
    }();
    EXPECT_NE(log.find(" getfieldbyinicannot "), std::string::npos) << log;
}

TEST_F(Settings, IntegerReadsWriteTheDefaultAndGiveZeroForText)
{
    // An integer read writes its default back like a text read, and stored text that is not a
    // number reads as 0.
    EXPECT_EQ(getintbyini("PIXR", "250"), 250);
    EXPECT_EQ(stored("PIXR"), "250");
    setfieldbyini("PIXR", "abc", false);
    EXPECT_EQ(getintbyini("PIXR", "250"), 0);
}

TEST_F(Settings, OptionReadWritesBackOnlyWhenAsked)
{
    // Escapes in the default are decoded too, but the default is written back only when the third
    // argument is true.
    EXPECT_EQ(getoptionbyini("a", "1#13#10", false), "1\r\n");
    EXPECT_EQ(stored("a"), "");
    EXPECT_EQ(getoptionbyini("a", "x\r\ny", true), "x\r\ny");
    EXPECT_EQ(stored("a"), "x#13#10y");
}

} // namespace
} // namespace velano
