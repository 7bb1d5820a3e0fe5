// The controls' bitmap resources, drawn at build time as shaded grey shapes on pure white (the
// controls tint the greys and key the white out): button faces, slider thumbs and channels,
// check and radio indicators, the group box's fancy images and each module's toolbox picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArtImage {
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey; // row-major, top row first; 255 is the outside
    // Row-major 0xRRGGBB where the image holds colours (the radio's system templates, in the
    // placeholder colours the control replaces); empty for a grey image.
    std::vector<uint32_t> rgb = {};

    uint8_t at(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

// The modules by file name: "QXProgress" ... "QXRadio".
const std::vector<std::string>& ControlArtModules();
// Every bitmap resource of a module (empty for an unknown name).
std::vector<ArtImage> DrawControlArt(const std::string& module);

// A 24-bit bottom-up .bmp file of the image.
std::vector<uint8_t> EncodeBmp(const ArtImage& image);

// A module's cursor resources: the picture (255 is the clear outside) and its hot spot.
struct ArtCursor {
    ArtImage image;
    int hotX = 0, hotY = 0;
};
std::vector<ArtCursor> DrawControlCursors(const std::string& module);
// A .cur file of the cursor: one 32-bit image with its AND mask.
std::vector<uint8_t> EncodeCur(const ArtCursor& cursor);
