#include "known_settings.h"

#include "text.h"

#include <algorithm>

namespace velano::tool {
namespace {

using enum SettingType;

// Edit distance between two texts, capped: larger distances come back as cap + 1.
int editDistance(const std::string &a, const std::string &b, int cap)
{
    if (std::abs(static_cast<int>(a.size()) - static_cast<int>(b.size())) > cap)
        return cap + 1;
    std::vector<int> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
        previous.swap(current);
    }
    return std::min(previous[b.size()], cap + 1);
}

} // namespace

const std::vector<KnownSetting> &knownOptions()
{
    static const std::vector<KnownSetting> kKeys{
        // general, visit flow
        {"TimeOut", Integer}, {"offtime", Integer}, {"min", Flag}, {"Cursor", Flag}, {"sound_on", Flag},
        {"canon", Flag}, {"StayOnTop", Flag}, {"skin", Text}, {"language_admin", Text}, {"language", Text},
        {"languagelist", Text}, {"Autorun", Flag}, {"ShowExploler", Flag}, {"StartFilm", Flag},
        {"goto_start", Flag}, {"accept_foto", Flag}, {"delay_odlicz", Integer}, {"Copies_show", Flag},
        {"is_email", Flag}, {"is_sms", Flag}, {"is_face", Flag}, {"is_www", Flag}, {"EditPhoto", Flag},
        {"gadget", Flag}, {"showborders", Flag}, {"showframes", Flag}, {"showidentyf", Flag},
        {"wyb_color", Flag}, {"showimage", Flag}, {"print_once", Flag}, {"print_once_typ", Integer},
        {"accept_druk", Flag}, {"accept_www", Flag}, {"facebook_on", Flag}, {"EmailSend", Flag},
        {"SMSSend", Flag}, {"copy_druk", Flag}, {"wstecz", Flag}, {"show_accept", Flag}, {"kodplat", Flag},
        {"kartaplat", Flag}, {"monetplat", Flag}, {"blikplat", Flag}, {"reboot", Flag},
        {"showmemotrace", Flag}, {"delay_email", Integer}, {"TimePrepare", Integer}, {"time_ustaw", Integer},
        {"but_start", Flag}, {"ButComON", Flag}, {"PortComBut", Integer}, {"PortComDevice", Text},
        {"write_fotoo", Flag}, {"write_foto", Flag}, {"showpodg", Flag}, {"kvmessageFontSize", Integer},
        {"kvmessageFontColor", Integer}, {"kvmessageFontNamee", Text}, {"TimeOutPass", Integer},
        {"servicecode", Text}, {"show_code_tab", Flag}, {"testtext", Text}, {"Trans", Flag}, {"things", Text},
        // camera
        {"CHROMEKEY_SOFT", Integer}, {"CHROMEKEY_LOW", Integer}, {"CHROMEKEY_UPP", Integer},
        {"norvik_viewc", Flag}, {"norvik_view", Flag}, {"green_online", Flag}, {"ram_online", Flag},
        {"live_max", Flag}, {"cannon_pop", Flag}, {"CanonTv", Text}, {"CanonTvBulb", Text},
        {"TimerCap32", Integer}, {"czas_picture", Integer}, {"Rotate_SHOW", Flag}, {"countidentyfi", Integer},
        {"time_odlicz", Integer}, {"time_migawki", Integer}, {"old_mig", Integer}, {"offshow_m", Integer},
        {"offshow_x", Integer}, {"offshow_y", Integer}, {"imgthumb", Text},
        // printing and counters
        {"licznik", Integer}, {"TimePrint", Integer}, {"TimePrintCopy", Integer}, {"Copies_max", Integer},
        {"licznik_one", Flag}, {"chngetowhite", Flag}, {"chngegreen", Flag}, {"wyb_color_tlo", Flag},
        {"save_sub", Integer}, {"print_exe", Flag}, {"dpiprinter", Integer}, {"dpi_show", Integer},
        {"PaperName", Text}, {"check_job", Flag}, {"printer_watch", Flag}, {"printer_resume", Flag},
        {"printer_watch_seconds", Integer},
        // signature pad
        {"SignLiniaWidth", Integer}, {"SignLiniaColor", Text}, {"SignBacgroundColor", Text}, {"sizepen", Integer},
        {"Charsettxt", Integer}, {"ExitCode", Integer},
        // sharing
        {"emailnamei", Text}, {"emailsubi", Text}, {"email_hosti", Text}, {"email_porti", Text},
        {"email_useri", Text}, {"email_passi", Text}, {"emailname", Text}, {"emailsub", Text},
        {"email_host", Text}, {"email_port", Text}, {"email_user", Text}, {"email_pass", Text},
        {"email_from", Text}, {"email_cafile", Text}, {"email_tlsverify", Flag}, {"securei", Text},
        {"SSLON", Flag}, {"TLSON", Flag}, {"HideEmail", Flag}, {"url_sms", Text}, {"user_sms", Text},
        {"pass_sms", Text}, {"user_from", Text}, {"uploadwww", Text}, {"www", Text}, {"gallery_server", Text},
        {"http_timeout_ms", Integer}, {"upload_key", Text}, {"upload_fbword", Text}, {"upload_fbletter", Text},
        {"faceopis", Text}, {"close_program", Flag}, {"limit_w", Integer}, {"limit_e", Integer},
        {"limit_f", Integer}, {"limit_p", Integer}, {"limit_s", Integer}, {"random_wyb", Flag},
        {"showclosebutton", Flag}, {"hide_email", Flag}, {"static_email", Text}, {"emailsubkod", Text},
        {"generate_kod", Flag}, {"count_email", Integer}, {"count_sms", Integer}, {"count_face", Integer},
        {"count_www", Integer}, {"multig", Decimal}, {"stretbutton", Flag},
        // payments
        {"PortCom", Integer}, {"Cena", Integer}, {"Cena1", Integer}, {"Cena2", Integer}, {"Cena3", Integer},
        {"Cena4", Integer}, {"Cena5", Integer}, {"Cena6", Integer}, {"PortPay", Integer}, {"POSID", Text},
        {"AUTOKEY", Text}, {"APIKEY", Text}, {"bliktest", Integer},
        // fleet status
        {"mqtt_broker", Text}, {"mqtt_booth", Text}, {"mqtt_user", Text}, {"mqtt_password", Text},
        {"mqtt_cafile", Text},
    };
    return kKeys;
}

std::optional<KnownSetting> findKnownOption(const std::string &key)
{
    for (const KnownSetting &known : knownOptions())
        if (equalsNoCase(key, known.key))
            return known;
    return std::nullopt;
}

std::optional<std::string> closestKnownOption(const std::string &key)
{
    const std::string lower = toLowerAscii(key);
    std::optional<std::string> best;
    int bestDistance = 3;
    for (const KnownSetting &known : knownOptions()) {
        const int distance = editDistance(lower, toLowerAscii(known.key), 2);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = known.key;
        }
    }
    return best;
}

} // namespace velano::tool
