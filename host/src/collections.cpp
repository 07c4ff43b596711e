// Attribute sets, block references, layer and pen tables, data objects and the filter
// list.
#include "collections.h"

#include "platform/codepage.h"
#include "platform/registry.h"

namespace vnhost::detail {

// Blocks stay in call order, and one added twice is listed twice. Fails is asked before the null
// check, so a failure it reports is returned even when Block is null.
HRESULT CBlockRefs::AddBlock(IDispatch* Block) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AddBlock");
        c.Object(Block);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!Block) return c.Done(E_POINTER);
        try {
            // The CComPtr built here takes its own reference, so the block lives at least as long
            // as its entry.
            blocks.emplace_back(Block);
        } catch (...) {
            return c.Done(E_OUTOFMEMORY);
        }
        return c.Done(S_OK);
    });
}

void CBlockRefs::Print(Printer& out) const {
    for (const auto& b : blocks)
        out.Line("block " + FormatObject(b));
}

HRESULT CLayers::AddLayer(LONG Index, BSTR Name, LONG Color, VARIANT_BOOL Visible) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "AddLayer");
        c.Arg(Index).Arg(Name).Arg(Color).Bool(Visible);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        try {
            // A null BSTR has length 0, so a missing name is stored as an empty string. Passing
            // the length also keeps any characters after an embedded null.
            layers.push_back({Index,
                              vnplat::OleString(Name ? Name : OLESTR(""), SysStringLen(Name)),
                              Color, Visible});
        } catch (...) {
            return c.Done(E_OUTOFMEMORY);
        }
        return c.Done(S_OK);
    });
}

void CLayers::Print(Printer& out) const {
    for (const LayerInfo& l : layers) {
        // The longest text is 0x, eight digits and the terminator, 11 characters in all. A colour
        // of 255 prints as 0x0000FF; a negative one fills all eight digits.
        char color[16];
        std::snprintf(color, sizeof color, "0x%06X", static_cast<unsigned>(l.color));
        out.Line("layer " + std::to_string(l.index) + " " + FormatText(l.name) + " " + color +
                 " visible " + std::to_string(l.visible));
    }
}

HRESULT CPenTable::SetPen(LONG Index, LONG Color, DOUBLE Width, LONG Style) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "SetPen");
        c.Arg(Index).Arg(Color).Arg(Width).Arg(Style);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        try {
            pens.push_back({Index, Color, Width, Style});
        } catch (...) {
            return c.Done(E_OUTOFMEMORY);
        }
        return c.Done(S_OK);
    });
}

void CPenTable::Print(Printer& out) const {
    out.Line(std::to_string(pens.size()) + " pens");
}

HRESULT CDataObject::BindToStorage(BSTR StorageName, VARIANT_BOOL Create) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "BindToStorage");
        c.Arg(StorageName).Bool(Create);
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        // SysStringLen gives 0 for null as well, so one test rejects missing and empty names
        // before any file is touched.
        if (SysStringLen(StorageName) == 0) return c.Done(E_INVALIDARG);
        // The file is opened into a local first: if that fails, stream and name still describe the
        // previous binding.
        CComPtr<IStream> fresh;
        // Create replaces the content of an existing file and allows writing; without it the file
        // must already exist and the stream is read-only.
        const DWORD mode = Create ? (STGM_CREATE | STGM_READWRITE) : STGM_READ;
        hr = SHCreateStreamOnFileW(StorageName, mode, &fresh);
        // Comes before the failure test so that failed attempts are recorded with their result
        // too.
        RecordBinding(StorageName, hr);
        if (FAILED(hr)) return c.Done(hr);
        stream = fresh;
        name = StorageName;
        return c.Done(S_OK);
    });
}

HRESULT CDataObject::get_Storage(IUnknown** Storage) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "Storage");
        c.Out();
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!Storage) return c.Done(E_POINTER);
        *Storage = nullptr;
        if (!stream) return c.Done(E_FAIL);
        // QueryInterface adds a reference for the caller, who has to release it.
        return c.Done(stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(Storage)));
    });
}

HRESULT CDataObject::get_StorageName(BSTR* Name) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "StorageName");
        c.Out();
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!Name) return c.Done(E_POINTER);
        *Name = nullptr;
        if (!name) return c.Done(E_FAIL);
        *Name = name.Copy();
        return c.Done(*Name ? S_OK : E_OUTOFMEMORY);
    });
}

void CDataObject::Print(Printer& out) const {
    out.Line("storage " + FormatBstr(name.m_str) + (stream ? "" : " (unbound)"));
}

// Rebuilds the list from the subkeys of kFilterListKey. The old entries go first, so a second call
// does not double them, and a key that cannot be opened leaves the list empty.
void CFilters::Load() {
    entries.clear();
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFilterListKey, 0, KEY_READ, &list) != ERROR_SUCCESS)
        return;
    OLECHAR keyName[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass because RegEnumKeyExW overwrites it with the length of the name it
        // returned.
        DWORD len = 256;
        if (RegEnumKeyExW(list, i, keyName, &len, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        const vnplat::OleString path = vnplat::OleString(kFilterListKey) + OLESTR("\\") + keyName;
        Entry e;
        e.name = keyName;
        vnplat::RegistryGetString(HKEY_LOCAL_MACHINE, path.c_str(), OLESTR("ProgID"), &e.progId);
        vnplat::RegistryGetString(HKEY_LOCAL_MACHINE, path.c_str(), OLESTR("Extension"),
                                  &e.extension);
        entries.push_back(e);
    }
    RegCloseKey(list);
}

HRESULT CFilters::get_Count(LONG* Count) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "Count");
        c.Out();
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!Count) return c.Done(E_POINTER);
        *Count = static_cast<LONG>(entries.size());
        return c.Done(S_OK);
    });
}

HRESULT CFilters::GetFilter(LONG Index, BSTR* Name, BSTR* ProgID) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "GetFilter");
        c.Arg(Index).Out().Out();
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        // Either output may be null if the caller does not want it. Both are cleared before the
        // range check, so a bad index leaves null and not an old pointer.
        if (Name) *Name = nullptr;
        if (ProgID) *ProgID = nullptr;
        if (Index < 0 || static_cast<std::size_t>(Index) >= entries.size())
            return c.Done(E_INVALIDARG);
        const Entry& e = entries[static_cast<std::size_t>(Index)];
        if (Name) *Name = SysAllocString(e.name.c_str());
        if (ProgID) *ProgID = SysAllocString(e.progId.c_str());
        return c.Done(S_OK);
    });
}

namespace {
OLECHAR Lower(OLECHAR ch) {
    // Only A to Z are folded; accented letters have to match exactly.
    return (ch >= OLESTR('A') && ch <= OLESTR('Z')) ? ch + 32 : ch;
}

// '*' any run, '?' one character; letters compare ignoring case.
bool Wildcard(const OLECHAR* p, const OLECHAR* s) {
    if (!*p) return !*s;
    // A star first stands for nothing, then takes one more character and tries again. With "*.tif"
    // and "A.TIF" the first try fails on '.' against 'A'; once the star has taken 'A', the rest
    // matches.
    if (*p == OLESTR('*')) return Wildcard(p + 1, s) || (*s && Wildcard(p, s + 1));
    // With the text used up only stars can still match, so "a*" accepts "A" but "a?" does not.
    if (!*s) return false;
    return (*p == OLESTR('?') || Lower(*p) == Lower(*s)) && Wildcard(p + 1, s + 1);
}
} // namespace

HRESULT CFilters::FindFilter(BSTR FileName, BSTR* ProgID) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        Call c(this, "FindFilter");
        c.Arg(FileName).Out();
        HRESULT hr;
        if (c.Fails(&hr)) return hr;
        if (!ProgID) return c.Done(E_POINTER);
        *ProgID = nullptr;
        vnplat::OleString file(FileName ? FileName : OLESTR(""), SysStringLen(FileName));
        // Patterns are compared with the bare name, so C:\in\Plan.TIF is looked up as Plan.TIF.
        const std::size_t cut = file.find_last_of(OLESTR("\\/:"));
        if (cut != vnplat::OleString::npos) file = file.substr(cut + 1);
        for (const Entry& e : entries) {
            std::size_t start = 0;
            // Walks the semicolon-separated patterns. For "*.tif; *.tiff" (13 characters) the
            // first piece ends at 5 and the next starts at 6, where the space is trimmed; the last
            // piece ends at 13, so start becomes 14 and the loop stops.
            while (start <= e.extension.size()) {
                std::size_t end = e.extension.find(OLESTR(';'), start);
                if (end == vnplat::OleString::npos) end = e.extension.size();
                vnplat::OleString pattern = e.extension.substr(start, end - start);
                while (!pattern.empty() && pattern.front() == OLESTR(' '))
                    pattern.erase(0, 1);
                while (!pattern.empty() && pattern.back() == OLESTR(' '))
                    pattern.pop_back();
                // Empty pieces are skipped, since an empty pattern would match an empty file name.
                // The first match wins, so the order of entries decides between filters that share
                // a pattern.
                if (!pattern.empty() && Wildcard(pattern.c_str(), file.c_str())) {
                    *ProgID = SysAllocString(e.progId.c_str());
                    return c.Done(*ProgID ? S_OK : E_OUTOFMEMORY);
                }
                start = end + 1;
            }
        }
        // S_FALSE is a success code: a caller that tests only SUCCEEDED must also expect a null
        // ProgID.
        return c.Done(S_FALSE);
    });
}

void CFilters::Print(Printer& out) const {
    for (const Entry& e : entries)
        out.Line("filter " + FormatText(e.name) + " " + FormatText(e.progId) + " " +
                 FormatText(e.extension));
}

} // namespace vnhost::detail
