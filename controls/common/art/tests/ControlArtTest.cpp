/*
 * Checks the drawn images and the .bmp encoding without touching any files. Each test draws a
 * module's art afresh through DrawControlArt, looks images up by id with Find and compares sizes,
 * single pixels or the set of values used. The rules tested are those the drawing code has to keep
 * for the controls: fixed sizes, unique ids, white kept for the outside, and system pieces made of
 * placeholder values. The encoder is tested on a tiny handmade image and on one coloured radio
 * template.
 */
#include "controls/common/art/ControlArt.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The pointer refers into the vector passed in, so the tests that keep it hold the art in a named
// variable. An id that is not there gives null.
const ArtImage* Find(const std::vector<ArtImage>& art, int id)
{
    for (const ArtImage& a : art)
        if (a.id == id) return &a;
    return nullptr;
}

TEST(ControlArt, EveryResourceHasItsSize)
{
    struct Size {
        const char* module;
        int id, w, h;
    };
    // A sample of ids from every module, not the full list; the counts further down catch pieces
    // added or lost elsewhere.
    const Size sizes[] = {
        {"QXProgress", 1, 16, 15}, {"QXStatic", 500, 16, 15}, {"QXRadio", 1, 16, 15},
        {"QXButton", 219, 50, 23}, {"QXButton", 230, 50, 23}, {"QXButton", 221, 44, 20},
        {"QXButton", 228, 44, 20}, {"QXGroup", 202, 7, 7},    {"QXGroup", 203, 15, 16},
        {"QXGroup", 212, 15, 23},  {"QXSlider", 206, 23, 17}, {"QXSlider", 224, 23, 25},
        {"QXSlider", 212, 23, 13}, {"QXSlider", 227, 18, 17}, {"QXSlider", 209, 6, 8},
        {"QXSlider", 216, 8, 6},   {"QXSlider", 213, 7, 6},   {"QXCheck", 203, 12, 12},
        {"QXCheck", 206, 12, 12},  {"QXRadio", 201, 12, 12},  {"QXRadio", 206, 12, 12},
    };
    for (const Size& s : sizes) {
        const std::vector<ArtImage> art = DrawControlArt(s.module);
        const ArtImage* a = Find(art, s.id);
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        ASSERT_NE(a, nullptr) << s.module << " " << s.id;
        EXPECT_EQ(a->width, s.w) << s.module << " " << s.id;
        EXPECT_EQ(a->height, s.h) << s.module << " " << s.id;
    }
    EXPECT_EQ(DrawControlArt("QXGroup").size(), 11u); // the toolbox picture and ten images
    // The toolbox picture and six faces, each normal and pressed.
    EXPECT_EQ(DrawControlArt("QXButton").size(), 13u);
    // The toolbox picture, twelve thumbs and twelve channel pieces.
    EXPECT_EQ(DrawControlArt("QXSlider").size(), 25u);
    EXPECT_TRUE(DrawControlArt("QXNothing").empty());
}

TEST(ControlArt, ShapesAreGreyOnPureWhite)
{
    for (const std::string& module : ControlArtModules()) {
        std::set<int> ids;
        for (const ArtImage& a : DrawControlArt(module)) {
            SCOPED_TRACE(module + " " + std::to_string(a.id));
            // Ids must be unique within a module, since the generator names its files by id and a
            // second image would replace the first.
            EXPECT_TRUE(ids.insert(a.id).second);
            ASSERT_EQ(a.grey.size(), static_cast<size_t>(a.width * a.height));
            int shape = 0;
            for (uint8_t g : a.grey)
                shape += g != 255;
            EXPECT_GT(shape, 0); // something is drawn, and it is never the keyed-out white
        }
    }
    // Templates that the controls key by their corners keep those corners white.
    for (const auto& [module, id] : std::vector<std::pair<std::string, int>>{
             {"QXButton", 219}, {"QXButton", 227}, {"QXCheck", 203}, {"QXRadio", 202}, {"QXSlider", 206}}) {
        const std::vector<ArtImage> art = DrawControlArt(module);
        const ArtImage* a = Find(art, id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->at(0, 0), 255) << module << id;
        EXPECT_EQ(a->at(a->width - 1, a->height - 1), 255) << module << id;
        // The middle must be painted, which is why the radio with a dot, 202, is listed: 201 is an
        // empty ring and its middle is outside.
        EXPECT_LT(a->at(a->width / 2, a->height / 2), 255) << module << id;
    }
}

TEST(ControlArt, ButtonFacesAreTwoCapsAndATile)
{
    for (const ArtImage& a : DrawControlArt("QXButton")) {
        // Skips the toolbox picture, whose id is 1 and which does not follow the width rule.
        if (a.id < 219) continue;
        EXPECT_EQ(a.width, 2 * a.height + 4) << a.id;
        // The outline is near black at the middle of the top edge, the pressed face darker on top.
        EXPECT_LT(a.at(a.width / 2, 0), 64) << a.id;
    }
    const std::vector<ArtImage> art = DrawControlArt("QXButton");
    // Row 3 lies below the outline, near the top of the slope, where the normal face is about 228
    // and the pressed one about 151.
    EXPECT_GT(Find(art, 219)->at(25, 3), Find(art, 220)->at(25, 3));
}

TEST(ControlArt, BmpIsBottomUpWithPaddedRows)
{
    // Two pixels make a row of 6 bytes, which needs 2 bytes of padding, so this small image covers
    // both the padding and the row order.
    ArtImage image{7, 2, 2, {10, 20, 30, 40}};
    const std::vector<uint8_t> bmp = EncodeBmp(image);
    ASSERT_EQ(bmp.size(), 14u + 40u + 2u * 8u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(bmp[10], 54); // the pixels' offset
    EXPECT_EQ(bmp[28], 24); // bits per pixel
    const uint8_t* rows = bmp.data() + 54;
    // The bottom row first, each pixel as three equal channels, padded to 8 bytes.
    const uint8_t expected[] = {30, 30, 30, 40, 40, 40, 0, 0, 10, 10, 10, 20, 20, 20, 0, 0};
    for (size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;
}

} // namespace

TEST(ControlArt, SliderSystemPiecesUseOnlyThePlaceholderGreys)
{
    const std::vector<ArtImage> art = DrawControlArt("QXSlider");
    const std::set<int> placeholders = {0, 128, 192, 223, 255};
    // The ids that SystemSliderPiece draws; a piece added there has to be added here to be
    // checked.
    for (int id : {207, 223, 212, 222, 209, 208, 210, 218, 214, 216}) {
        const ArtImage* a = Find(art, id);
        ASSERT_NE(a, nullptr) << id;
        std::set<int> used;
        for (uint8_t g : a->grey) {
            EXPECT_TRUE(placeholders.count(g)) << id << " grey " << int(g);
            used.insert(g);
        }
        // Even a plain channel tile uses four values: shadow, dark shadow, face and light.
        EXPECT_GE(used.size(), 4u) << id; // shaded, not flat
    }
    // The bar thumb keeps its corners outside (its keyed point) and shows the face in its middle.
    const ArtImage* bar = Find(art, 207);
    EXPECT_EQ(bar->at(0, bar->height - 1), 255);
    EXPECT_EQ(bar->at(bar->width / 2, bar->height / 2), 192);
}

namespace {

TEST(ControlArt, TheRadiosSystemTemplatesUseTheFivePlaceholders)
{
    const std::vector<ArtImage> art = DrawControlArt("QXRadio");
    // Sets are enough, as the test asks which colours occur and not where.
    std::set<uint32_t> pushed, plain;
    for (uint32_t c : Find(art, 203)->rgb)
        pushed.insert(c);
    for (uint32_t c : Find(art, 204)->rgb)
        plain.insert(c);
    for (uint32_t c : {0xFF00FFu, 0x0000FFu, 0x00FFFFu, 0x00FF00u, 0xFF0000u})
        EXPECT_EQ(pushed.count(c), 1u) << std::hex << c;
    // The plain template without a dot has white inside its rings instead.
    EXPECT_EQ(plain.count(0xFF00FFu), 0u); // only the pushed look has the face inside
    EXPECT_TRUE(Find(art, 201)->rgb.empty());
    // Written as blue, green, red.
    const std::vector<uint8_t> bmp = EncodeBmp(*Find(art, 203));
    const ArtImage& a = *Find(art, 203);
    // Rows are stored bottom first, so this pixel, at index 11 * 12, is the first one after the 54
    // header bytes and its red is the third byte.
    const uint32_t corner = a.rgb[static_cast<size_t>(a.height - 1) * a.width]; // bottom-left
    EXPECT_EQ(bmp[54 + 2], static_cast<uint8_t>(corner >> 16));
}

} // namespace
