// qxcontrolart OUTDIR: writes every control module's bitmap resources as OUTDIR/<module>/<id>.bmp
// and its cursors as OUTDIR/<module>/<id>.cur, replacing only files whose bytes changed (so the
// resources are not rebuilt for nothing).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "controls/common/art/ControlArt.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    // Just one argument is accepted, so a missing or surplus one ends with code 2, while a failed
    // write ends with 1.
    if (argc != 2) {
        fprintf(stderr, "usage: qxcontrolart OUTDIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    for (const std::string& module : ControlArtModules()) {
        std::error_code ec;
        // The error is not looked at here; a directory that could not be made shows up below when
        // the temporary file fails to open.
        fs::create_directories(out / module, ec);
        std::vector<std::pair<fs::path, std::vector<uint8_t>>> files;
        for (const ArtImage& image : DrawControlArt(module))
            files.emplace_back(out / module / (std::to_string(image.id) + ".bmp"), EncodeBmp(image));
        for (const ArtCursor& cursor : DrawControlCursors(module))
            files.emplace_back(out / module / (std::to_string(cursor.image.id) + ".cur"), EncodeCur(cursor));
        for (const auto& [file, bytes] : files) {
            std::ifstream old(file, std::ios::binary);
            // A file that does not exist yet reads as an empty vector, which differs from the
            // encoded bytes, so it gets written.
            const std::vector<uint8_t> previous{std::istreambuf_iterator<char>(old), {}};
            if (previous == bytes) continue;
            const fs::path temp = file.string() + ".tmp";
            std::ofstream f(temp, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Closing flushes the buffered bytes, so the test of f below also catches a failure of
            // the last write. The rename comes after it and runs only if f is good, so the old
            // file stays whole until a complete new one can take its place.
            f.close();
            if (!f || (fs::rename(temp, file, ec), ec)) {
                fprintf(stderr, "qxcontrolart: cannot write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
