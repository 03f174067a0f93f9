// The design surface of the details page: area shapes, their tools and the conversions.
#include "layout_model.h"

#include <gtest/gtest.h>

namespace velano::admin {
namespace {

// Opens a fresh surface, by default a 152 x 102 mm page at the scale used when an entry is opened.
LayoutModel surface(int widthMm = 152, int heightMm = 102, int scale = kOpenScale)
{
    LayoutModel model;
    model.open(widthMm, heightMm, scale);
    return model;
}

TEST(LayoutModel, SurfaceIsThePageAtTheScale)
{
    // 152 mm shows as 608 pixels, so the opening scale is 4 pixels per mm and the zoom 10; a zero
    // or negative size counts as 10 mm, hence 40.
    EXPECT_EQ(surface().surfaceWidth(), 608);
    EXPECT_EQ(surface().surfaceHeight(), 408);
    const LayoutModel zoomed = surface(152, 102, kZoomScale);
    EXPECT_EQ(zoomed.surfaceWidth(), 1520);
    EXPECT_EQ(zoomed.surfaceHeight(), 1020);
    EXPECT_EQ(surface(0, -3).surfaceWidth(), 40); // a missing size is 10 mm
}

TEST(LayoutModel, MillimetresSurviveTheRoundTripWithinHalfAPixel)
{
    const LayoutModel model = surface();
    // 5 mm × 4 = 20 pixels; 0.125 mm is half a pixel, which rounds away from zero to 1 and -1.
    EXPECT_EQ(model.toPixels(5), 20);
    EXPECT_EQ(model.toPixels(42), 168);
    EXPECT_EQ(model.toPixels(31), 124);
    EXPECT_EQ(model.toPixels(0.125), 1); // a half rounds away from zero
    EXPECT_EQ(model.toPixels(-0.125), -1);
    for (double mm : {0.3, 12.7, 42.5, 101.9})
        EXPECT_NEAR(model.toMmX(model.toPixels(mm)), mm, 0.5 / 4);
    EXPECT_DOUBLE_EQ(model.toMmY(204), 51);
    // The page width given anew ("Wymiary" edited) scales the conversion back.
    EXPECT_DOUBLE_EQ(model.toMmX(304, 100), 50);
}

TEST(AreaShape, UnrotatedBoundsAreTheRectangle)
{
    // The fields are slot, left, top, width, height and angle; a full turn of 360 gives the
    // unrotated rectangle.
    const AreaShape area{1, 20, 30, 100, 60, 0};
    EXPECT_EQ(area.bounds(), (PixelRect{20, 30, 100, 60}));
    EXPECT_EQ((AreaShape{1, 20, 30, 100, 60, 360}.bounds()), (PixelRect{20, 30, 100, 60}));
}

TEST(AreaShape, RotatedBoundsAreTheDiagonalSquareAroundTheCentre)
{
    // The diagonal of 100 x 60 is about 116.6, truncated to 116, and the square stays centred on
    // (150, 130).
    const AreaShape area{1, 100, 100, 100, 60, 30};
    const PixelRect b = area.bounds();
    EXPECT_EQ(b.width, 116);
    EXPECT_EQ(b.height, 116);
    EXPECT_EQ(b.left + b.width / 2, 150);
    EXPECT_EQ(b.top + b.height / 2, 130);
    EXPECT_EQ(area.left, 100); // MyLeft still names the unrotated corner
}

TEST(AreaShape, PaintedAngleAndCorners)
{
    // 400 paints as 0, not 40, while -90 paints as 270.
    EXPECT_EQ((AreaShape{1, 0, 0, 10, 10, 400}.paintedAngle()), 0);
    EXPECT_EQ((AreaShape{1, 0, 0, 10, 10, -90}.paintedAngle()), 270);
    const AreaShape quarter{1, 0, 0, 100, 60, 90};
    const auto c = quarter.corners();
    // Turned a quarter clockwise about (50, 30): the top-left corner goes to the top right.
    EXPECT_EQ(c[0], (PixelPoint{80, -20}));
    EXPECT_EQ(c[2], (PixelPoint{20, 80}));
    // (50, -15) lies inside the turned shape and (5, 30) only inside the unturned one.
    EXPECT_TRUE(quarter.contains(50, -15));
    EXPECT_FALSE(quarter.contains(5, 30));
}

TEST(LayoutModel, GenerateMakesAnEvenGridAndSelectsTheFirst)
{
    LayoutModel model = surface();
    // Two rows of three: 608 / 3 gives cells 202 wide and 408 / 2 gives 204 high, so lefts 0, 202,
    // 404 and tops 0, 204.
    model.generateAreas(2, 3);
    ASSERT_EQ(model.areas().size(), 6u);
    const int lefts[] = {0, 202, 404};
    for (int n = 1; n <= 6; ++n) {
        const AreaShape &a = model.areas().at(n);
        EXPECT_EQ(a.width, 202);
        EXPECT_EQ(a.height, 204);
        EXPECT_EQ(a.left, lefts[(n - 1) % 3]);
        EXPECT_EQ(a.top, n <= 3 ? 0 : 204);
    }
    EXPECT_EQ(model.selectedSlot(), 1);
    EXPECT_EQ(model.fields.width, 202);
    EXPECT_TRUE(model.patternsChanged);

    // With four rows of two the bulk size becomes 608 / 2 = 304 wide and 408 / 4 = 102 high.
    model.setGrid(4, 2);
    EXPECT_EQ(model.bulk.width, 304);
    EXPECT_EQ(model.bulk.height, 102);
}

TEST(LayoutModel, NewAreaTakesTheLowestFreeSlot)
{
    LayoutModel model = surface();
    for (int i = 0; i < 3; ++i)
        model.newArea();
    // The fields started below 5 pixels, so each new area is 60 x 50 and the fourth sits in the
    // fourth cell, at 3 × 60 = 180.
    EXPECT_EQ(model.fields.width, 60); // sizes under 5 pixels start at 60 x 50
    EXPECT_EQ(model.newArea(), 4);
    // Side by side in cells of their own size, not piled up in the corner.
    const AreaShape &fourth = model.areas().at(4);
    EXPECT_EQ(fourth.left, 180);
    EXPECT_EQ(fourth.top, 0);
    EXPECT_EQ(model.selectedSlot(), 4);

    // Pressing and releasing on area 2 without moving only selects it, so deleteArea removes area
    // 2.
    model.beginDrag(2, 70, 10);
    model.endDrag();
    model.deleteArea();
    EXPECT_EQ(model.selectedSlot(), 1); // the lowest remaining
    EXPECT_EQ(model.newArea(), 2);
    EXPECT_EQ(model.areas().at(2).left, 60); // the cell area 2 left
}

TEST(LayoutModel, NewAreaFillsTheCellOfTheGeneratedGridThatIsFree)
{
    LayoutModel model = surface();
    model.generateAreas(2, 3); // 202 x 204 cells
    // Deleting area 5 frees the grid cell at column 2, row 2; the new 150 x 100 area goes into it
    // at (202, 204).
    model.beginDrag(5, 250, 250);
    model.endDrag();
    model.deleteArea();
    model.fields.width = 150;
    model.fields.height = 100;
    ASSERT_EQ(model.newArea(), 5);
    EXPECT_EQ(model.areas().at(5).left, 202);
    EXPECT_EQ(model.areas().at(5).top, 204);

    // A full page leaves only the corner.
    model.generateAreas(1, 1);
    model.fields.width = 60;
    model.fields.height = 50;
    ASSERT_EQ(model.newArea(), 2);
    EXPECT_EQ(model.areas().at(2).left, 2);
    EXPECT_EQ(model.areas().at(2).top, 2);
}

TEST(LayoutModel, DraggingMovesTheAreaAndTheFieldsFollow)
{
    LayoutModel model = surface();
    model.addLoadedArea(1, {20, 20, 168, 124}, 0);
    model.addLoadedArea(2, {300, 20, 100, 100}, 0);
    model.patternsChanged = false;
    ASSERT_EQ(model.areaAt(50, 50), 1);
    model.beginDrag(1, 50, 50);
    EXPECT_EQ(model.selectedSlot(), 1);
    // The pointer ends 20 right and 5 down of where it was pressed, moving area 1 from (20, 20) to
    // (40, 25); the moved area ends up last in the z-order.
    model.dragTo(60, 45);
    model.dragTo(70, 55);
    model.endDrag();
    const AreaShape &a = model.areas().at(1);
    EXPECT_EQ(a.left, 40);
    EXPECT_EQ(a.top, 25);
    EXPECT_EQ(model.fields.left, 40);
    EXPECT_EQ(model.fields.top, 25);
    EXPECT_TRUE(model.patternsChanged);
    EXPECT_EQ(model.zOrder().back(), 1);
    // After endDrag no button is held, so dragTo leaves the area where it is.
    model.dragTo(500, 500); // no button held
    EXPECT_EQ(model.areas().at(1).left, 40);
}

TEST(LayoutModel, ApplyToAllSizesAndShiftsEveryArea)
{
    LayoutModel model = surface();
    model.addLoadedArea(1, {10, 10, 50, 50}, 0);
    model.addLoadedArea(3, {100, 10, 50, 50}, 0);
    // Every area gets width 80 and height 70; the third value shifts tops by 5 (10 to 15) and the
    // fourth shifts lefts by -3 (100 to 97), and the shift resets to 0 afterwards.
    model.bulk = {80, 70, 5, -3, 1, 1};
    model.applyToAll();
    EXPECT_EQ(model.areas().at(1).width, 80);
    EXPECT_EQ(model.areas().at(3).height, 70);
    EXPECT_EQ(model.areas().at(3).left, 97);
    EXPECT_EQ(model.areas().at(1).top, 15);
    EXPECT_EQ(model.bulk.offsetTop, 0);
    EXPECT_EQ(model.fields.width, 80); // the selected area (3) shown again
    EXPECT_TRUE(model.layoutChanged);
}

TEST(LayoutModel, PreviousAndNextSkipEmptySlotsAndApplyTheFieldsFirst)
{
    LayoutModel model = surface();
    model.addLoadedArea(1, {0, 0, 10, 10}, 0);
    model.addLoadedArea(4, {40, 0, 10, 10}, 0);
    model.addLoadedArea(7, {70, 0, 10, 10}, 0);
    model.beginDrag(4, 0, 0);
    model.endDrag();
    // selectNext first writes the fields' angle into area 4, then skips the empty slots 5 and 6 to
    // reach 7.
    model.fields.angle = 45;
    model.selectNext();
    EXPECT_EQ(model.selectedSlot(), 7);
    EXPECT_EQ(model.areas().at(4).angle, 45);
    // At the last area selectNext stays put; two steps back pass 4 and reach 1, whose left fills
    // the fields.
    model.selectNext();
    EXPECT_EQ(model.selectedSlot(), 7);
    model.selectPrevious();
    model.selectPrevious();
    EXPECT_EQ(model.selectedSlot(), 1);
    EXPECT_EQ(model.fields.left, 0);
}

TEST(LayoutModel, ToolsDoNothingWithoutASelection)
{
    LayoutModel model = surface();
    // With no area selected these tools change nothing and the size label stays empty.
    model.applyToSelected();
    model.deleteArea();
    model.selectNext();
    EXPECT_TRUE(model.areas().empty());
    EXPECT_EQ(model.sizeLabel(), "");
}

} // namespace
} // namespace velano::admin
