// The handle API: parsers live in a table and are named by 32-bit handles issued from a
// counter, never by their address. 0, unknown and destroyed handles answer E_FAIL. A
// parser in a read (its header check or its pass, whose callbacks may call the API) is
// marked, and is neither destroyed nor opened or read again until that read returns.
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
        parsers_.emplace(next_, Entry{std::move(parser), false});
        return next_;
    }
    CDgnParser* Find(std::uint32_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = parsers_.find(handle);
        return it == parsers_.end() ? nullptr : it->second.parser.get();
    }
    // The parser, marked as in a read: E_FAIL for a handle that names none, E_UNEXPECTED
    // while it is in a read already.
    HRESULT BeginRead(std::uint32_t handle, CDgnParser** parser) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = parsers_.find(handle);
        if (it == parsers_.end()) return E_FAIL;
        if (it->second.reading) return E_UNEXPECTED;
        it->second.reading = true;
        *parser = it->second.parser.get();
        return S_OK;
    }
    void EndRead(std::uint32_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = parsers_.find(handle);
        if (it != parsers_.end()) it->second.reading = false;
    }
    // Takes the parser out of the table: E_FAIL for a handle that names none,
    // E_UNEXPECTED (the parser stays) while it is in a read.
    HRESULT Remove(std::uint32_t handle, std::unique_ptr<CDgnParser>* parser) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = parsers_.find(handle);
        if (it == parsers_.end()) return E_FAIL;
        if (it->second.reading) return E_UNEXPECTED;
        *parser = std::move(it->second.parser);
        parsers_.erase(it);
        return S_OK;
    }

private:
    struct Entry {
        std::unique_ptr<CDgnParser> parser;
        bool reading;
    };
    std::mutex mutex_;
    std::unordered_map<std::uint32_t, Entry> parsers_;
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

// Runs a read (the header check or the pass) on the parser named by handle, marked as in a
// read for as long as it runs, whichever way it ends.
template <typename Body> HRESULT WithReadingParser(std::uint32_t handle, Body body) {
    CDgnParser* parser = nullptr;
    const HRESULT hr = Parsers().BeginRead(handle, &parser);
    if (FAILED(hr)) return hr;
    struct Reading {
        std::uint32_t handle;
        ~Reading() { Parsers().EndRead(handle); }
    } const reading{handle};
    try {
        if (parser->Callback() == nullptr) return E_FAIL;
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
        parser->SetCallback(callback);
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
        std::unique_ptr<CDgnParser> parser;
        return Parsers().Remove(handle, &parser);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT DgnOpenDesign(std::uint32_t handle, DgnHandle file) {
    return WithReadingParser(handle,
                             [&](CDgnParser& p) -> HRESULT { return p.CheckDesignFile(file); });
}

HRESULT DgnReadDesign(std::uint32_t handle, DgnHandle file, const DgnView* view) {
    return WithReadingParser(
        handle, [&](CDgnParser& p) -> HRESULT { return p.ParseDesignFile(file, view); });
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

HRESULT DgnGetOmissions(std::uint32_t handle, DgnOmissions* omissions) {
    return WithParser(handle, [&](CDgnParser& p) -> HRESULT {
        if (omissions == nullptr) return E_POINTER;
        *omissions = p.Omissions();
        return S_OK;
    });
}
