/*
 * Builds the fault panel's caption and hint and the reprint notice from language texts, each
 * looked up by key with a built-in default. Captions come from a code table, and hints depend on
 * whether the code clears itself. Start-up touches every status key once so that a new language
 * file gets them.
 */
#include "status_texts.h"

#include "camera_holder.h"
#include "langtext.h"
#include "status_messages.h"

#include <utility>

namespace velano::booth {
namespace {

struct Message {
    int code;
    const char *key;
    const char *defaultText;
};

// Codes 2 and 8 share the key kvmessage001, so both camera faults show the same caption.
constexpr Message kMessages[] = {
    {1, "kvmessage002", "Brak papieru w drukarce"},
    {2, "kvmessage001", "Awaria - Aparatu"},
    {4, "kvmessage006", "Awaria -  drukarki:"},
    {7, "kvmessage005", "Zła konfiguracja - brak szblonów"},
    {8, "kvmessage001", "Awaria - Aparatu"},
    {11, "kvmessage007", "Blokada wydruku - przekroczony linit wydruków"},
    {14, "kvmessage003", "Brak drukarki domyślnej"},
    {20, "kvmessage008", "Awaria -  internetu"},
    {21, "kvmessage009", "Awaria - Kamery"},
    {22, "kvmessage010", "Błąd wysyłania - email"},
    {23, "kvmessage011", "Błąd wysyłania - sms"},
    {24, "kvmessage012", "Błąd wysyłania - facebook"},
    {25, "kvmessage013", "Błąd wysyłania - WWW"},
};

} // namespace

std::string statusMessage(int code, const std::string &printerStateWords)
{
    if (code <= 0)
        return {};
    for (const Message &m : kMessages) {
        if (m.code != code)
            continue;
        std::string text = getlangtext(kBoothLanguage, m.key, m.defaultText);
        // Only PrinterFault carries the printer's state words, joined with two blanks.
        if (code == PrinterFault)
            text += "  " + printerStateWords;
        return text;
    }
    // A positive code not in the table, e.g. 3, gives "Error :3".
    return "Error :" + std::to_string(code);
}

std::string statusHint(int code)
{
    if (code <= 0)
        return {};
    // Sending and connection faults clear themselves; the others wait for the operator.
    if (isSendingFault(code) || code == NoInternet)
        return getlangtext(kBoothLanguage, "kvmessagehint2", "Za chwilę wrócisz do wyboru - spróbuj ponownie");
    const std::string operatorHint = getlangtext(kBoothLanguage, "kvmessagehint1", "Prosimy o kontakt z obsługą");
    // The Canon camera held by the desktop: the operator sees who holds it and the cure.
    if (code == 8)
        if (const auto holder = desktopCameraHolder())
            return operatorHint + "\n" + holder->program + ": " + holder->freeCommand;
    return operatorHint;
}

// Shared by reprintNotice and the start-up list, so both use the same key and default.
constexpr const char *kReprintKey = "kvmessagereprint";
constexpr const char *kReprintDefault = "Drukarka potrzebuje chwili - Twoje zdjęcie wydrukuje się za moment";

std::string reprintNotice()
{
    return getlangtext(kBoothLanguage, kReprintKey, kReprintDefault);
}

void readStartupStatusTexts()
{
    static constexpr std::pair<const char *, const char *> kStartup[] = {
        {"kvmessage001", "Awaria - Aparatu"},        {"kvmessage002", "Brak papieru w drukarce"},
        {"kvmessage003", "Brak drukarki domyślnej"}, {"kvmessage005", "Zła konfiguracja"},
        {"kvmessage006", "Awaria -  drukarki"},      {"kvmessage010", "Błąd wysyłania - email"},
        {"kvmessage011", "Błąd wysyłania - sms"},    {"kvmessage012", "Błąd wysyłania - facebook"},
        {"kvmessage013", "Błąd wysyłania - WWW"},    {kReprintKey, kReprintDefault},
    };
    // The returned texts are discarded; the lookups are made for getlangtext's handling of missing
    // keys.
    for (const auto &[key, text] : kStartup)
        getlangtext(kBoothLanguage, key, text);
}

} // namespace velano::booth
