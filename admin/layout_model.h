#pragma once

// The design surface of the details page without widgets: the page at 4 or 10 preview
// pixels per millimetre, its photo areas (the window's TMyShape controls) and the area
// tools. Everything here is in preview pixels; the conversions to millimetres use the
// surface size, so a value survives a round trip to within half a preview pixel.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velano::admin {

inline constexpr int kOpenScale = 4;             // preview pixels per millimetre when an entry opens
inline constexpr int kZoomScale = 10;            // after the zoom switch
inline constexpr int kMaxAreas = 625;            // area slots on the surface
inline constexpr int kAreaColour = 12639424;     // light green
inline constexpr int kSelectedColour = 16711935; // magenta

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect &) const = default;
};
struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint &) const = default;
};

// One photo area: the unrotated rectangle and its clockwise turn in degrees.
struct AreaShape {
    int slot = 0; // 1..625; its number ("N" + slot) and tag
    int left = 0;
    int top = 0;
    int width = 95;
    int height = 95;
    int angle = 0;

    // The angle as painted: above 360 drawn as 0, negative ones plus 360.
    int paintedAngle() const;
    // The control's bounds: the rectangle itself, or, turned, a square with the side of
    // the rectangle's diagonal (truncated) centred where the rectangle's centre is.
    PixelRect bounds() const;
    // The four corners of the turned rectangle on the surface (top-left, top-right,
    // bottom-right, bottom-left before turning), each rounded half up.
    std::array<PixelPoint, 4> corners() const;
    // Whether a surface point lies inside the turned rectangle.
    bool contains(int x, int y) const;
};

// The fields of "Aktualne ustawienia wybranego".
struct AreaFields {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int number = 0;
    int angle = 0;
};
// The fields of "Zmien ustawienia dla wszystkich" and "Generuj nowe obszary".
struct BulkFields {
    int width = 0;      // widthinx
    int height = 0;     // higthinx
    int offsetTop = 0;  // offtop
    int offsetLeft = 0; // offletf
    int rows = 1;       // illinie
    int columns = 1;    // ilkol
};

class LayoutModel {
public:
    // A page of widthMm x heightMm (10 x 10 when a size is missing or not positive) at
    // the scale; every area is freed.
    void open(int widthMm, int heightMm, int scale);

    int scale() const { return m_scale; }
    int pageWidthMm() const { return m_widthMm; }
    int pageHeightMm() const { return m_heightMm; }
    int surfaceWidth() const { return m_widthMm * m_scale; }
    int surfaceHeight() const { return m_heightMm * m_scale; }

    // Millimetres to preview pixels, halves away from zero; and back, horizontally (by the
    // page width) or vertically (by the page height). The page size of the conversion back
    // may be given when the operator has changed "Wymiary" since opening.
    int toPixels(double mm) const;
    double toMmX(int pixels) const { return toMmX(pixels, m_widthMm); }
    double toMmY(int pixels) const { return toMmY(pixels, m_heightMm); }
    double toMmX(int pixels, int pageWidthMm) const;
    double toMmY(int pixels, int pageHeightMm) const;

    // The areas by slot, and the selected one (nullptr when none).
    const std::map<int, AreaShape> &areas() const { return m_areas; }
    const AreaShape *selected() const;
    int selectedSlot() const { return m_selected; }
    AreaFields fields;
    BulkFields bulk;

    // A stored area k placed in slot k and selected (loading an entry).
    void addLoadedArea(int slot, PixelRect rect, int angle);
    // "Generuj": a rows x columns grid of equal areas filling the surface.
    void generateAreas(int rows, int columns);
    // Changing the rows or columns proposes the grid's area size as the bulk size.
    void setGrid(int rows, int columns);
    // "Popraw" for all: the bulk size for every area, shifted by the offsets.
    void applyToAll();
    // "Popraw" for the selected area: the six area fields into it.
    void applyToSelected();
    void selectPrevious();
    void selectNext();
    // "Nowy obszar": the lowest free slot with the area fields' size, placed in the first
    // free cell of the grid "Generuj" uses (see freePlace); returns the slot (0 when all
    // slots are taken).
    int newArea();
    // Where a new area of that size goes: the corner of the first cell, row by row, of
    // the rows x columns grid of "Generuj" and then of a grid of the area's own size,
    // where it stays on the page and covers no other area; (2, 2) when none is free.
    PixelPoint freePlace(int width, int height) const;
    // "Usuń obszar": the selected area is freed; the lowest remaining one is selected.
    void deleteArea();
    // The mouse on an area: select it and drag it by the pointer's movement.
    void beginDrag(int slot, int x, int y);
    void dragTo(int x, int y);
    void endDrag() { m_dragging = false; }
    bool dragging() const { return m_dragging; }
    // The area whose turned rectangle holds the point, topmost first; 0 when none.
    int areaAt(int x, int y) const;
    // Areas in painting order (the last one is in front).
    const std::vector<int> &zOrder() const { return m_zOrder; }

    // lbHandW: "%4.2f x %4.2f mm %2.5f" of the selected area (empty when none).
    std::string sizeLabel() const;

    // Set by every area change; the page's owner clears it when the entry is stored.
    bool patternsChanged = false;
    // Set by the "Popraw" buttons; cleared by opening an entry or switching the zoom.
    bool layoutChanged = false;

private:
    void select(int slot);
    void showSelected();
    void bringToFront(int slot);

    int m_widthMm = 10;
    int m_heightMm = 10;
    int m_scale = kOpenScale;
    std::map<int, AreaShape> m_areas;
    std::vector<int> m_zOrder;
    int m_selected = 0;
    bool m_dragging = false;
    PixelPoint m_dragFrom;
};

} // namespace velano::admin
