/*
 * Reads and writes a booth language folder's text styles and translations, which are written to
 * section "options" of its "defaults.txt". Loading reads key by key through getlangtext, with
 * defaults and range clamps. Saving writes all twenty-one style keys in one IniFile update. Styles
 * and charsets are stored as indexes into the name lists. charsetOfIndex maps the charset index to
 * the font charset whose code page is used for translations.
 */
#include "text_styles.h"

#include "inifile.h"
#include "langtext.h"
#include "paths.h"
#include "text.h"

#include <iterator>
#include <stdexcept>

namespace velano::admin {
namespace {

// Font name used for any missing FontName1 to FontName5 key.
constexpr const char *kDefaultFont = "Nightclub BTN PL";
// Default sizes indexed like textStyleNames(): the three lines get 64, 48 and 48, and the two
// countdowns 128 and 72.
constexpr int kDefaultSizes[kTextStyleCount] = {64, 48, 48, 128, 72};
// Font charset numbers; entry n pairs with charsetNames()[n]. The file stores the index, not this
// number.
constexpr int kCharsets[] = {0, 1, 238, 204};

// Reads a numeric key, passing its default as text. parseInt falls back to the same default when
// the stored text does not parse, so a Size4 of "big" loads as 128.
int storedNumber(const std::string &folder, const std::string &key, int defaultValue)
{
    return parseInt(getlangtext(folder, key, std::to_string(defaultValue)), defaultValue);
}

// Rejects an empty or whitespace-only folder before any path is built from it.
void requireFolder(const std::string &folder)
{
    if (trim(folder).empty())
        throw std::invalid_argument("no booth language chosen for the texts");
}

} // namespace

bool TextStyles::operator==(const TextStyles &other) const
{
    // Compares the charset first, then the four fields of each style in order; any single
    // difference makes them unequal.
    if (charsetIndex != other.charsetIndex)
        return false;
    for (int n = 0; n < kTextStyleCount; ++n) {
        const TextStyle &a = styles[n];
        const TextStyle &b = other.styles[n];
        if (a.fontName != b.fontName || a.color != b.color || a.size != b.size || a.style != b.style)
            return false;
    }
    return true;
}

const std::vector<std::string> &textStyleNames()
{
    static const std::vector<std::string> names = {"Linia 1", "Linia 2", "Linia 3", "Odliczanie 1", "Odliczanie 2"};
    return names;
}

const std::vector<std::string> &textStyleKinds()
{
    static const std::vector<std::string> kinds = {"Zwykły", "Wklęsły", "Kontur", "Wypukły"};
    return kinds;
}

const std::vector<std::string> &charsetNames()
{
    static const std::vector<std::string> names = {"ANSI", "DEFAULT", "EASTEUROPE", "RUSSIAN_CHARSET"};
    return names;
}

int charsetOfIndex(int index)
{
    // Any index outside 0 to 3, such as -1 or 4, maps to 0.
    return index >= 0 && index < static_cast<int>(std::size(kCharsets)) ? kCharsets[index] : 0;
}

std::string keyboardLayoutOfIndex(int index)
{
    // Only index 3 gives 204, so every other index, out-of-range ones included, yields "pl".
    return charsetOfIndex(index) == 204 ? "ru" : "pl";
}

TextStyles loadTextStyles(const std::string &languageFolder)
{
    TextStyles result;
    for (int n = 0; n < kTextStyleCount; ++n) {
        const std::string number = std::to_string(n + 1);
        TextStyle &style = result.styles[n];
        // Style falls back to 3 both when it is missing and when it is out of range: a stored 7 or
        // -1 becomes 3. Color and Size keep any parsed number.
        style.style = storedNumber(languageFolder, "Style" + number, 3);
        if (style.style < 0 || style.style >= static_cast<int>(textStyleKinds().size()))
            style.style = 3;
        style.fontName = getlangtext(languageFolder, "FontName" + number, kDefaultFont);
        style.color = storedNumber(languageFolder, "Color" + number, 255);
        style.size = storedNumber(languageFolder, "Size" + number, kDefaultSizes[n]);
    }
    // The charset index gets the same clamp: anything outside 0 to 3 becomes 0.
    result.charsetIndex = storedNumber(languageFolder, "Charset", 0);
    if (result.charsetIndex < 0 || result.charsetIndex >= static_cast<int>(charsetNames().size()))
        result.charsetIndex = 0;
    return result;
}

void saveTextStyles(const std::string &languageFolder, const TextStyles &styles)
{
    requireFolder(languageFolder);
    // One write for every key: the booth never reads half a language's styles.
    const auto file = resolvePath(languageFolder + "/defaults.txt");
    // The language folder may be new, so it is created before the update opens the file.
    ensureFolder(file.parent_path());
    IniFile(file).update([&](IniDocument &doc) {
        for (int n = 0; n < kTextStyleCount; ++n) {
            const std::string number = std::to_string(n + 1);
            const TextStyle &style = styles.styles[n];
            doc.setValue("options", "FontName" + number, style.fontName);
            doc.setValue("options", "Color" + number, std::to_string(style.color));
            doc.setValue("options", "Size" + number, std::to_string(style.size));
            doc.setValue("options", "Style" + number, std::to_string(style.style));
        }
        // The charset is saved as its index, which is the form loadTextStyles reads back.
        doc.setValue("options", "Charset", std::to_string(styles.charsetIndex));
    });
}

const std::vector<TranslationKey> &translationKeys()
{
    // Kept in display order, not numeric order; each entry pairs a "defaults.txt" key with its
    // Polish reference text.
    static const std::vector<TranslationKey> keys = {
        {"text1", "BRAKUJE CI"},
        {"text2", "ZŁ"},
        {"text3", "WYBIERZ:"},
        {"text4", "WYBIERZ STRZAŁKAMI RAMKĘ"},
        {"text5   ", "RAMKA"},
        {"text6", "TŁO"},
        {"text7", "WYBIERZ STRZAŁKAMI TŁO"},
        {"text8", "KOLOROWE"},
        {"text9", "CZARNO-BIAŁE"},
        {"text10", "DZIĘKUJEMY"},
        {"text11", "UWAGA! PRZYGOTUJ SIĘ"},
        {"text12", "UŚMIECHNIJ SIĘ"},
        {"text13", "POZOSTAŁE UJĘCIA"},
        {"text131", "MASZ 1 UJĘCIE"},
        {"text132", "MASZ 2 UJĘCIA"},
        {"text133", "MASZ 3 UJĘCIA"},
        {"text134", "MASZ 4 UJĘCIA"},
        {"text135", "MASZ 5 UJĘĆ"},
        {"text136", "MASZ 6 UJĘĆ"},
        {"text137", "MASZ 7 UJĘĆ"},
        {"text138", "MASZ 8 UJĘĆ"},
        {"text139", "MASZ 9 UJĘĆ"},
        {"text1310", "MASZ 10 UJĘĆ"},
        {"text14", "AWARIA"},
        {"text15", "BRAK PAPIERU W DRUKARCE"},
        {"text16", "CZY AKCEPTUJESZ ZDJĘCIE?"},
        {"text43", "TRWA WYSYŁANIE. CZEKAJ"},
        {"text44", "CZY WYDRUKOWAĆ"},
        {"text45", "KOPIĘ ZDJĘCIA?"},
        {"text46", "TRWA PRZYGOTOWANIE DANYCH"},
        {"text50", "BRAK KONFIGURACJI"},
        {"text88", "ZŁA KONFIGURACJA"},
        {"text100", "WRZUĆ MONETY"},
        {"text101", "ZAPŁAĆ KARTĄ"},
        {"text103", "PŁATNOŚĆ PRZYJĘTA"},
        {"text104", "PŁATNOŚĆ ODRZUCONA"},
        {"text102", "ZAPŁAĆ BLIKIEM"},
        {"text22", "PODAJ ADRES E-MAIL"},
        {"text21", "PODAJ NUMER TELEFONU"},
        {"text31", "WYSŁANO"},
        {"text32", "NIE UDAŁO SIĘ WYSŁAĆ"},
        {"text61", "TRWA DRUKOWANIE. CZEKAJ"},
        {"text105", "WPISZ KOD BLIK"},
        {"text71", "TAK"},
        {"text72", "NIE"},
        {"text164", "ZDJĘCIE DO IDENTYFIKATORA"},
        {"text146", "WYBIERZ USŁUGĘ"},
        {"text147", "DRUKUJ"},
        {"text148", "WYŚLIJ"},
        {"text108", "WPISZ KOD"},
        {"text107", "KOD NIEPRAWIDŁOWY"},
        {"text106", "KOD JUŻ WYKORZYSTANY"},
        {"text111", "DOTKNIJ EKRANU"},
        {"text110", "ZACZYNAMY"},
        {"text109", "KONIEC CZASU"},
        {"text3_3", "WYBIERZ RAMKĘ"},
        {"text3_2", "WYBIERZ TŁO"},
        {"text146_2", "WYBIERZ RODZAJ ZDJĘCIA"},
        {"text146_1", "WYBIERZ FORMAT ZDJĘCIA"},
        {"text61_3", "ODBIERZ ZDJĘCIA"},
        {"text61_2", "ODBIERZ ZDJĘCIE"},
    };
    return keys;
}

std::string storedTranslation(const std::string &languageFolder, const std::string &key, int charsetIndex)
{
    requireFolder(languageFolder);
    // Reads the raw stored bytes straight from "options" with no default. They are then decoded
    // with the code page of the charset the index selects.
    const std::string stored = IniFile(resolvePath(languageFolder + "/defaults.txt")).read("options", key);
    return fromCodePage(stored, codePageOfCharset(charsetOfIndex(charsetIndex)));
}

std::string saveTranslation(const std::string &languageFolder, const std::string &key, const std::string &text,
                            int charsetIndex)
{
    requireFolder(languageFolder);
    setlangtext(languageFolder, key, toCodePage(text, codePageOfCharset(charsetOfIndex(charsetIndex))));
    // Reading the text back, rather than returning the input, shows the caller what survived the
    // code page conversion.
    return storedTranslation(languageFolder, key, charsetIndex);
}

} // namespace velano::admin
