// The staged update's list QXP.inf, as a later start reads it from the staging folder: whatever
// loads must store and load back to the same bytes.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "patchpilot/PendingUpdateFile.h"

namespace {

struct TPendingList {
    CString Website;
    std::vector<TUpdateFileInfo> Files;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::ExpectStableRoundTrip<TPendingList>(std::string_view(reinterpret_cast<const char*>(data), size),
                                                  [](TPendingList& list, CArchive& ar) {
                                                      if (ar.IsStoring())
                                                          StorePendingUpdate(ar, list.Website, list.Files);
                                                      else
                                                          LoadPendingUpdate(ar, list.Website, list.Files);
                                                  });
    return 0;
}
