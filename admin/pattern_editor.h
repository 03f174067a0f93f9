#pragma once

// The details page "Szczegóły" of "Tła i Ramki" without widgets: one entry loaded onto the
// design surface with its page fields and overlays, and stored back.
#include "layout_model.h"
#include "pattern_entries.h"

#include <optional>
#include <string>

namespace velano::admin {

// The caption label and its fields (preview pixels).
struct CaptionOverlay {
    int top = 0;      // "LX"
    int left = 0;     // "LY"
    std::string text; // lines separated by "#13"
    std::string font = "Arial";
    int colour = 0;
    int size = 0; // "LS"
    int charset = 1;
};

// The logo and its fields (preview pixels); the picture's own size drives "Proporcja".
struct LogoOverlay {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    std::string file; // in "patterns/"; empty: no logo
    bool proportional = false;
    int pictureWidth = 0;
    int pictureHeight = 0;

    // With "Proporcja" checked and a known picture, the other side follows.
    void setWidth(int value);
    void setHeight(int value);
};

// The signature area "Pospis" (preview pixels).
struct SignatureOverlay {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int colour = 16711680;
    int penSize = 3;
    bool show = false; // "write_fotoo"
};

// The code text "Kody" (preview pixels).
struct CodeOverlay {
    int top = 0;  // "CODELX"
    int left = 0; // "CODELY"
    std::string font = "Arial";
    int colour = 65535;
    int size = 0;
    bool show = false; // "CODE"
};

// Everything the details page shows of one entry.
struct EditorEntry {
    EntryName name;
    int widthMm = 10; // "Wymiary"
    int heightMm = 10;
    bool cutWidth = true;
    std::string printer;
    std::string paper;
    std::string picture;    // edTlo: "name"
    std::string background; // edTlo_: "namet"
    std::string opis;
    bool active = true;
    std::string id;      // opis_ident
    std::string maskId;  // maska_id
    std::string titleId; // edtitle_id, also the language text "TITLE_" + section
    LayoutModel layout;
    CaptionOverlay caption;
    LogoOverlay logo;
    SignatureOverlay signature;
    CodeOverlay code;
};

// Loads an entry onto a surface of the scale (4 when opened, 10 after the zoom).
// std::invalid_argument when the name is not a pattern entry.
EditorEntry OpenEntry(const std::string &section, int scale);

enum class StoreResult { Stored, MissingPicture };
// Writes the shown entry's keys (and its title text). With the thumbnail flag a frame or
// background whose picture file is missing is refused ("message4", nothing written), and
// the thumbnail is made anew after writing.
StoreResult StoreEntry(EditorEntry &entry, bool withThumbnail);
inline constexpr const char *kMissingPictureMessage = "message4";

// Stores the entry under the lowest free number of its library ("count" + 1) and makes
// entry.name the new one; nullopt when every number is taken. No thumbnail is made.
std::optional<EntryName> storeAsNewEntry(EditorEntry &entry);

// The colour a stored value stands for in the editor (2412580 back to pure green,
// 1645012 back to pure red).
int editorColour(int stored);

} // namespace velano::admin
