/*
 * Builds the table of the program's settings. Each row holds a section, key, default text, stored
 * kind, meaning and the programs that read it. build fills the table group by group in a fixed
 * order, so the table's order is the order of those calls. programSettings keeps the table in a
 * function-local static, made on the first call and shared by every later one.
 */
#include "program_settings.h"

#include "share_settings.h"

namespace velano::admin {
namespace {

using S = Stored;

// Reader labels shared by many rows. A label naming several readers is one string with commas
// between the names.
const char *kBooth = "booth";
const char *kBoothHelper = "booth, print helper";
const char *kPad = "signature pad";
const char *kBoothPad = "booth, signature pad";

// Collects rows in the order they are added.
struct Rows {
    std::vector<ProgramSetting> list;

    // The section defaults to the options section, so only rows of other sections name one. The
    // returned reference lets a caller set more fields at once, as the ".secret = true" rows do.
    // It points into the vector and is valid only until the next add, whose push_back may
    // reallocate.
    ProgramSetting &add(std::string key, std::string def, Stored stored, std::string meaning, std::string readers,
                        std::string section = kOptionsSection)
    {
        // The braced row lists its fields in the order ProgramSetting takes them: section, key,
        // default, stored kind, meaning, readers.
        list.push_back(
            {std::move(section), std::move(key), std::move(def), stored, std::move(meaning), std::move(readers)});
        return list.back();
    }
};

// Keys the settings window reads for itself, writing their defaults when missing.
void settingsWindowKeys(Rows &r)
{
    const char *window = "settings window";
    // Each name list is matched to its folder list by position: the n-th name belongs to the n-th
    // folder, so a pair must keep the same count of ";"-separated items.
    r.add("language_admin_opis", "Polski;Angielski", S::Text,
          "Names of the settings window's languages (\";\" between)", window);
    r.add("language_admin_list", "lang_pol_admin;lang_eng_admin", S::Text,
          "Folders of the settings window's languages, in the order of their names", window);
    r.add("languagelist_opis", "Polski;Angielski", S::Text, "Names of the booth's languages (\";\" between)", window);
    r.add("languagelist_list", "lang_pol;lang_eng", S::Text,
          "Folders of the booth's languages, in the order of their names", window);
    // These three are the thresholds saveBitmapFrame reads, with the same defaults. Its tests are
    // strict, so by default a pixel needs red above 250 and green and blue below 5.
    r.add("PIXR", "250", S::Integer, "A frame bitmap's pixels above this red become transparent when imported", window);
    r.add("PIXG", "5", S::Integer, "... and below this green", window);
    r.add("PIXB", "5", S::Integer, "... and below this blue", window);
}

// Rows the booth and its signature pad read, plus the keypad timeout that the settings window
// reads.
void boothKeys(Rows &r)
{
    r.add("TimePrepare", "5", S::Integer, "Seconds the booth waits after the last shot before it composes the photo",
          kBooth);
    r.add("delay_email", "10", S::Integer, "Seconds the sending pages wait for the guest (plus 3)", kBooth);
    // Every Flag row in the table has the default "0" or "1".
    r.add("write_fotoo", "0", S::Flag, "Offer the signature page unless a pattern says otherwise", kBooth);
    r.add("showpodg", "0", S::Flag, "Show the camera's live picture while the guest poses", kBooth);
    r.add("reboot", "0", S::Flag, "The switch-off at \"offtime\" restarts the computer instead", kBooth);
    r.add("showmemotrace", "0", S::Flag, "Show the booth's trace lines over the page (for service)", kBooth);
    r.add("kvmessageFontNamee", "Arial", S::Text, "Font of the fault panel's message", kBooth);
    r.add("kvmessageFontSize", "12", S::Integer, "Point size of the fault panel's message", kBooth);
    r.add("kvmessageFontColor", "16777215", S::Integer,
          "Colour of the fault panel's message (Windows colour number: red in the low byte)", kBooth);
    r.add("PortComDevice", "@sp", S::Text,
          "Device of the start button's serial port when not /dev/ttyS(n-1), e.g. /dev/ttyUSB0 (\"@sp\": none)",
          kBooth);
    r.add("TimeOutPass", "10", S::Integer, "Idle seconds before the settings window's keypad closes",
          "settings window");
    // One of the rows marked secret, set through the reference that add returns; it is also stored
    // encoded.
    r.add("servicecode", "38", S::Encoded, "The last two digits of the day's service code (after \"mmdd\")",
          "booth, settings window")
        .secret = true;
    r.add("buttonclear", "corvel-green\\przycisk-wyczysc.png", S::Text,
          "Picture of the signature pad's clear button (under the language's \"patterns\" folder)", kBoothPad);
    r.add("buttonclose", "corvel-green\\przycisk-ok-maly.png", S::Text,
          "Picture of the signature pad's close button (under the language's \"patterns\" folder)", kPad);
}

void cameraKeys(Rows &r)
{
    r.add("czas_picture", "2", S::Integer, "Seconds the booth waits for each attempt at a shot", kBooth);
    // An Integer rather than a Flag, because the value is a count of minutes and 0 switches the
    // reads off.
    r.add("CanonKeepAwake", "1", S::Integer,
          "Minutes between the booth's light reads of the Canon camera while no guest shoots: they keep the body "
          "from powering itself off and notice a camera that stopped answering (0: off)",
          kBooth);
    r.add("offshow_m", "80", S::Decimal, "Width of the live picture, percent of the screen's width", kBooth);
    r.add("offshow_x", "0", S::Integer, "Live picture's offset from the centre, pixels to the right", kBooth);
    r.add("offshow_y", "0", S::Integer, "Live picture's offset from the centre, pixels down", kBooth);
}

void imagingKeys(Rows &r)
{
    r.add("dpiprinter", "300", S::Integer, "Resolution of prints, dots per inch", kBoothHelper);
    r.add("dpi_show", "72", S::Text,
          "Resolution of the preview on the pages: dots per inch, or \"auto\" to fill the pages' photo box", kBooth);
    // The default is the name of another key rather than a number, so until it is set this row
    // follows the preview's resolution.
    r.add("dpi_share", "dpi_show", S::Text,
          "Resolution of photos sent by e-mail, SMS, gallery and Facebook: dots per inch, \"auto\", or \"dpi_show\" "
          "(as the preview)",
          kBooth);
    r.add("imgthumb", "zdjecie-wzorcowe.png", S::Text,
          "Model photo in the photo windows of the pattern thumbnails (in lang_pol/patterns/)", "booth, velano-tool");
    r.add("Rotate_SHOW", "0", S::Flag, "Turn portrait previews to landscape", kBoothHelper);
    r.add("Charsettxt", "1", S::Integer, "Character set of the photo's caption", kBoothHelper);
    r.add("print_exe", "1", S::Flag, "Hand each print to the print helper kvDoIt (0: the booth prints itself)", kBooth);
    r.add("PaperName", "", S::Text, "Paper to print on; empty: the printer's default", kBoothHelper);
    r.add("check_job", "1", S::Flag, "Wait until the printer has taken each print job",
          "booth, print helper, velano-tool");
    r.add("print_borderless", "0", S::Flag, "Print without margins where the printer's paper allows it", kBoothHelper);
    r.add("print_follow_job", "1", S::Flag,
          "Count a print only once the printer reports its job completed (an aborted or stuck job is a printer "
          "fault)",
          kBoothHelper);
    r.add("print_job_wait", "45", S::Integer, "Seconds a print job is followed before it counts as stuck",
          kBoothHelper);
    r.add("print_retry", "1", S::Integer,
          "How often a sheet whose job the printer aborted or stopped is printed again once the printer is ready "
          "(0: never; the guest then sees the printer fault)",
          kBooth);
    r.add("printer_supply_warn", "10", S::Integer,
          "The doctor warns when the printer reports a ribbon or ink at this percentage or less", "velano-tool doctor");
    r.add("printer_watch", "1", S::Flag, "Ask the printer for its state while the start page waits", kBooth);
    r.add("printer_watch_seconds", "5", S::Integer, "Seconds between the printer questions", kBooth);
    r.add("printer_resume", "1", S::Flag, "Start a CUPS queue again that stopped itself after a fault", kBooth);
}

void signaturePadKeys(Rows &r)
{
    r.add("SignLiniaWidth", "2", S::Integer, "Width of the pen on the signature pad, pixels", kPad);
    r.add("SignLiniaColor", "$ffffff", S::Text, "Pen colour on the pad when the pattern names none", kPad);
    r.add("SignBacgroundColor", "16777215", S::Text, "Background colour of the signature pad", kPad);
    r.add("colorpen", "16777215", S::Text, "Written for compatibility; the pattern's own pen colour is used", kPad);
    r.add("sizepen", "1", S::Integer, "Written for compatibility; the pattern's own pen size is used", kPad);
    // For these four rows and the two screen sizes, the default is a description in parentheses
    // rather than a value of the row's Stored kind.
    r.add("SignTopP", "(centred)", S::Decimal, "Top of the pad's window, fraction of the screen's height", kPad);
    r.add("SignLeftP", "(centred)", S::Decimal, "Left of the pad's window, fraction of the screen's width", kPad);
    r.add("SignWidthP", "(fits)", S::Decimal, "Width of the pad's window, fraction of the screen's width", kPad);
    r.add("SignHeightP", "(fits)", S::Decimal, "Height of the pad's window, fraction of the screen's height", kPad);
    r.add("screenWidth", "(screen)", S::Integer, "Written by the pad: the screen width its fractions were set on",
          kPad);
    r.add("screenHeight", "(screen)", S::Integer, "Written by the pad: the screen height its fractions were set on",
          kPad);
}

void sharingKeys(Rows &r)
{
    // These defaults are taken from the sharing constants, so the table shows whatever those
    // constants hold. The timeout goes through std::to_string because every default is held as
    // text.
    r.add("gallery_server", sharing::kDefaultGalleryServer, S::Text,
          "Address of the web gallery; the upload scripts' defaults are made from it", kBooth);
    r.add("http_timeout_ms", std::to_string(sharing::kHttpTimeoutMs), S::Integer,
          "Time limit of one gallery or SMS request, milliseconds", kBooth);
    r.add("upload_key", sharing::kDefaultUploadKey, S::Text, "Key word of the gallery upload", kBooth);
    r.add("upload_fbword", sharing::kDefaultFacebookWord, S::Text, "Word of the Facebook upload's form", kBooth);
    r.add("upload_fbletter", sharing::kDefaultFacebookLetter, S::Text, "Letter of the Facebook upload's form", kBooth);
    r.add("securei", "ssl", S::Text, "Security the gallery's mailer uses towards the own SMTP server", kBooth);
    r.add("email_host_builtin", sharing::kDefaultSmtpHost, S::Text,
          "SMTP server used when no own server (\"email_hosti\") is set", kBooth);
    r.add("email_user_builtin", sharing::kDefaultSmtpSender, S::Text, "Login of the built-in SMTP account", kBooth);
    // Marked secret through the returned reference, like servicecode.
    r.add("email_pass_builtin", sharing::kDefaultSmtpPassword, S::Encoded, "Password of the built-in SMTP account",
          kBooth)
        .secret = true;
    r.add("email_tlsverify", "1", S::Flag, "Check the SMTP server's certificate", kBooth);
    r.add("email_cafile", "@sp", S::Text, "Certificate file that signs a self-signed SMTP server (\"@sp\": none)",
          kBooth);
    r.add("user_from", "ECO", S::Text, "Sender name of SMS messages (first gateway)", kBooth);
    r.add("sms_dialect", sharing::kDefaultSmsDialect, S::Text,
          "Form of the SMS gateway: \"A\" or \"B\"; \"auto\" chooses by the gateway's domain in \"url_sms\"", kBooth);
    r.add("faceopis", "Velano", S::Text, "Description of photos sent to Facebook", kBooth);
    r.add("ExitCode", "1", S::Integer, "Exit code of the Facebook tool that counts as success when it is 0", kBooth);
    r.add("outbox", "1", S::Flag, "Keep e-mails, SMS and uploads that found no network and send them later", kBooth);
    r.add("outbox_wait_s", "30", S::Integer, "First wait before an outbox send is tried again, seconds (doubles)",
          kBooth);
    r.add("outbox_maxwait_s", "900", S::Integer, "Longest wait between two tries of an outbox send, seconds", kBooth);
    r.add("outbox_hours", "72", S::Integer, "Hours an outbox send is tried before it is given up", kBooth);
    r.add("download_server", "0", S::Flag, "Serve each visit's photo to the guest's phone on the local network",
          kBooth);
    r.add("download_address", "0.0.0.0", S::Text, "Address the photo download listens on (0.0.0.0: every interface)",
          kBooth);
    r.add("download_port", "8080", S::Integer, "Port of the photo download", kBooth);
    r.add("download_host", "", S::Text,
          "Host name the download's QR code names; empty: the address of \"download_interface\"", kBooth);
    r.add("download_interface", "", S::Text,
          "Network interface whose address the QR code names; empty: the first one that is not loopback", kBooth);
    r.add("download_hours", "24", S::Integer, "Hours a visit's download link works", kBooth);
}

void fleetKeys(Rows &r)
{
    // Every fleet row defaults to empty; by its meaning, an empty broker turns the whole group
    // off.
    r.add("mqtt_broker", "", S::Text,
          "Broker for the fleet status: mqtt://host[:port] or mqtts://host[:port]; empty: no status is sent", kBooth);
    r.add("mqtt_booth", "", S::Text, "Name of the booth in the fleet; empty: the host name", kBooth);
    r.add("mqtt_user", "", S::Text, "Login at the broker", kBooth);
    r.add("mqtt_password", "", S::Encoded, "Password at the broker", kBooth);
    r.add("mqtt_cafile", "", S::Text, "Certificate file of the broker for mqtts://; empty: the system's", kBooth);
}

void otherSections(Rows &r)
{
    r.add("VirtualFolder", "", S::Text,
          "Folder of the virtual printer, which then is the default printer and writes each sheet as a PDF",
          "booth, print helper, velano-tool", kPrinterSection);
    // One row for each side, in the order left, top, right, bottom, all in the printer section
    // with the same default and meaning.
    for (const char *side : {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"})
        r.add(side, "0.039370", S::Decimal, "Print margin, inches (0.039370: 1 mm)", kBoothHelper, kPrinterSection);
    // The only row of the page-colour section.
    r.add("COLOR", "16777215", S::Integer,
          "Colour of the page under the photos (Windows colour number: red in the low byte)", kBoothHelper,
          kPageColourSection);
}

std::vector<ProgramSetting> build()
{
    // The order of these calls is the order of the finished table.
    Rows rows;
    settingsWindowKeys(rows);
    boothKeys(rows);
    cameraKeys(rows);
    imagingKeys(rows);
    signaturePadKeys(rows);
    sharingKeys(rows);
    fleetKeys(rows);
    otherSections(rows);
    // Moving the list out of the local Rows avoids copying every row.
    return std::move(rows.list);
}

} // namespace

// The table is built once, on the first call; C++ makes that initialisation thread-safe, and the
// reference stays valid for the rest of the program.
const std::vector<ProgramSetting> &programSettings()
{
    static const std::vector<ProgramSetting> settings = build();
    return settings;
}

} // namespace velano::admin
