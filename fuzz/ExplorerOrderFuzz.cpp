// Explorer's stored order of a Favorites folder (the binary "Order" value), walked in both of its
// layouts as the favourites menu walks it.
#include <cstdint>
#include <vector>

#include "app/core/FavoriteFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const BOOL laterLayout = input.Byte() & 1;
    const std::string_view value = input.Rest();
    // A copy of the value's exact size, so that any read past it is seen.
    std::vector<BYTE> bytes(value.begin(), value.end());
    WalkExplorerOrder(bytes.data(), static_cast<DWORD>(bytes.size()), laterLayout,
                      [&](int, const CString& name) {
                          // A name is read from the value's bytes: at most twice as long with every '&'
                          // doubled.
                          if (static_cast<size_t>(name.GetLength()) > 2 * bytes.size()) __builtin_trap();
                      });
    return 0;
}
