// GUID_NULL, GUID comparison and the COM calls on a GUID's text, which Windows provides itself.
#include <cstring>
#include <cwchar>

#include "platform/com/Guid.h"

namespace {
// Repeats the braced length used by the formatting code.
constexpr size_t kBracedLength = 38;  // {8-4-4-4-12}
}  // namespace

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// Sets *clsid before parsing, so every failure leaves it defined.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
    if (clsid == nullptr)
        return E_INVALIDARG;
    *clsid = GUID_NULL;
    if (text == nullptr)
        return CO_E_CLASSSTRING;
    std::optional<GUID> parsed = ParseGuid(std::wstring_view(text));
    if (!parsed)
        return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR text, int cchMax) {
    // Needs room for 38 characters and the terminator, so at least 39; a smaller buffer gives 0
    // and is left unwritten.
    if (text == nullptr || cchMax < static_cast<int>(kBracedLength + 1))
        return 0;
    std::wstring formatted = FormatGuidW(guid);
    std::wmemcpy(text, formatted.c_str(), formatted.size() + 1);
    // Returns 39, the terminator included.
    return static_cast<int>(formatted.size() + 1);
}
