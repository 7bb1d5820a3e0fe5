// qxcontrolart OUTDIR: writes every control module's bitmap resources as OUTDIR/<module>/<id>.bmp,
// replacing only files whose bytes changed (so the resources are not rebuilt for nothing).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "controls/common/art/ControlArt.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: qxcontrolart OUTDIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    for (const std::string& module : ControlArtModules()) {
        std::error_code ec;
        fs::create_directories(out / module, ec);
        for (const ArtImage& image : DrawControlArt(module)) {
            const std::vector<uint8_t> bytes = EncodeBmp(image);
            const fs::path file = out / module / (std::to_string(image.id) + ".bmp");
            std::ifstream old(file, std::ios::binary);
            const std::vector<uint8_t> previous{std::istreambuf_iterator<char>(old), {}};
            if (previous == bytes) continue;
            const fs::path temp = file.string() + ".tmp";
            std::ofstream f(temp, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            f.close();
            if (!f || (fs::rename(temp, file, ec), ec)) {
                fprintf(stderr, "qxcontrolart: cannot write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
