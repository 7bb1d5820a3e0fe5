/*
 * Draws the controls' bitmaps and the link cursor as grey shapes and encodes them as .bmp and .cur
 * bytes in memory. An Inside predicate says which pixels a shape covers and a Shade how light each
 * one is; Picture::Fill combines the two on a canvas that starts as outside, later fills covering
 * earlier ones. DrawControlArt and DrawControlCursors choose the drawings by module name, and the
 * caller passes the results to EncodeBmp or EncodeCur. Grey 255 is reserved for the outside along
 * the whole path. The only state kept between calls is the constant list of module names.
 */
#include "controls/common/art/ControlArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr uint8_t kOutside = 255;
constexpr uint8_t kOutline = 24;    // near black
constexpr uint8_t kBrightest = 250; // inside never reaches the keyed-out white

// A shape is a test of a pixel centre; its shade a grey for the point in the shape's box, both
// coordinates 0 (left, top) to 1 (right, bottom).
using Inside = std::function<bool(double x, double y)>;
using Shade = std::function<double(double u, double v)>;

// A canvas that begins wholly as kOutside. Pixels that no Fill covers keep that value, and that is
// what makes them background later on.
class Picture {
public:
    Picture(int id, int w, int h)
        : m_image{id, w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), kOutside)}
    {}

    // Fills the shape inside the box x0..x1, y0..y1 with its shade; an outline of the given width
    // where the shape meets its outside.
    void Fill(double x0, double y0, double x1, double y1, const Inside& inside, const Shade& shade,
              double outline = 1.0)
    {
        // Rounds and clamps to 0..250, so a shade of 255 becomes 250 and a painted pixel can never
        // be taken for the outside. The bounds are long because lround returns long and clamp
        // needs a single type.
        auto grey = [&](double v) {
            return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, static_cast<long>(kBrightest)));
        };
        for (int y = 0; y < m_image.height; ++y)
            for (int x = 0; x < m_image.width; ++x) {
                // Shapes are tested at pixel centres: pixel 0 is tested at 0.5, which is why boxes
                // that should fill the canvas run from 0.5 to the size minus 0.5.
                const double px = x + 0.5, py = y + 0.5;
                if (!inside(px, py)) continue;
                // A pixel belongs to the outline when a step of the outline's width left, right,
                // up or down leaves the shape. The shape is asked, not the canvas, so a shape that
                // runs on past the canvas gets no line at the cut. An outline of 0 turns the test
                // off.
                const bool edge = outline > 0 && (!inside(px - outline, py) || !inside(px + outline, py) ||
                                                  !inside(px, py - outline) || !inside(px, py + outline));
                // The box only scales the shade and does not clip the shape. The tiny minimum
                // keeps a box without width or height from dividing by zero.
                const double u = (px - x0) / std::max(1e-9, x1 - x0), v = (py - y0) / std::max(1e-9, y1 - y0);
                Set(x, y, edge ? kOutline : grey(shade(u, v)));
            }
    }
    void Set(int x, int y, uint8_t g)
    {
        if (x >= 0 && y >= 0 && x < m_image.width && y < m_image.height)
            m_image.grey[static_cast<size_t>(y) * m_image.width + x] = g;
    }
    // Moves the pixels out, so this has to be the last call on a picture.
    ArtImage Take() { return std::move(m_image); }

private:
    ArtImage m_image;
};

// Clamps the point into the box shrunk by r and measures the distance to that spot, which rounds
// only the corners. With r 0 the distance is 0 and a plain box remains. Twice r must not exceed
// either side, or clamp gets a low bound above its high one; a box from 0.5 to 22.5 allows at most
// r 11, where both bounds meet at 11.5.
Inside RoundedBox(double x0, double y0, double x1, double y1, double r)
{
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return std::hypot(x - cx, y - cy) <= r;
    };
}

Inside Disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}

// Both radii count as inside, so a pixel centre exactly on the inner or outer circle is painted.
Inside Ring(double cx, double cy, double outer, double inner)
{
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return d <= outer && d >= inner;
    };
}

// A convex polygon, its points in clockwise order on the screen.
Inside Convex(std::vector<std::pair<double, double>> p)
{
    // The cross product is zero or positive on the inner side of each edge because y grows
    // downwards and the points run clockwise; listed the other way round, the interior would be
    // rejected. Points on an edge are inside. The points are captured by value, so the test may
    // outlive the argument.
    return [p](double x, double y) {
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& a = p[i];
            const auto& b = p[(i + 1) % p.size()];
            if ((b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first) < 0)
                return false;
        }
        return true;
    };
}

// A line with round ends: t is the place on the segment nearest to the point, held to 0..1, and
// half is the reach to each side of it. The two ends must differ, since the squared length is the
// divisor.
Inside Thick(double x0, double y0, double x1, double y1, double half)
{
    return [=](double x, double y) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= half;
    };
}

// Shades: a light top fading to a darker bottom, its reverse for a pressed look, a glassy split
// and a lit sphere.
Shade Vertical(double top, double bottom)
{
    return [=](double, double v) { return top + (bottom - top) * v; };
}
// Both halves are slopes with a jump between them: Glass(240, 170) falls from 240 to about 230 at
// the middle, drops to 170 and climbs to 185 at the bottom.
Shade Glass(double top, double bottom)
{
    return [=](double, double v) { return v < 0.5 ? top - 20 * v : bottom + 30 * (v - 0.5); };
}
// The lightest spot lies up and left of the middle, at (0.35, 0.3). The grey reaches dark at a
// distance of 0.9 and is capped there, so the far corner at about 0.96 gets no darker.
Shade Sphere(double light, double dark)
{
    return [=](double u, double v) {
        const double d = std::min(1.0, std::hypot(u - 0.35, v - 0.3) / 0.9);
        return light + (dark - light) * d;
    };
}
Shade Flat(double g)
{
    return [=](double, double) { return g; };
}
// A tube seen across: light walls, the groove dark in the middle.
Shade Tube(bool acrossV)
{
    // The sine is 0 at both edges and 1 halfway, so the grey goes from 110 at the edges to 230 in
    // the middle. acrossV picks v as the direction across, which suits a tube that runs
    // horizontally.
    return [=](double u, double v) {
        const double t = acrossV ? v : u;
        return 110 + 120 * std::abs(std::sin(t * 3.14159265358979));
    };
}

// ---- the images ---------------------------------------------------------------------------------

ArtImage ButtonFace(int id, int h, bool capsule, int style, bool pressed)
{
    // Room for two end caps as wide as the face is high, plus four columns between them: height 23
    // gives width 50. A capsule's radius, 11 at that height, stays within its cap.
    const int w = 2 * h + 4;
    Picture p(id, w, h);
    const double r = capsule ? h / 2.0 - 0.5 : 3.0;
    Shade shade;
    // The pressed look turns the slope round in the vertical styles, dark at the top, whereas the
    // glass style keeps its direction and only gets darker in both halves.
    switch (style) {
    case 1: shade = pressed ? Vertical(150, 215) : Vertical(235, 140); break; // embossed
    case 2: shade = pressed ? Glass(170, 120) : Glass(240, 170); break;       // glass, metal, soft
    default: shade = pressed ? Vertical(140, 220) : Vertical(240, 150); break;
    }
    p.Fill(0.5, 0.5, w - 0.5, h - 0.5, RoundedBox(0.5, 0.5, w - 0.5, h - 0.5, r), shade);
    return p.Take();
}

// The corners stay outside: the centre of pixel (0, 0) is about 7.8 from the middle, well beyond
// the radius of 5.6.
ArtImage Sphere12(int id, double light, double dark)
{
    Picture p(id, 12, 12);
    p.Fill(0.5, 0.5, 11.5, 11.5, Disc(6, 6, 5.6), Sphere(light, dark));
    return p.Take();
}

ArtImage Mark12(int id, bool cross)
{
    Picture p(id, 12, 12);
    if (cross) {
        p.Fill(0, 0, 12, 12, Thick(2.5, 2.5, 9.5, 9.5, 1.4), Flat(60), 0);
        p.Fill(0, 0, 12, 12, Thick(9.5, 2.5, 2.5, 9.5, 1.4), Flat(60), 0);
    } else {
        // The two strokes of the tick share the point (4.8, 9.5), where their round ends make the
        // joint. Marks have no outline, as a near-black edge would use up most of such thin
        // strokes.
        p.Fill(0, 0, 12, 12, Thick(2, 6.5, 4.8, 9.5, 1.3), Flat(50), 0);
        p.Fill(0, 0, 12, 12, Thick(4.8, 9.5, 10, 2.5, 1.3), Flat(50), 0);
    }
    return p.Take();
}

// The system radio's placeholder colours.
constexpr uint32_t kPlaceFace = 0xFF00FF, kPlaceShadow = 0x0000FF, kPlaceLight = 0x00FFFF,
                   kPlaceDarkShadow = 0x00FF00, kPlaceHighlight = 0xFF0000;

ArtImage Radio12(int id, bool dot, bool pushed, bool system)
{
    Picture p(id, 12, 12);
    // Only the system templates get a face disc. It lifts the pixels within the ring off kOutside,
    // so that the colouring below reaches them; in the other templates they stay outside. The ring
    // drawn next covers the disc's outline.
    if (system) p.Fill(0.5, 0.5, 11.5, 11.5, Disc(6, 6, 5.6), Flat(pushed ? 200 : kBrightest));
    p.Fill(0.5, 0.5, 11.5, 11.5, Ring(6, 6, 5.9, 4.2), Vertical(90, 170), 0);
    if (dot) p.Fill(3.5, 3.5, 8.5, 8.5, Disc(6, 6, 2.9), Sphere(120, 30), 0);
    ArtImage a = p.Take();
    // An empty rgb tells EncodeBmp to write the greys, so the templates that are not system ones
    // return before colours are assigned.
    if (!system) return a;
    // Two rings, shadowed on the upper left and lit on the lower right, round the face.
    a.rgb.assign(a.grey.size(), 0xFFFFFF);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint8_t g = a.at(x, y);
            uint32_t& c = a.rgb[static_cast<size_t>(y) * 12 + x];
            if (g == kOutside) continue;
            // The distance from the middle repeats the radii of the fills above. For example pixel
            // (0, 5) is about 5.5 away and in the upper left, so it becomes kPlaceShadow, while
            // (10, 6) at about 4.5 falls in the inner ring on the lower right and becomes
            // kPlaceLight.
            const double d = std::hypot(x + 0.5 - 6, y + 0.5 - 6);
            // Pixels on the diagonal itself, where x + y is 11, count as lower right.
            const bool upperLeft = x + y < 11;
            if (dot && d <= 2.9)
                c = static_cast<uint32_t>(g) * 0x010101;
            else if (d > 5.05)
                c = upperLeft ? kPlaceShadow : kPlaceHighlight;
            else if (d >= 4.2)
                c = upperLeft ? kPlaceDarkShadow : kPlaceLight;
            else
                c = pushed ? kPlaceFace : 0xFFFFFF;
        }
    return a;
}

// The last branch takes whatever name is left over. DrawControlArt has turned away unknown names
// before it calls this, so in practice that is QXRadio.
ArtImage Toolbox(int id, const std::string& module)
{
    Picture p(id, 16, 15);
    if (module == "QXProgress") {
        p.Fill(1, 4, 15, 11, RoundedBox(1, 4, 15, 11, 1), Flat(235));
        p.Fill(2, 5, 10, 10, RoundedBox(2.5, 5.5, 10, 9.5, 0), Vertical(120, 60), 0);
    } else if (module == "QXStatic") {
        p.Fill(0, 0, 16, 15, Thick(3, 12, 8, 2, 1.2), Flat(40), 0);
        p.Fill(0, 0, 16, 15, Thick(8, 2, 13, 12, 1.2), Flat(40), 0);
        p.Fill(0, 0, 16, 15, Thick(5, 8.5, 11, 8.5, 1.0), Flat(40), 0);
    } else if (module == "QXGroup") {
        p.Fill(1, 2, 15, 14, RoundedBox(1, 2, 15, 14, 2), Flat(240));
        p.Fill(1, 2, 15, 6, RoundedBox(1.5, 2.5, 14.5, 6, 1), Vertical(170, 110), 0);
    } else if (module == "QXButton") {
        p.Fill(0.5, 3.5, 15.5, 11.5, RoundedBox(0.5, 3.5, 15.5, 11.5, 3.5), Vertical(240, 150));
    } else if (module == "QXSlider") {
        p.Fill(0, 0, 16, 15, RoundedBox(1, 6.5, 15, 8.5, 1), Flat(90), 0);
        p.Fill(5, 2, 10, 13, Convex({{5, 2}, {10, 2}, {10, 10}, {7.5, 13}, {5, 10}}), Vertical(230, 140));
    } else if (module == "QXCheck") {
        p.Fill(1.5, 1.5, 13.5, 13.5, RoundedBox(1.5, 1.5, 13.5, 13.5, 1), Flat(245));
        p.Fill(0, 0, 16, 15, Thick(4, 7.5, 6.5, 10.5, 1.2), Flat(40), 0);
        p.Fill(0, 0, 16, 15, Thick(6.5, 10.5, 12, 4, 1.2), Flat(40), 0);
    } else {
        p.Fill(1, 0.5, 15, 14.5, Disc(8, 7.5, 6.8), Flat(245));
        p.Fill(5, 4.5, 11, 10.5, Disc(8, 7.5, 2.8), Sphere(120, 30), 0);
    }
    return p.Take();
}

// The fancy group box: a grooved tube round the frame and along the header bar.
std::vector<ArtImage> GroupFancyImages()
{
    std::vector<ArtImage> out;
    // The shape accepts every point, so a tile has no outside pixels and no outline, and copies
    // laid end to end along the tube join without a seam.
    auto tile = [&](int id, int w, int h, bool horizontal) {
        Picture p(id, w, h);
        p.Fill(
            0, 0, w, h, [](double, double) { return true; }, Tube(horizontal), 0);
        out.push_back(p.Take());
    };
    // A quarter of the tube round a corner whose centre is (cx, cy).
    auto corner = [&](int id, double cx, double cy) {
        Picture p(id, 15, 16);
        // The wall is 14.5 - 7.5 = 7 pixels thick, the same as the 7 pixel tiles, so that a corner
        // meets the straight pieces.
        const double outer = 14.5, inner = 7.5;
        p.Fill(
            0, 0, 15, 16, Ring(cx, cy, outer, inner),
            [=](double u, double v) {
                // Scales u and v back to pixels, because cx and cy are pixels, and then maps the
                // wall to 0 at the inner radius and 1 at the outer one. This gives the corner the
                // same profile as Tube.
                const double d = (std::hypot(u * 15 - cx, v * 16 - cy) - inner) / (outer - inner);
                return 110 + 120 * std::abs(std::sin(d * 3.14159265358979));
            },
            0);
        out.push_back(p.Take());
    };
    tile(202, 7, 7, true);
    // The centre sits on a corner of the canvas, so just a quarter of the ring is visible: with
    // (15, 0), the upper right, the arc bends through the lower left.
    corner(203, 15, 0);
    corner(205, 0, 0);
    tile(206, 7, 7, false);
    tile(207, 7, 7, false);
    tile(208, 7, 7, true);
    corner(209, 15, 16);
    corner(210, 0, 16);
    for (int id : {211, 212}) {
        Picture p(id, 15, 23);
        const bool left = id == 211;
        // Each box runs far past one side of the 15 pixel canvas. Piece 211 is therefore round on
        // the left and cut straight on the right, without an outline at the cut, and 212 is its
        // mirror image.
        const double x0 = left ? 0.5 : -12.0, x1 = left ? 27.0 : 14.5;
        p.Fill(0, 0.5, 15, 22.5, RoundedBox(x0, 0.5, x1, 22.5, 11), Tube(true));
        out.push_back(p.Take());
    }
    return out;
}

// The slider's system-look pieces are drawn in the placeholder greys the control swaps for the
// system's 3D colours: 128 shadow, 192 face, 0 dark shadow, 223 light (white stays the outside).
constexpr uint8_t kShadow = 128, kFace = 192, kDarkShadow = 0, kLight = 223;

// A raised bar thumb: light top and left, dark shadow and shadow at the bottom and right, the
// corners left outside.
ArtImage SystemBarThumb(int id, int w, int h)
{
    // Starts as all face; the loops then lay the edges over it, and where they meet the later
    // write wins.
    ArtImage a{id, w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), kFace)};
    auto set = [&](int x, int y, uint8_t g) { a.grey[static_cast<size_t>(y) * w + x] = g; };
    for (int x = 0; x < w; ++x) {
        set(x, 0, kLight);
        set(x, h - 1, kDarkShadow);
        if (x > 0 && x < w - 1) set(x, h - 2, kShadow);
    }
    // Stops one row short of the bottom, so the left column's light does not overwrite the dark
    // shadow there.
    for (int y = 0; y < h - 1; ++y) {
        set(0, y, kLight);
        set(w - 1, y, kDarkShadow);
        if (y > 0 && y < h - 1) set(w - 2, y, kShadow);
    }
    // Comes last because both loops have painted the corners.
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        set(x, y, kOutside);
    return a;
}

// A recessed groove across seven pixels: shadow and dark shadow on the upper (left) side, the face
// inside, light on the lower (right) side. A piece one pixel wider across keeps that pixel outside.
// start and end round the groove off on that end of its length.
ArtImage SystemChannel(int id, int w, int h, bool vertical, bool start, bool end)
{
    // The greys from the upper or left side to the lower or right one, indexed by the position
    // across the groove.
    static constexpr uint8_t kAcross[7] = {kShadow, kDarkShadow, kFace, kFace, kFace, kLight, kLight};
    ArtImage a{id, w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), kOutside)};
    const int len = vertical ? h : w, across = vertical ? w : h;
    // The walk goes along the length with i and across with j. Limiting j to seven leaves the
    // extra line of an eight pixel piece as kOutside.
    for (int i = 0; i < len; ++i)
        for (int j = 0; j < std::min(across, 7); ++j) {
            uint8_t g = kAcross[j];
            const bool first = start && i == 0, last = end && i == len - 1;
            // At a rounded end the outermost pixels are dropped. The first line of piece 209 thus
            // reads outside, four of shadow, one light, outside, and the eighth pixel is never
            // visited.
            if ((first || last) && (j == 0 || j == 6))
                g = kOutside;
            else if (first)
                g = j < 5 ? kShadow : kLight;
            else if (last)
                g = kLight;
            // A vertical piece has its length along the rows and a horizontal one along the
            // columns, hence the swapped indices.
            a.grey[static_cast<size_t>(vertical ? i : j) * w + (vertical ? j : i)] = g;
        }
    return a;
}

// Answers true and fills out for the ids drawn in system greys; for other ids it answers false and
// leaves out alone. The sizes of these pieces come from here and not from the tables in
// SliderImages, so a changed size has to be changed here.
bool SystemSliderPiece(int id, ArtImage& out)
{
    switch (id) {
    case 207: out = SystemBarThumb(id, 13, 23); return true;
    case 223: out = SystemBarThumb(id, 8, 15); return true;
    case 212: out = SystemBarThumb(id, 23, 13); return true;
    case 222: out = SystemBarThumb(id, 15, 8); return true;
    case 209: out = SystemChannel(id, 6, 8, false, true, false); return true;
    case 208: out = SystemChannel(id, 6, 7, false, false, false); return true;
    case 210: out = SystemChannel(id, 6, 7, false, false, true); return true;
    case 218: out = SystemChannel(id, 7, 6, true, true, false); return true;
    case 214: out = SystemChannel(id, 7, 6, true, false, false); return true;
    case 216: out = SystemChannel(id, 8, 6, true, false, true); return true;
    default: return false;
    }
}

std::vector<ArtImage> SliderImages()
{
    std::vector<ArtImage> out;
    // Thumbs: (id, width, height, kind 0 round, 1 arrow, 2 bar, vertical).
    struct Thumb {
        int id, w, h, kind;
        bool vertical;
    };
    const Thumb thumbs[] = {
        {206, 23, 17, 0, false}, {220, 15, 12, 0, false}, {224, 23, 25, 1, false}, {226, 15, 17, 1, false},
        {207, 13, 23, 2, false}, {223, 8, 15, 2, false},  {211, 17, 23, 0, true},  {219, 12, 15, 0, true},
        {225, 25, 23, 1, true},  {227, 18, 17, 1, true},  {212, 23, 13, 2, true},  {222, 15, 8, 2, true},
    };
    for (const Thumb& t : thumbs) {
        // The system pieces are tried first, so for their ids the remaining columns of the table
        // row have no effect on the picture.
        if (ArtImage a; SystemSliderPiece(t.id, a)) {
            out.push_back(std::move(a));
            continue;
        }
        Picture p(t.id, t.w, t.h);
        const double w = t.w - 0.5, h = t.h - 0.5;
        Inside shape;
        if (t.kind == 0) {
            // Half the shorter side less the margin is the largest radius RoundedBox can take, and
            // it makes a pill: a thumb of 23 by 17 gets radius 8.
            shape = RoundedBox(0.5, 0.5, w, h, std::min(t.w, t.h) / 2.0 - 0.5);
        } else if (t.kind == 1) {
            // The pointer is straight for 60 percent of its length and then tapers to a tip, on
            // the right for a vertical slider and at the bottom for a horizontal one. Both lists
            // run clockwise, as Convex needs.
            shape = t.vertical ? Convex({{0.5, 0.5}, {w * 0.6, 0.5}, {w, h / 2}, {w * 0.6, h}, {0.5, h}})
                               : Convex({{0.5, 0.5}, {w, 0.5}, {w, h * 0.6}, {w / 2, h}, {0.5, h * 0.6}});
        } else {
            shape = RoundedBox(0.5, 0.5, w, h, 1.5);
        }
        p.Fill(0.5, 0.5, w, h, shape,
               t.vertical ? Shade([](double u, double) { return 240 - 90 * u; }) : Vertical(240, 150));
        out.push_back(p.Take());
    }
    // Channels: (id, width, height, vertical, end: -1 start, 0 tile, 1 end).
    struct Channel {
        int id, w, h;
        bool vertical;
        int end;
    };
    const Channel channels[] = {
        {204, 6, 7, false, -1}, {202, 6, 7, false, 0}, {205, 6, 7, false, 1}, {209, 6, 8, false, -1},
        {208, 6, 7, false, 0},  {210, 6, 7, false, 1}, {217, 7, 6, true, -1}, {213, 7, 6, true, 0},
        {215, 7, 6, true, 1},   {218, 7, 6, true, -1}, {214, 7, 6, true, 0},  {216, 8, 6, true, 1},
    };
    for (const Channel& c : channels) {
        if (ArtImage a; SystemSliderPiece(c.id, a)) {
            out.push_back(std::move(a));
            continue;
        }
        Picture p(c.id, c.w, c.h);
        const double len = c.vertical ? c.h : c.w, across = c.vertical ? c.w : c.h;
        // Ends round off on their outer side; a tile runs on past both edges.
        const double a0 = c.end == -1 ? 0.5 : -across, a1 = c.end == 1 ? len - 0.5 : len + across;
        // The margin of 1.5 leaves one line of outside pixels on either side of the groove. In a
        // tile of 6 by 7 the box runs from -7 to 13 with radius 2, so its rounding and end
        // outlines lie off the canvas and only the long sides are outlined.
        const Inside box = c.vertical ? RoundedBox(1.5, a0, across - 1.5, a1, across / 2 - 1.5)
                                      : RoundedBox(a0, 1.5, a1, across - 1.5, across / 2 - 1.5);
        p.Fill(0, 0, c.w, c.h, box,
               c.vertical ? Shade([](double u, double) { return 80 + 140 * u; }) : Vertical(80, 220));
        out.push_back(p.Take());
    }
    return out;
}

// The hand that points at a link: the index finger up, the hot spot at its tip.
ArtCursor Hand(int id)
{
    Picture p(id, 32, 32);
    // The fill is kBrightest rather than 255, since EncodeCur would make 255 transparent.
    p.Fill(0, 0, 32, 32, RoundedBox(10.5, 1.5, 15.5, 20, 2.5), Flat(kBrightest));
    for (int k = 0; k < 3; ++k) {
        // Each further finger starts 4 pixels to the right but is 4.5 wide, so neighbours overlap
        // slightly, and its top is one pixel lower than the last.
        const double x0 = 15.5 + 4.0 * k;
        p.Fill(0, 0, 32, 32, RoundedBox(x0, 10.5 + k, x0 + 4.5, 21, 2.2), Flat(kBrightest));
    }
    // The palm is painted after the fingers so that it covers their lower ends and outlines.
    p.Fill(0, 0, 32, 32, RoundedBox(7.5, 16.5, 28, 30.5, 4.5), Flat(kBrightest));
    return ArtCursor{p.Take(), 13, 2};
}

} // namespace

std::vector<ArtCursor> DrawControlCursors(const std::string& module)
{
    if (module == "QXGroup") return {Hand(153)};
    return {};
}

// Lays out the 6 byte file header, one 16 byte directory entry, a 40 byte bitmap header, the
// colour pixels and the mask. Only the greys are read, so an image's rgb has no influence here.
std::vector<uint8_t> EncodeCur(const ArtCursor& cursor)
{
    const ArtImage& image = cursor.image;
    const uint32_t w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    // One bit per pixel, with rows padded to four bytes: a width of 32 takes 4 bytes and 33 would
    // take 8.
    const uint32_t maskStride = ((w + 31) / 32) * 4;
    const uint32_t bytes = 40 + w * h * 4 + maskStride * h;
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(0);
    u16(2); // a cursor
    u16(1);
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(h));
    out.push_back(0);
    out.push_back(0);
    // In a cursor's directory entry these two fields hold the hot spot, where an icon has its
    // planes and bit count.
    u16(static_cast<uint32_t>(cursor.hotX));
    u16(static_cast<uint32_t>(cursor.hotY));
    u32(bytes);
    // The image data starts right after the header and the single directory entry, at byte 22.
    u32(6 + 16);
    u32(40);
    u32(w);
    u32(h * 2); // the colour image and the mask
    u16(1);
    u16(32);
    u32(0);
    u32(w * h * 4 + maskStride * h);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    // Rows go bottom first, as the positive height promises, each pixel as blue, green, red and
    // alpha. Outside pixels are written as four zeros, fully transparent.
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t g = image.at(x, y);
            const bool clear = g == kOutside;
            for (int c = 0; c < 3; ++c)
                out.push_back(clear ? 0 : g);
            out.push_back(clear ? 0 : 255);
        }
    // A set bit in the mask keeps the screen as it is. The highest bit is the leftmost pixel, so x
    // 10 is bit 0x20 of byte 1, and the rows go bottom first like the colours.
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == kOutside)
                row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The list both drives the generator's loop and decides which names DrawControlArt accepts, so a
// new module needs its name here as well as a branch there.
const std::vector<std::string>& ControlArtModules()
{
    static const std::vector<std::string> modules = {"QXProgress", "QXStatic", "QXGroup", "QXButton",
                                                     "QXSlider",   "QXCheck",  "QXRadio"};
    return modules;
}

std::vector<ArtImage> DrawControlArt(const std::string& module)
{
    const auto& all = ControlArtModules();
    // Without this test an unknown name would still get a toolbox picture, from the last branch of
    // Toolbox.
    if (std::find(all.begin(), all.end(), module) == all.end()) return {};
    std::vector<ArtImage> out;
    out.push_back(Toolbox(module == "QXStatic" ? 500 : 1, module));
    if (module == "QXGroup") {
        for (ArtImage& a : GroupFancyImages())
            out.push_back(std::move(a));
    } else if (module == "QXButton") {
        // (normal, pressed) per style family and side kind.
        struct Face {
            int normal, pressed, h, style;
            bool capsule;
        };
        const Face faces[] = {{219, 220, 23, 0, true},  {229, 230, 23, 0, false}, {223, 224, 20, 1, true},
                              {221, 222, 20, 1, false}, {227, 228, 20, 2, true},  {225, 226, 20, 2, false}};
        for (const Face& f : faces) {
            out.push_back(ButtonFace(f.normal, f.h, f.capsule, f.style, false));
            out.push_back(ButtonFace(f.pressed, f.h, f.capsule, f.style, true));
        }
    } else if (module == "QXSlider") {
        for (ArtImage& a : SliderImages())
            out.push_back(std::move(a));
    } else if (module == "QXCheck") {
        out.push_back(Sphere12(203, 150, 40));
        out.push_back(Sphere12(204, 245, 170));
        out.push_back(Mark12(205, true));
        out.push_back(Mark12(206, false));
    } else if (module == "QXRadio") {
        // The flags are dot, pushed and system. The first two images stay grey and the other four
        // also carry rgb.
        out.push_back(Radio12(201, false, false, false));
        out.push_back(Radio12(202, true, false, false));
        out.push_back(Radio12(203, false, true, true));
        out.push_back(Radio12(204, false, false, true));
        out.push_back(Radio12(205, true, true, true));
        out.push_back(Radio12(206, true, false, true));
    }
    return out;
}

std::vector<uint8_t> EncodeBmp(const ArtImage& image)
{
    // Rounds a row of three byte pixels up to a multiple of four, as the format demands: a width
    // of 15 needs 45 bytes and takes 48.
    const uint32_t stride = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t bits = stride * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out;
    // Writing byte by byte gives little-endian fields on any host and avoids the padding a header
    // struct could have.
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(0x4D42); // "BM"
    u32(14 + 40 + bits);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(static_cast<uint32_t>(image.width));
    u32(static_cast<uint32_t>(image.height)); // bottom-up
    u16(1);
    u16(24);
    u32(0); // BI_RGB
    u32(bits);
    u32(2835); // 72 dpi
    u32(2835);
    u32(0);
    u32(0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            // A grey image repeats its value in all three channels; one with rgb is written from
            // the colours and its greys are ignored.
            if (image.rgb.empty()) {
                for (int c = 0; c < 3; ++c)
                    out.push_back(image.at(x, y));
                continue;
            }
            const uint32_t c = image.rgb[static_cast<size_t>(y) * image.width + x];
            out.push_back(static_cast<uint8_t>(c));       // blue
            out.push_back(static_cast<uint8_t>(c >> 8));  // green
            out.push_back(static_cast<uint8_t>(c >> 16)); // red
        }
        for (uint32_t pad = static_cast<uint32_t>(image.width) * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}
