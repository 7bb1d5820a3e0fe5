// The settings store with key and value names and values from the input: create, write, read back,
// enumerate and delete, in an order the input chooses.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Registry.h"

namespace {

// Each input becomes a run of up to eight registry operations under one hive, with later steps
// seeing what earlier ones left behind. Every key a step names is built below this path, so
// deleting this one tree clears what the steps wrote.
constexpr const char* kRoot = "Software\\ZevaFuzz";

void Step(zevafuzz::Bytes& input, HKEY root)
{
    const uint8_t op = input.Byte();
    const std::string key = std::string(kRoot) + "\\" + std::string(input.Piece(300));
    const std::string name(input.Piece(300));
    const std::string value(input.Piece(2000));
    // One byte gives both choices: 0x10 is 16, so 16 % 6 picks case 4 and 16 >> 4 gives type 1.
    // Types run from 0 to 15, whatever the value's bytes hold.
    const DWORD type = op >> 4;
    switch (op % 6) {
    case 0: {
        HKEY k = nullptr;
        if (RegCreateKeyEx(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) ==
            ERROR_SUCCESS) {
            RegSetValueEx(k, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.data()),
                          static_cast<DWORD>(value.size()));
            RegCloseKey(k);
        }
        break;
    }
    case 1: {
        BYTE buffer[512];
        // The claimed capacity is the full 512 bytes or just 0 to 7, so reads into a too-short
        // buffer occur too.
        DWORD bytes = input.Byte() % 2 ? sizeof buffer : static_cast<DWORD>(input.Byte() % 8);
        DWORD found = 0;
        RegGetValue(root, key.c_str(), name.c_str(), RRF_RT_ANY, &found, buffer, &bytes);
        break;
    }
    case 2: {
        HKEY k = nullptr;
        if (RegOpenKeyEx(root, kRoot, 0, KEY_READ, &k) == ERROR_SUCCESS) {
            char text[300];
            for (DWORD i = 0; i < 16; ++i) {
                // Reset on every pass, because RegEnumValue overwrites it with the length of the
                // name it returned.
                DWORD chars = sizeof text;
                if (RegEnumValue(k, i, text, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                    break;
            }
            for (DWORD i = 0; i < 16; ++i)
                if (RegEnumKey(k, i, text, input.Byte() % 2 ? sizeof text : 4) != ERROR_SUCCESS) break;
            RegCloseKey(k);
        }
        break;
    }
    case 3: RegDeleteKeyValue(root, key.c_str(), name.c_str()); break;
    case 4:
        RegSetKeyValue(root, key.c_str(), name.c_str(), type, value.data(), static_cast<DWORD>(value.size()));
        break;
    default: RegDeleteTree(root, key.c_str()); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const HKEY root = input.Byte() & 1 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    for (int i = 0; i < 8 && input.Left() > 0; ++i)
        Step(input, root);
    // The store outlives this call, so both hives are emptied to keep one input's keys from
    // changing the next one's result.
    RegDeleteTree(HKEY_CURRENT_USER, kRoot);
    RegDeleteTree(HKEY_LOCAL_MACHINE, kRoot);
    return 0;
}
