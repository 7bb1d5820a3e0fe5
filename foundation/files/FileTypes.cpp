/*
 * Maps an extension to its code by comparing weighted byte sums. GetFileTypeFromExtension brings
 * the text to lower case without outer dots, hashes it with GetTextHash and takes the first table
 * row with the same hash.
 */
#include "foundation/files/FileTypes.h"

#include "foundation/files/PathHelpers.h"

namespace {

struct FileType {
    const char* extension;
    int code;
};

// Rows are tried in order and matched by hash, so a new extension whose hash equals an earlier
// row's would get that row's code.
const FileType kFileTypes[] = {
    {"csv", 0},  {"htm", 1},  {"html", 1}, {"txt", 2},  {"dat", 10},  {"mwd", 11},  {"zvn", 12},
    {"nnb", 13}, {"nnp", 14}, {"nnt", 15}, {"asa", 17}, {"asax", 18}, {"asp", 19},  {"aspx", 20},
    {"avi", 21}, {"bin", 22}, {"bmp", 23}, {"cfg", 24}, {"cgi", 25},  {"chm", 26},  {"cnt", 27},
    {"css", 28}, {"dib", 29}, {"dll", 30}, {"doc", 31}, {"exe", 32},  {"gif", 33},  {"hlp", 34},
    {"ico", 35}, {"inf", 36}, {"ini", 37}, {"jpg", 38}, {"jpe", 38},  {"jpeg", 38}, {"jfif", 38},
    {"log", 39}, {"mov", 40}, {"mp3", 41}, {"mpg", 42}, {"pdf", 43},  {"png", 44},  {"reg", 45},
    {"rle", 46}, {"sys", 47}, {"swf", 48}, {"tif", 49}, {"tiff", 49}, {"trns", 50}, {"wav", 51},
    {"wmv", 52}, {"wpl", 53}, {"xls", 54}, {"xml", 55}, {"zip", 56},  {"cab", 56}};

constexpr int kHashDigits = 4;
// "chm" and "wpl" share a hash; the text itself tells them apart.
constexpr int kSharedHashCode = 26;
constexpr int kSharedHashOtherCode = 53;

} // namespace

DWORD GetTextHash(const CString& text, int digits)
{
    ULONGLONG limit = 1;
    // The limit stops growing once it passes 32 bits, so 10 or more digits all act as 10.
    for (int i = 0; i < digits && limit <= 0xFFFFFFFFull; ++i)
        limit *= 10;
    DWORD sum = 0;
    ULONGLONG weight = 1;
    for (int i = 0; i < text.GetLength(); ++i) {
        sum += static_cast<DWORD>(static_cast<unsigned char>(text[i]) * weight);
        weight *= 10;
        // With 4 digits the weights run 1, 10, 100, 1000, 1; "csv" gives 99 + 1150 + 11800 =
        // 13049.
        if (weight >= limit) weight = 1;
    }
    return sum;
}

int GetFileTypeFromExtension(const CString& text, BOOL isPath)
{
    CString extension = isPath == 1 ? GetFileExtension(text) : text;
    extension.MakeLower();
    extension.Trim('.');
    const DWORD hash = GetTextHash(extension, kHashDigits);
    for (const FileType& type : kFileTypes) {
        if (GetTextHash(type.extension, kHashDigits) != hash) continue;
        // Both texts hash to 12039, so "wpl" also stops at the "chm" row above its own, and the
        // text must decide.
        if (type.code == kSharedHashCode || type.code == kSharedHashOtherCode)
            return extension == "wpl" ? kSharedHashOtherCode : kSharedHashCode;
        return type.code;
    }
    return -1;
}
