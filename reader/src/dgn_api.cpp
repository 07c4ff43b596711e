// The handle API: parsers live in a table and are named by 32-bit handles issued from a
// counter, never by their address. 0, unknown and destroyed handles answer E_FAIL.
#include "dgn/dgn_api.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "dgn_parser.h"

namespace {

class ParserTable {
public:
    std::uint32_t Add(std::unique_ptr<CDgnParser> parser) {
        std::lock_guard<std::mutex> lock(mutex_);
        do {
            ++next_;
        } while (next_ == 0 || parsers_.count(next_) != 0);
        parsers_.emplace(next_, std::move(parser));
        return next_;
    }
    CDgnParser* Find(std::uint32_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = parsers_.find(handle);
        return it == parsers_.end() ? nullptr : it->second.get();
    }
    std::unique_ptr<CDgnParser> Remove(std::uint32_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = parsers_.find(handle);
        if (it == parsers_.end()) return nullptr;
        std::unique_ptr<CDgnParser> parser = std::move(it->second);
        parsers_.erase(it);
        return parser;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::unique_ptr<CDgnParser>> parsers_;
    std::uint32_t next_ = 0;
};

ParserTable& Parsers() {
    static ParserTable table;
    return table;
}

// Runs body on the parser named by handle; no exception leaves the API.
template <typename Body> HRESULT WithParser(std::uint32_t handle, Body body) {
    try {
        CDgnParser* parser = Parsers().Find(handle);
        if (parser == nullptr) return E_FAIL;
        return body(*parser);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

HRESULT DgnCreateParser(CParserCallbackClass* callback, std::uint32_t* handle) {
    if (handle == nullptr) return E_POINTER;
    try {
        auto parser = std::make_unique<CDgnParser>();
        parser->callback = callback;
        *handle = Parsers().Add(std::move(parser));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT DgnDestroyParser(std::uint32_t handle) {
    try {
        std::unique_ptr<CDgnParser> parser = Parsers().Remove(handle);
        return parser ? S_OK : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT DgnOpenDesign(std::uint32_t handle, DgnHandle file) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (p.callback == nullptr) return E_FAIL;
        return p.CheckDesignFile(file);
    });
}

HRESULT DgnReadDesign(std::uint32_t handle, DgnHandle file, const DgnView* view) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (p.callback == nullptr) return E_FAIL;
        return p.ParseDesignFile(file, view);
    });
}

HRESULT DgnGetLevelCount(std::uint32_t handle, int* count) {
    return WithParser(handle, [&](CDgnParser&) -> HRESULT {
        if (count == nullptr) return E_POINTER;
        *count = DGN_LEVEL_COUNT;
        return S_OK;
    });
}

HRESULT DgnGetLevel(std::uint32_t handle, int index, char* name, int* display, std::uint32_t* rgb) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (name == nullptr || display == nullptr || rgb == nullptr) return E_POINTER;
        if (index < 0 || index >= DGN_LEVEL_COUNT) return E_INVALIDARG;
        p.GetLevel(index, name, display, rgb);
        return S_OK;
    });
}

HRESULT DgnGetViewCount(std::uint32_t handle, int* count) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (count == nullptr) return E_POINTER;
        *count = p.GetViewCount();
        return S_OK;
    });
}

HRESULT DgnGetView(std::uint32_t handle, int index, DgnView* view) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (view == nullptr) return E_POINTER;
        if (index < 0 || index >= p.GetViewCount()) return E_FAIL;
        p.GetView(index, view);
        return S_OK;
    });
}

HRESULT DgnGetRasterRefCount(std::uint32_t handle, int* count) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (count == nullptr) return E_POINTER;
        *count = p.GetRasterRefCount();
        return S_OK;
    });
}

HRESULT DgnGetRasterRef(std::uint32_t handle, int index, DgnRasterRef* ref) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (ref == nullptr) return E_POINTER;
        if (index < 0 || index >= p.GetRasterRefCount()) return E_FAIL;
        p.GetRasterRef(index, ref);
        return S_OK;
    });
}

HRESULT DgnGetColorTable(std::uint32_t handle, int requested, DgnColor* entries, int* count) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (count == nullptr || (entries == nullptr && requested > 0)) return E_POINTER;
        const int n = requested < 0 ? 0 : (requested > 256 ? 256 : requested);
        p.GetColorTable(entries, n);
        *count = n;
        return S_OK;
    });
}

HRESULT DgnGetDimension(std::uint32_t handle, int* dimension) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (dimension == nullptr) return E_POINTER;
        *dimension = p.GetDimension();
        return S_OK;
    });
}

HRESULT DgnGetScale(std::uint32_t handle, double* scale) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (scale == nullptr) return E_POINTER;
        *scale = p.GetScale();
        return S_OK;
    });
}

HRESULT DgnSetOptions(std::uint32_t handle, std::uint32_t flags) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        p.SetUseColorTable((flags & DGN_OPTION_NO_COLOR_TABLE) == 0);
        p.SetDoubleOutput((flags & DGN_OPTION_DOUBLE_OUTPUT) != 0);
        if (flags & DGN_OPTION_NATIVE_ARCS) p.SetNativeArcs(true);
        return S_OK;
    });
}
