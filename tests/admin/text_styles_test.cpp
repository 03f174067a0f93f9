// The text styles and translations of the booth languages, and the change of the admin
// language.
#include "admin_fixture.h"

#include "text.h"
#include "text_styles.h"

#include <set>

namespace velano::admin {
namespace {

// Adds stored(), which reads one key of the options section straight from a folder's defaults.txt,
// so tests can see what loading and saving put on disk.
class TextStylesTest : public AdminTest {
protected:
    std::string stored(const std::string &folder, const std::string &key)
    {
        return IniFile(resolvePath(folder + "/defaults.txt")).read("options", key);
    }
};

// With no defaults.txt, every style gets the same font, colour 255 and style 3, and its size from
// sizes by index. Loading also writes the values back, and the keys are 1-based: Size4 holds
// sizes[3], which is 128.
TEST_F(TextStylesTest, MissingStylesTakeTheirDefaultsAndAreWrittenBack)
{
    const TextStyles styles = loadTextStyles("lang_eng");
    const int sizes[] = {64, 48, 48, 128, 72};
    for (int n = 0; n < kTextStyleCount; ++n) {
        EXPECT_EQ(styles.styles[n].fontName, "Nightclub BTN PL");
        EXPECT_EQ(styles.styles[n].color, 255);
        EXPECT_EQ(styles.styles[n].size, sizes[n]);
        EXPECT_EQ(styles.styles[n].style, 3);
    }
    EXPECT_EQ(styles.charsetIndex, 0);
    EXPECT_EQ(stored("lang_eng", "Size4"), "128");
    EXPECT_EQ(stored("lang_eng", "Charset"), "0");
}

TEST_F(TextStylesTest, SavedStylesReadBackAndKeepTheLanguagesTexts)
{
    // CRLF lines as the booth writes them: a translation text1 that must survive, plus
    // out-of-range values Style2=9 and Charset=7.
    home.write("lang_rus/defaults.txt", "[options]\r\ntext1=keep me\r\nStyle2=9\r\nCharset=7\r\n");
    TextStyles styles = loadTextStyles("lang_rus");
    EXPECT_EQ(styles.styles[1].style, 3); // an index past the list is the default
    // Charset=7 likewise falls back to index 0.
    EXPECT_EQ(styles.charsetIndex, 0);
    styles.styles[0] = {"DejaVu Sans", 0xFF8000, 30, 1};
    styles.styles[4].size = 12;
    styles.charsetIndex = 3;
    saveTextStyles("lang_rus", styles);
    // A save followed by a load must give an equal TextStyles; styles[0] is stored as FontName1,
    // Color1 and Style1, and the colour as a decimal integer.
    EXPECT_EQ(loadTextStyles("lang_rus"), styles);
    EXPECT_EQ(stored("lang_rus", "FontName1"), "DejaVu Sans");
    EXPECT_EQ(stored("lang_rus", "Color1"), std::to_string(0xFF8000));
    EXPECT_EQ(stored("lang_rus", "Style1"), "1");
    EXPECT_EQ(stored("lang_rus", "Charset"), "3");
    // text1 still reads back, so saving rewrites only the style keys and keeps the other lines of
    // the file.
    EXPECT_EQ(stored("lang_rus", "text1"), "keep me");
    // An empty folder name is rejected with std::invalid_argument.
    EXPECT_THROW(saveTextStyles("", styles), std::invalid_argument);
}

TEST_F(TextStylesTest, CharacterSetsAndTheirKeyboards)
{
    // Index i must map to charsets[i] and layouts[i]; an index of -1 falls back to charset 0.
    const int charsets[] = {0, 1, 238, 204};
    const char *layouts[] = {"pl", "pl", "pl", "ru"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(charsetOfIndex(i), charsets[i]);
        EXPECT_EQ(keyboardLayoutOfIndex(i), layouts[i]);
    }
    EXPECT_EQ(charsetOfIndex(-1), 0);
}

TEST_F(TextStylesTest, TranslationKeysInListOrderEachWithAPolishReference)
{
    const auto &keys = translationKeys();
    // The fixed positions pin the list order, which is not sorted: text102 follows text104. Below,
    // every key must be unique and every reference non-empty.
    ASSERT_GE(keys.size(), 61u);
    EXPECT_EQ(keys[0].key, "text1");
    EXPECT_EQ(keys[0].reference, "BRAKUJE CI");
    EXPECT_EQ(keys[4].key, "text5   "); // the booth reads it with its three blanks
    EXPECT_EQ(keys[13].key, "text131");
    EXPECT_EQ(keys[13].reference, "MASZ 1 UJĘCIE");
    EXPECT_EQ(keys[22].reference, "MASZ 10 UJĘĆ");
    EXPECT_EQ(keys[36].key, "text102"); // after text104, as the booth lists them
    EXPECT_EQ(keys.back().key, "text61_2");
    std::set<std::string> unique;
    for (const TranslationKey &key : keys) {
        EXPECT_FALSE(key.reference.empty()) << key.key;
        unique.insert(key.key);
    }
    EXPECT_EQ(unique.size(), keys.size());
}

// One save case: fileBytes are the exact bytes expected after "key=" in the file, and readBack is
// the text as read back, where a character the code page lacks shows as "?".
struct TranslationCase {
    const char *name;
    const char *key;
    int charsetIndex;
    const char *typed;
    const char *fileBytes; // the value as it stands in the file
    const char *readBack;
};

// Lets gtest print a failing case by its name rather than as the raw bytes of the struct.
void PrintTo(const TranslationCase &c, std::ostream *os)
{
    *os << c.name;
}

class TranslationSave : public TextStylesTest, public ::testing::WithParamInterface<TranslationCase> {};

TEST_P(TranslationSave, IsWrittenInTheCodePageOfTheCharacterSet)
{
    const TranslationCase &c = GetParam();
    // saveTranslation returns the text as it will read back; the raw file line and
    // storedTranslation must then agree with it.
    EXPECT_EQ(saveTranslation("lang_x", c.key, c.typed, c.charsetIndex), c.readBack);
    // Key names are trimmed in the file, as INI files keep them: "text5   " is line "text5".
    EXPECT_NE(home.read("lang_x/defaults.txt").find(trim(c.key) + "=" + c.fileBytes + "\r\n"), std::string::npos);
    EXPECT_EQ(storedTranslation("lang_x", c.key, c.charsetIndex), c.readBack);
}

// In the Western case ż has no place in the code page and becomes "?" in the file and on
// read-back. The literal is split after \xDF because a hex escape takes every hex digit that
// follows, so the e would be swallowed. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, TranslationSave,
                         ::testing::Values(TranslationCase{"Russian1251", "text11", 3, "ВНИМАНИЕ",
                                                           "\xC2\xCD\xC8\xCC\xC0\xCD\xC8\xC5", "ВНИМАНИЕ"},
                                           TranslationCase{"Polish1250", "text11", 2, "UWAGA! PRZYGOTUJ SIĘ",
                                                           "UWAGA! PRZYGOTUJ SI\xCA", "UWAGA! PRZYGOTUJ SIĘ"},
                                           TranslationCase{"Western1252", "text11", 0, "Straße ż",
                                                           "Stra\xDF"
                                                           "e ?",
                                                           "Straße ?"},
                                           TranslationCase{"KeyWithTrailingBlanks", "text5   ", 2, "RAMKA", "RAMKA",
                                                           "RAMKA"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextStylesTest, ChangingTheAdminLanguageStoresItAndTranslatesAgain)
{
    setIni("language_admin_list", "lang_pol_admin;lang_eng_admin;lang_rus_admin");
    setIni("language_admin_opis", "Polski;Angielski;Rosyjski");
    setIni("language_admin", "lang_pol_admin");
    openBooth();
    at("ComboBox13").itemIndex = 2; // an unsaved choice the new captions must not undo
    at("cobadmlang").itemIndex = 2;
    form().changeAdminLanguage();
    EXPECT_EQ(ini("language_admin"), "lang_rus_admin");
    EXPECT_EQ(form().adminLanguageFolder(), "lang_rus_admin");
    EXPECT_EQ(form().adminCharset(), 204);
    EXPECT_EQ(ui.translated, (std::vector<std::string>{"lang_pol_admin", "lang_rus_admin"}));
    EXPECT_EQ(at("ComboBox13").itemIndex, 2);
    // Saving keeps the language chosen.
    ASSERT_TRUE(form().saveSettings());
    // The later save must not overwrite the stored admin language with an older value.
    EXPECT_EQ(ini("language_admin"), "lang_rus_admin");
}

// With this title the folder stays lang_pol_admin and the charset 238 even though index 1 was
// chosen.
TEST_F(TextStylesTest, MirrorProductKeepsPolishWhenTheAdminLanguageChanges)
{
    setIni("language_admin", "lang_pol_admin");
    open("VelanoAdmin");
    at("cobadmlang").itemIndex = 1;
    form().changeAdminLanguage();
    EXPECT_EQ(form().adminLanguageFolder(), "lang_pol_admin");
    EXPECT_EQ(form().adminCharset(), 238);
}

} // namespace
} // namespace velano::admin
