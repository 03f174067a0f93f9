#include "password_gate.h"

#include "clock.h"
#include "langtext.h"
#include "settings.h"
#include "text.h"

namespace velano {
namespace {

const char *kHintDefault = "Domyślne hasło \"7259\".\n\rPamiętaj by zmienić je \n\rna znane tylko Tobie.";
// The booth's hint says only that the factory code still works: its digits are printed
// in every manual, and a guest may open the keypad. It is a text of its own, so an older
// language file whose hint carries the digits is never shown at the booth.
const char *kBoothHintDefault = "Kod fabryczny jest nadal w użyciu. Zmień go w programie VelanoAdmin.";
const char *kDamagedDefault = "Uszkodzony rejestr wprowadź hasło defaultowe";
const char *kWrongCodeDefault = "Błędny kod";
const char *kNoCodeDefault = "Nie wpisano kodu";
// The last two digits of the service code; kept as an encoded setting, not in the code.
const char *kServiceSuffixDefault = "38";

std::string readCode(const std::string &product, bool currentUser)
{
    return getfieldbyini("passd", PasswordGate::kDefaultCode, true, kOptions, currentUser, product, true);
}

} // namespace

PasswordGate::PasswordGate(Options options) : m_options(std::move(options)) {}

void PasswordGate::show()
{
    if (m_options.copy == Copy::Admin) {
        readCode(kBoothProduct, true);
        const std::string stored = readCode(m_options.product, true);
        // From the folder the admin window speaks (not "language_admin" read afresh,
        // which is missing on a new installation and would pick English beside Polish pages).
        const std::string hint = getlangtext(m_options.languageFolder, "defpass", kHintDefault);
        m_hint = stored == kDefaultCode ? hint : std::string();
        m_charset = containsNoCase(m_options.languageFolder, "rus") ? 204 : 238;
        m_timeOutTicks = parseInt(getfieldbyini("TimeOutPass", "10"), 0);
    } else {
        const std::string stored = readCode(m_options.product, true);
        const std::string hint = getlangtext(kBlankLanguageFolder, "OP_uwaga_pass_kiosk", kBoothHintDefault);
        m_hint = stored == kDefaultCode ? hint : std::string();
        m_charset = parseInt(getlangtext(kBlankLanguageFolder, "CHARSET", "238"), 238);
        m_font = getlangtext(kBlankLanguageFolder, "FONT", "Arial");
    }
    m_idleTicks = 0;
}

int PasswordGate::timerIntervalMs() const
{
    if (m_options.copy == Copy::Admin)
        return kAdminTickMs;
    return m_options.timerFlag ? kBoothTimerMs : 0;
}

void PasswordGate::pressDigit(char digit)
{
    if (m_closed || digit < '0' || digit > '9')
        return;
    m_entered += digit;
    m_idleTicks = 0;
    m_timerRestart = m_options.copy == Copy::Booth && m_options.timerFlag;
}

void PasswordGate::backspace()
{
    if (!m_closed && !m_entered.empty())
        m_entered.pop_back();
}

bool PasswordGate::takeTimerRestart()
{
    const bool restart = m_timerRestart;
    m_timerRestart = false;
    return restart;
}

bool PasswordGate::timerFired()
{
    if (m_closed)
        return true;
    if (m_options.copy == Copy::Admin) {
        if (++m_idleTicks <= m_timeOutTicks)
            return false;
    } else if (!m_options.timerFlag) {
        return false;
    }
    m_closed = true;
    return true;
}

std::string PasswordGate::readStoredCode()
{
    if (m_options.copy == Copy::Admin)
        readCode(m_options.product, false); // the machine-wide value, written when missing
    return readCode(m_options.product, true);
}

PasswordGate::Outcome PasswordGate::ok(std::chrono::system_clock::time_point now)
{
    Outcome outcome;
    if (m_closed)
        return outcome;
    const std::string stored = readStoredCode();
    if (isDamaged(stored)) {
        outcome.damagedMessage = m_options.copy == Copy::Admin
                                     ? getlangtext(m_options.languageFolder, "deferr", kDamagedDefault)
                                     : getlangtext(kBlankLanguageFolder, "OP_uwaga_uszkod", kDamagedDefault);
        // The default works from the next showing; this check still uses the damaged value.
        setfieldbyini("passd", kDefaultCode, true, kOptions, true, m_options.product, true);
    }
    outcome.accepted = m_entered == stored || m_entered == serviceCode(now);
    m_accepted = outcome.accepted;
    m_closed = true;
    if (!outcome.accepted && m_options.copy == Copy::Booth)
        outcome.refusal = m_entered.empty() ? getlangtext(kBlankLanguageFolder, "OP_brak_kodu", kNoCodeDefault)
                                            : getlangtext(kBlankLanguageFolder, "OP_zly_kod", kWrongCodeDefault);
    return outcome;
}

std::string PasswordGate::serviceCode(std::chrono::system_clock::time_point now)
{
    std::string suffix = getfieldbyini("servicecode", kServiceSuffixDefault, true);
    return formatMmDd(now) + suffix;
}

bool PasswordGate::isDamaged(const std::string &stored)
{
    return parseInt(stored, 0) == 0;
}

} // namespace velano
