#pragma once

#include <string>
#include <vector>

namespace velano::admin {

// How a key is kept in "config.ini" or the registry.
enum class Stored {
    Flag,              // "1" checked, "0" not
    Integer,           // decimal digits; invalid text loads as 0
    Hundredths,        // money: an integer of hundredths, shown divided by 100
    Index,             // the item index of a combo or radio group
    Text,              // as typed
    Decimal,           // a decimal number written with ","
    Encoded,           // scrambled in "config.ini"
    Registry,          // scrambled in the registry under the mode's product key
    SectionInteger,    // an integer of its own section (counters, coin channels)
    SectionHundredths, // a cash counter of its own section: hundredths
    Special,           // a form of its own, handled by the window logic by key
};

// When the main save writes a key.
enum class SaveWhen {
    Always,
    MirrorMode, // only when configuring the mirror product
    BoothMode,  // only when configuring the sister product
    Never,      // written by a page's own button, by the load, or not at all
};

// One key of the configuration vocabulary with its controls in both modes.
struct CatalogueEntry {
    std::string section;
    std::string key;
    std::string defaultValue;
    bool readAtLoad = true; // false for keys the window writes but never reads
    Stored stored = Stored::Text;
    SaveWhen save = SaveWhen::Always;
    // The controls of the two products' pages; for the keys of the camera pages, which
    // both products show, the "Kamera" and the "Canon" page's control.
    std::string mirrorControl; // "" when the mirror pages have none
    std::string boothControl;  // "" when the booth pages have none
    std::string caption;
    std::string readers; // the programs reading it: "booth", "print helper", "signature pad"
    // A count the booth or the print helper advances while it runs: saved only when the
    // operator edited its field (or the key is missing), so no count made meanwhile is lost.
    bool sharedCount = false;
};

inline constexpr const char *kOptionsSection = "options";
// The booth's guest language when "language" or "languagelist" is missing: the booth
// reads its own texts from this folder, whatever the system's language is.
inline constexpr const char *kBoothDefaultLanguage = "lang_pol";
inline constexpr const char *kPaperSection = "Paperlicznik";
inline constexpr const char *kCashSection = "Kwotalicznik";
inline constexpr const char *kCoinSection = "Wrzutnik";

// The whole vocabulary in load and save order.
const std::vector<CatalogueEntry> &catalogue();
// nullptr when the key is not in the catalogue (section compared without regard to case).
const CatalogueEntry *findEntry(const std::string &section, const std::string &key);
// The catalogue entry a control edits; nullptr for controls without a key.
const CatalogueEntry *entryOfControl(const std::string &control);
// The controls that show a catalogue key, in catalogue order (mirror control first).
std::vector<std::string> catalogueControls();

} // namespace velano::admin
