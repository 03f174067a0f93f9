#pragma once

// The entry list of "Tła i Ramki": one row per entry of the listed libraries, with its
// thumbnail, the "Aktywny" box written at once, and the "select all / none" button.
#include "image.h"

#include <optional>
#include <string>
#include <vector>

namespace velano::admin {

struct PatternRow {
    std::string name;    // "nazwa": the section name
    std::string image;   // the thumbnail's full path
    bool active = true;  // "activ"
    std::string printer; // "Printername"
    std::string opis;
};

class PatternList {
public:
    // Fills the list in library order, making missing thumbnails (all of them when
    // rebuilding). A thumbnail that cannot be made is logged and the row kept.
    void load(bool mirrorMode, bool rebuild);
    // A row for one entry as it is stored now (its thumbnail made when missing).
    static PatternRow readRow(const std::string &section);

    const std::vector<PatternRow> &rows() const { return m_rows; }
    bool loaded() const { return m_loaded; }
    // The row of a section; nullopt when it is not listed.
    std::optional<size_t> find(const std::string &section) const;
    // Appends a row read with readRow, or replaces the row of its section (after adding,
    // copying or storing); returns its index.
    size_t put(PatternRow row);
    void remove(const std::string &section);

    // The "Aktywny" box: written to the entry at once while the list is loaded.
    void setActive(size_t row, bool active);
    // "Odznacz wszystkie" / "Zaznacz wszystkie": every row set to the button's state,
    // then the state flips. True while the next press clears.
    void toggleAll();
    bool toggleClears() const { return m_toggleClears; }

    // The row's thumbnail scaled to the grid's picture height ("imagea"). A thumbnail that
    // cannot be read is logged as "Active:" + message and deleted, to be made again at the
    // next load; nullopt then.
    static std::optional<imaging::Image> rowPicture(const PatternRow &row, int height);

private:
    std::vector<PatternRow> m_rows;
    bool m_loaded = false;
    bool m_toggleClears = true;
};

} // namespace velano::admin
