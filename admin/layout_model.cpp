/*
 * Models the layout editor's photo areas: numbered slots from 1 to kMaxAreas, each a possibly
 * rotated rectangle in surface pixels, with a paint order for hit tests, a selected slot and edit
 * fields mirroring it. showSelected copies the selected area into fields and applyToSelected
 * writes them back, so moving the selection first applies pending field edits. Grid generation,
 * free placement and bulk apply work from the bulk values, and edits set layoutChanged or
 * patternsChanged.
 */
#include "layout_model.h"

#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace velano::admin {

int AreaShape::paintedAngle() const
{
    // Angles above 360 paint unrotated; negative ones wrap once, so -90 paints as 270.
    if (angle > 360)
        return 0;
    return angle < 0 ? angle + 360 : angle;
}

PixelRect AreaShape::bounds() const
{
    if (paintedAngle() % 360 == 0)
        return {left, top, width, height};
    // A rotated area's bounds are a square as wide as its diagonal about the same centre: 60x80 at
    // (0,0) turned 30 degrees gives side 100 and bounds (-20,-10,100,100).
    const int side = static_cast<int>(std::trunc(std::sqrt(double(width) * width + double(height) * height)));
    return {left + width / 2 - side / 2, top + height / 2 - side / 2, side, side};
}

std::array<PixelPoint, 4> AreaShape::corners() const
{
    const double a = paintedAngle() * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = left + width / 2.0, cy = top + height / 2.0;
    const double hw = width / 2.0, hh = height / 2.0;
    std::array<PixelPoint, 4> out;
    const std::array<std::pair<double, double>, 4> relative{{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}};
    for (size_t i = 0; i < 4; ++i) {
        const auto [x, y] = relative[i];
        // Adding 0.5 before floor rounds each turned corner to the nearest pixel, halves upward.
        out[i] = {static_cast<int>(std::floor(cx + x * c - y * s + 0.5)),
                  static_cast<int>(std::floor(cy + x * s + y * c + 0.5))};
    }
    return out;
}

bool AreaShape::contains(int x, int y) const
{
    // Turn the point back by the angle about the centre and test the plain rectangle.
    const double a = -paintedAngle() * std::numbers::pi / 180.0;
    const double cx = left + width / 2.0, cy = top + height / 2.0;
    const double dx = x - cx, dy = y - cy;
    const double ux = dx * std::cos(a) - dy * std::sin(a), uy = dx * std::sin(a) + dy * std::cos(a);
    return std::abs(ux) <= width / 2.0 && std::abs(uy) <= height / 2.0;
}

void LayoutModel::open(int widthMm, int heightMm, int scale)
{
    // Zero or negative page sizes become 10 mm, which keeps the millimetre divisor in toPixels
    // above zero.
    m_widthMm = widthMm > 0 ? widthMm : 10;
    m_heightMm = heightMm > 0 ? heightMm : 10;
    m_scale = scale;
    m_areas.clear();
    m_zOrder.clear();
    m_selected = 0;
    m_dragging = false;
    fields = {};
    layoutChanged = false;
}

int LayoutModel::toPixels(double mm) const
{
    return static_cast<int>(roundHalfAway(mm * surfaceWidth() / m_widthMm));
}

double LayoutModel::toMmX(int pixels, int pageWidthMm) const
{
    return static_cast<double>(pixels) * pageWidthMm / surfaceWidth();
}

double LayoutModel::toMmY(int pixels, int pageHeightMm) const
{
    return static_cast<double>(pixels) * pageHeightMm / surfaceHeight();
}

const AreaShape *LayoutModel::selected() const
{
    const auto it = m_areas.find(m_selected);
    return it == m_areas.end() ? nullptr : &it->second;
}

void LayoutModel::select(int slot)
{
    m_selected = m_areas.count(slot) ? slot : 0;
}

void LayoutModel::showSelected()
{
    if (const AreaShape *area = selected())
        fields = {area->top, area->left, area->width, area->height, area->slot, area->angle};
}

void LayoutModel::bringToFront(int slot)
{
    // Erasing first keeps each slot in the paint order at most once; a slot without an area is
    // only removed.
    std::erase(m_zOrder, slot);
    if (m_areas.count(slot))
        m_zOrder.push_back(slot);
}

void LayoutModel::addLoadedArea(int slot, PixelRect rect, int angle)
{
    // Out-of-range slots are dropped silently; a loaded slot replaces any area already there.
    if (slot < 1 || slot > kMaxAreas)
        return;
    m_areas[slot] = AreaShape{slot, rect.left, rect.top, rect.width, rect.height, angle};
    bringToFront(slot);
    select(slot);
    showSelected();
    bulk.width = rect.width;
    bulk.height = rect.height;
}

void LayoutModel::setGrid(int rows, int columns)
{
    bulk.rows = rows;
    bulk.columns = columns;
    // Cell size is the surface size divided by the count in whole pixels: 7 columns on a 700 wide
    // surface give width 100; counts of zero or less leave the size as it was.
    if (rows > 0)
        bulk.height = surfaceHeight() / rows;
    if (columns > 0)
        bulk.width = surfaceWidth() / columns;
}

void LayoutModel::generateAreas(int rows, int columns)
{
    if (rows < 1 || columns < 1 || rows * columns > kMaxAreas)
        return;
    bulk.rows = rows;
    bulk.columns = columns;
    m_areas.clear();
    m_zOrder.clear();
    const int width = surfaceWidth() / columns, height = surfaceHeight() / rows;
    int number = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            // Slots are numbered row by row from 1, so in a 2x3 grid the second row holds slots 4
            // to 6.
            ++number;
            m_areas[number] = AreaShape{number, (c - 1) * width, (r - 1) * height, width, height, 0};
            m_zOrder.push_back(number);
        }
    select(1);
    showSelected();
    bulk.width = width;
    bulk.height = height;
    applyToAll();
    patternsChanged = true;
}

void LayoutModel::applyToAll()
{
    for (auto &[slot, area] : m_areas) {
        area.width = bulk.width;
        area.height = bulk.height;
        // Offsets move areas from where they are and are reset below, so a second apply does not
        // move them again.
        area.top += bulk.offsetTop;
        area.left += bulk.offsetLeft;
    }
    showSelected();
    bulk.offsetTop = 0;
    bulk.offsetLeft = 0;
    layoutChanged = true;
}

void LayoutModel::applyToSelected()
{
    auto it = m_areas.find(m_selected);
    if (it == m_areas.end())
        return;
    AreaShape area = it->second;
    area.top = fields.top;
    area.left = fields.left;
    area.width = fields.width;
    area.height = fields.height;
    area.angle = fields.angle;
    // A new number moves the area into that slot when the slot is free.
    if (fields.number != area.slot && fields.number >= 1 && fields.number <= kMaxAreas &&
        !m_areas.count(fields.number)) {
        m_areas.erase(it);
        std::replace(m_zOrder.begin(), m_zOrder.end(), area.slot, fields.number);
        area.slot = fields.number;
        m_selected = area.slot;
    } else {
        fields.number = area.slot;
    }
    // Written back through a copy because the map entry may have been erased above.
    m_areas[area.slot] = area;
    layoutChanged = true;
}

void LayoutModel::selectPrevious()
{
    if (!selected())
        return;
    // Pending field edits are applied first, and since they can renumber the area, the lookup
    // below uses the slot as it stands afterwards.
    applyToSelected();
    auto it = m_areas.find(m_selected);
    if (it == m_areas.begin())
        return;
    select(std::prev(it)->first);
    showSelected();
}

void LayoutModel::selectNext()
{
    if (!selected())
        return;
    applyToSelected();
    auto it = std::next(m_areas.find(m_selected));
    if (it == m_areas.end())
        return;
    select(it->first);
    showSelected();
}

PixelPoint LayoutModel::freePlace(int width, int height) const
{
    const auto overlaps = [this](const PixelRect &r) {
        for (const auto &[slot, area] : m_areas) {
            // Overlap uses each area's bounding square, so a rotated neighbour blocks more than
            // its painted shape; areas that only touch edges do not overlap.
            const PixelRect b = area.bounds();
            if (r.left < b.left + b.width && b.left < r.left + r.width && r.top < b.top + b.height &&
                b.top < r.top + r.height)
                return true;
        }
        return false;
    };
    // The cells of "Generuj"'s grid first, then cells of the new area's own size, row by
    // row: the first whose corner takes the area on the page without covering another.
    const auto firstFreeCell = [&](int rows, int columns) -> std::optional<PixelPoint> {
        if (rows < 1 || columns < 1)
            return std::nullopt;
        const int cellWidth = surfaceWidth() / columns, cellHeight = surfaceHeight() / rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const PixelRect place{c * cellWidth, r * cellHeight, width, height};
                if (place.left + width <= surfaceWidth() && place.top + height <= surfaceHeight() && !overlaps(place))
                    return PixelPoint{place.left, place.top};
            }
        return std::nullopt;
    };
    if (auto cell = firstFreeCell(bulk.rows, bulk.columns))
        return *cell;
    if (width > 0 && height > 0)
        if (auto cell = firstFreeCell(surfaceHeight() / height, surfaceWidth() / width))
            return *cell;
    return {2, 2}; // the page is full: the corner, as before
}

int LayoutModel::newArea()
{
    // Sizes below 5 pixels fall back to 60 by 50, for the bulk values and the fields alike.
    if (bulk.width < 5)
        bulk.width = 60;
    if (bulk.height < 5)
        bulk.height = 50;
    if (fields.width < 5)
        fields.width = 60;
    if (fields.height < 5)
        fields.height = 50;
    // Takes the lowest free slot; with all kMaxAreas slots in use it returns 0 and adds nothing.
    int slot = 1;
    while (slot <= kMaxAreas && m_areas.count(slot))
        ++slot;
    if (slot > kMaxAreas)
        return 0;
    const PixelPoint at = freePlace(fields.width, fields.height);
    m_areas[slot] = AreaShape{slot, at.x, at.y, fields.width, fields.height, 0};
    bringToFront(slot);
    select(slot);
    showSelected();
    patternsChanged = true;
    return slot;
}

void LayoutModel::deleteArea()
{
    if (!selected())
        return;
    m_areas.erase(m_selected);
    std::erase(m_zOrder, m_selected);
    m_selected = 0;
    // The lowest remaining slot becomes the selection and is brought to the front.
    if (!m_areas.empty()) {
        select(m_areas.begin()->first);
        bringToFront(m_selected);
        showSelected();
    }
    patternsChanged = true;
}

void LayoutModel::beginDrag(int slot, int x, int y)
{
    if (!m_areas.count(slot))
        return;
    applyToSelected();
    select(slot);
    bringToFront(slot);
    showSelected();
    m_dragFrom = {x, y};
    m_dragging = true;
}

void LayoutModel::dragTo(int x, int y)
{
    auto it = m_areas.find(m_selected);
    if (!m_dragging || it == m_areas.end())
        return;
    // Moves by the pointer's change since the previous call, so successive calls add up to the
    // whole drag.
    it->second.left += x - m_dragFrom.x;
    it->second.top += y - m_dragFrom.y;
    m_dragFrom = {x, y};
    fields.left = it->second.left;
    fields.top = it->second.top;
    patternsChanged = true;
}

int LayoutModel::areaAt(int x, int y) const
{
    // Searches from the topmost painted area down, so the front one of overlapping areas wins.
    // Every slot in the paint order has an area, since each path that removes an area also removes
    // its slot.
    for (auto it = m_zOrder.rbegin(); it != m_zOrder.rend(); ++it)
        if (m_areas.at(*it).contains(x, y))
            return *it;
    return 0;
}

std::string LayoutModel::sizeLabel() const
{
    const AreaShape *area = selected();
    if (!area)
        return {};
    // The third figure is width over height, 0 for zero height, and commas replace points: 50 by
    // 40 mm reads "50,00 x 40,00 mm 1,25000".
    const double w = toMmX(area->width), h = toMmY(area->height);
    char text[96];
    std::snprintf(text, sizeof text, "%4.2f x %4.2f mm %2.5f", w, h, h != 0 ? w / h : 0.0);
    return replaceAll(text, ".", ",");
}

} // namespace velano::admin
