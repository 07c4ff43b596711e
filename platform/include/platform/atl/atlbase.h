// ATL-style owners: CComPtr, CComQIPtr, CComBSTR, CComVariant and the text conversion
// classes CW2A / CA2W. Each frees what it owns when it goes out of scope.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/oleauto.h"

// Ties COM references, BSTRs and VARIANTs to C++ objects that share one way of passing ownership.
// Copying takes a further reference or makes a new string, moving and Detach leave the source
// empty, and Attach takes over what the caller already owns. Taking the address of a pointer or
// string owner empties it first so that a callee can fill it, while a variant's address leaves its
// value in place. CComQIPtr adds a QueryInterface to CComPtr for sources of another interface
// type. The raw members p and m_str are public, so code that writes them directly must keep the
// count or the allocation right itself.
template <class T> class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* lp) noexcept : p(lp) {
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
    // The reference changes hands without AddRef or Release; clearing the source keeps its
    // destructor from releasing it a second time.
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* lp) noexcept {
        // The new pointer is counted before the old one is released. When both are the same object
        // with a count of 1, the count goes 1, 2, 1; the other order would destroy the object
        // before it was stored again.
        if (lp) lp->AddRef();
        T* old = p;
        p = lp;
        if (old) old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept {
        // std::addressof is needed because operator& is overloaded here and would release the
        // pointer. Without the test, a self-move would drop the reference and end up null.
        if (this != std::addressof(other)) {
            Release();
            p = other.p;
            other.p = nullptr;
        }
        return *this;
    }
    CComPtr& operator=(std::nullptr_t) noexcept {
        Release();
        return *this;
    }

    operator T*() const noexcept { return p; }
    T* operator->() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    // The address for an out parameter; whatever was held is released first.
    T** operator&() noexcept {
        Release();
        return &p;
    }
    bool operator!() const noexcept { return p == nullptr; }

    void Release() noexcept {
        // The member is cleared before the call, because the object's last Release can run code
        // that comes back to this owner; it then finds null and not a pointer to a dying object.
        T* old = p;
        p = nullptr;
        if (old) old->Release();
    }
    // Takes over a reference the caller already holds, so there is no AddRef. Detach is the
    // reverse: the caller then owes the Release.
    void Attach(T* lp) noexcept {
        Release();
        p = lp;
    }
    T* Detach() noexcept {
        T* old = p;
        p = nullptr;
        return old;
    }
    HRESULT CopyTo(T** ppT) const noexcept {
        // The caller gets a reference of its own and must release it. An empty owner still returns
        // S_OK, with null stored.
        if (!ppT) return E_POINTER;
        *ppT = p;
        if (p) p->AddRef();
        return S_OK;
    }
    template <class Q> HRESULT QueryInterface(Q** pp) const noexcept {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        // The output is already null here, so a caller that ignores the E_POINTER of an empty
        // owner does not read a stale pointer.
        if (!p) return E_POINTER;
        return p->QueryInterface(IidOf<Q>(), reinterpret_cast<void**>(pp));
    }
    bool IsEqualObject(IUnknown* other) const noexcept {
        if (!p && !other) return true;
        if (!p || !other) return false;
        // COM fixes identity only for IUnknown: two interface pointers to one object may differ in
        // value, but their IID_IUnknown answers are equal. Both are therefore queried, and a and b
        // release the extra references on return. Writing to a.p avoids the overloaded operator&.
        CComPtr<IUnknown> a, b;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a.p));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b.p));
        return a.p == b.p;
    }
    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter = nullptr,
                             DWORD dwClsContext = CLSCTX_ALL) noexcept {
        // The held object goes first, so a failed creation does not leave the earlier object in
        // place.
        Release();
        return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, IidOf<T>(),
                                  reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR szProgID, IUnknown* pUnkOuter = nullptr,
                             DWORD dwClsContext = CLSCTX_ALL) noexcept {
        Release();
        CLSID clsid;
        const HRESULT hr = CLSIDFromProgID(szProgID, &clsid);
        if (FAILED(hr)) return hr;
        return CoCreateInstance(clsid, pUnkOuter, dwClsContext);
    }

    T* p = nullptr;
};

template <class T, const IID* piid = &InterfaceId<T>::value> class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(std::nullptr_t) noexcept {}
    CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
    CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
    // For a source of another interface type. A failed query is not reported; the pointer is
    // simply null, so callers test it before use. The enable_if keeps T* itself on the plain
    // constructor, which counts without querying.
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>> CComQIPtr(U* lp) noexcept {
        if (lp) lp->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
    }
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    CComQIPtr(const CComPtr<U>& lp) noexcept : CComQIPtr(lp.p) {}
    CComQIPtr& operator=(const CComQIPtr& other) noexcept {
        CComPtr<T>::operator=(other.p);
        return *this;
    }
    CComQIPtr& operator=(T* lp) noexcept {
        CComPtr<T>::operator=(lp);
        return *this;
    }
    template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
    CComQIPtr& operator=(U* lp) noexcept {
        // The query runs while the old pointer is still held, so lp may depend on the object being
        // replaced. QueryInterface has already counted fresh, which is why Attach takes it without
        // another AddRef. A null lp or a failed query leaves this object empty.
        T* fresh = nullptr;
        if (lp) lp->QueryInterface(*piid, reinterpret_cast<void**>(&fresh));
        this->Attach(fresh);
        return *this;
    }
};

class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(std::nullptr_t) noexcept {}
    CComBSTR(LPCOLESTR src) : m_str(SysAllocString(src)) {}
    // Without src the nSize characters are allocated but not filled in, and the caller writes
    // them. A negative size becomes 0 and gives an empty, non-null string.
    CComBSTR(int nSize, LPCOLESTR src = nullptr)
        : m_str(SysAllocStringLen(src, static_cast<UINT>(nSize < 0 ? 0 : nSize))) {}
    // From 8-bit text in the ANSI code page.
    CComBSTR(LPCSTR src) {
        if (src) Assign(vnplat::AnsiToWide(src));
    }
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& other) {
        if (this != std::addressof(other)) {
            // The copy is made before the old string is freed. Copy goes by the stored length, so
            // embedded zero characters survive.
            BSTR fresh = other.Copy();
            SysFreeString(m_str);
            m_str = fresh;
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& other) noexcept {
        if (this != std::addressof(other)) {
            SysFreeString(m_str);
            m_str = other.m_str;
            other.m_str = nullptr;
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR src) {
        // Assigning the string's own buffer changes nothing. In other cases allocating before
        // freeing lets src point into the middle of the current string. A null src leaves m_str
        // null.
        if (src != m_str) {
            BSTR fresh = SysAllocString(src);
            SysFreeString(m_str);
            m_str = fresh;
        }
        return *this;
    }
    CComBSTR& operator=(LPCSTR src) {
        Empty();
        if (src) Assign(vnplat::AnsiToWide(src));
        return *this;
    }

    operator BSTR() const noexcept { return m_str; }
    BSTR* operator&() noexcept {
        Empty();
        return &m_str;
    }
    bool operator!() const noexcept { return m_str == nullptr; }
    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }

    // Null stays null instead of turning into an empty string, so callers can tell no string from
    // a failed allocation.
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* pbstr) const {
        if (!pbstr) return E_POINTER;
        *pbstr = Copy();
        // A null result is an error only when there was something to copy.
        return (m_str && !*pbstr) ? E_OUTOFMEMORY : S_OK;
    }
    // Takes ownership of src without copying it; attaching the string already held must not free
    // it.
    void Attach(BSTR src) noexcept {
        if (src != m_str) {
            SysFreeString(m_str);
            m_str = src;
        }
    }
    BSTR Detach() noexcept {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty() noexcept {
        SysFreeString(m_str);
        m_str = nullptr;
    }

    // Builds the joined string in a new block and frees the old one last, so text may point into
    // the current string, as when a string is appended to itself. With "ab" and "cd", old is 2 and
    // the new characters land at indexes 2 and 3. On failure the current string is unchanged.
    // Appending 0 characters to a null string makes it empty but non-null.
    HRESULT Append(LPCOLESTR text, int len) {
        if (len < 0) return E_INVALIDARG;
        const UINT old = Length();
        BSTR fresh = SysAllocStringLen(nullptr, old + static_cast<UINT>(len));
        if (!fresh) return E_OUTOFMEMORY;
        for (UINT i = 0; i < old; ++i)
            fresh[i] = m_str[i];
        for (int i = 0; i < len; ++i)
            fresh[old + static_cast<UINT>(i)] = text[i];
        SysFreeString(m_str);
        m_str = fresh;
        return S_OK;
    }
    HRESULT Append(LPCOLESTR text) {
        if (!text) return S_OK;
        int n = 0;
        while (text[n])
            ++n;
        return Append(text, n);
    }
    HRESULT Append(const CComBSTR& other) {
        // The stored length is passed, not a scan for zero, so embedded zeros are appended too.
        return Append(other.m_str, static_cast<int>(other.Length()));
    }
    HRESULT Append(LPCSTR text) {
        const vnplat::OleString w = vnplat::AnsiToWide(text);
        return Append(w.data(), static_cast<int>(w.size()));
    }
    HRESULT Append(OLECHAR ch) { return Append(&ch, 1); }
    CComBSTR& operator+=(const CComBSTR& other) {
        Append(other);
        return *this;
    }
    CComBSTR& operator+=(LPCOLESTR text) {
        Append(text);
        return *this;
    }

    // Equal contents; a null BSTR equals the empty string.
    bool operator==(const CComBSTR& other) const noexcept { return Equals(other.m_str); }
    // Stops at the first zero of text, so a BSTR with an embedded zero does not equal it. "ab"
    // against "abc" fails at i = 2 because i >= n; "abc" against "ab" leaves the loop with i = 2
    // and n = 3, which is unequal as well. Null text equals a null or empty BSTR.
    bool operator==(LPCOLESTR text) const noexcept {
        const UINT n = Length();
        UINT i = 0;
        if (text)
            for (; text[i]; ++i)
                if (i >= n || m_str[i] != text[i]) return false;
        return i == n;
    }
    bool operator!=(LPCOLESTR text) const noexcept { return !(*this == text); }

    BSTR m_str = nullptr;

private:
    bool Equals(BSTR other) const noexcept {
        const UINT n = Length();
        // SysStringLen gives 0 for null, so null and empty match here and the loop below does not
        // touch a null pointer.
        if (n != SysStringLen(other)) return false;
        for (UINT i = 0; i < n; ++i)
            if (m_str[i] != other[i]) return false;
        return true;
    }
    // Overwrites m_str without freeing it, so the string must be null on entry: the constructor
    // starts that way and operator= calls Empty first.
    void Assign(const vnplat::OleString& w) {
        m_str = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    }
};

class CComVariant : public VARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    ~CComVariant() { Clear(); }
    CComVariant(const VARIANT& src) {
        // VariantCopy clears its destination before copying and reads vt to do so, so the base
        // must be initialised first.
        VariantInit(this);
        VariantCopy(this, std::addressof(src));
    }
    CComVariant(const CComVariant& src) {
        VariantInit(this);
        VariantCopy(this, static_cast<const VARIANT*>(std::addressof(src)));
    }
    CComVariant(bool b) noexcept {
        VariantInit(this);
        vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so a C++ bool cannot be stored as it is.
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // VT_I4 by default; VT_I2, VT_ERROR, VT_INT or VT_BOOL (non-zero: VARIANT_TRUE) on request.
    CComVariant(int n, VARTYPE type = VT_I4) noexcept {
        VariantInit(this);
        // The type is taken as given and not checked. A type other than VT_BOOL and VT_I2 stores n
        // in lVal, so it must be one whose value lives in that 32-bit member.
        vt = type;
        if (type == VT_BOOL)
            boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
        else if (type == VT_I2)
            iVal = static_cast<SHORT>(n);
        else
            lVal = n;
    }
#ifdef _WIN32
    // LONG is its own type on the platform.
    CComVariant(long n, VARTYPE type = VT_I4) noexcept : CComVariant(static_cast<int>(n), type) {}
#endif
    CComVariant(short n) noexcept {
        VariantInit(this);
        vt = VT_I2;
        iVal = n;
    }
    CComVariant(unsigned char n) noexcept {
        VariantInit(this);
        vt = VT_UI1;
        bVal = n;
    }
    CComVariant(float f) noexcept {
        VariantInit(this);
        vt = VT_R4;
        fltVal = f;
    }
    CComVariant(double d) noexcept {
        VariantInit(this);
        vt = VT_R8;
        dblVal = d;
    }
    CComVariant(LPCOLESTR s) {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocString(s);
    }
    CComVariant(LPCSTR s) {
        VariantInit(this);
        vt = VT_BSTR;
        if (s) {
            const vnplat::OleString w = vnplat::AnsiToWide(s);
            bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
        }
    }
    CComVariant(const CComBSTR& s) {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = s.Copy();
    }
    CComVariant(IDispatch* p) noexcept {
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = p;
        // Clear releases the pointer through VariantClear, so the variant needs a reference of its
        // own.
        if (p) p->AddRef();
    }
    CComVariant(IUnknown* p) noexcept {
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = p;
        if (p) p->AddRef();
    }

    CComVariant& operator=(const CComVariant& src) {
        VariantCopy(this, static_cast<const VARIANT*>(std::addressof(src)));
        return *this;
    }
    CComVariant& operator=(const VARIANT& src) {
        VariantCopy(this, std::addressof(src));
        return *this;
    }

    HRESULT Clear() {
        return VariantClear(this);
    }
    HRESULT Copy(const VARIANT* src) {
        return VariantCopy(this, src);
    }
    // Takes over src, leaving it VT_EMPTY.
    HRESULT Attach(VARIANT* src) {
        if (!src) return E_INVALIDARG;
        // The old value must be gone before the bitwise copy writes over it. The copy duplicates
        // pointers without counting, and marking src VT_EMPTY leaves one owner.
        const HRESULT hr = Clear();
        if (FAILED(hr)) return hr;
        *static_cast<VARIANT*>(this) = *src;
        src->vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT Detach(VARIANT* dest) {
        if (!dest) return E_POINTER;
        // dest is cleared, so it must be an initialised VARIANT; random bytes in vt could make
        // VariantClear free something that was never allocated.
        const HRESULT hr = VariantClear(dest);
        if (FAILED(hr)) return hr;
        *dest = *static_cast<VARIANT*>(this);
        vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT ChangeType(VARTYPE type, const VARIANT* src = nullptr) {
        // Without src the value is converted in place.
        return VariantChangeType(this, src ? src : this, 0, type);
    }
    // Unlike the pointer and string owners, this does not clear the held value. Call Clear before
    // passing the address to a function that overwrites its output without clearing it.
    VARIANT* operator&() noexcept {
        return this;
    }
    const VARIANT* operator&() const noexcept {
        return this;
    }
};

// Text conversions for calls: the converted text lives as long as the object.
class CW2A {
public:
    // null_ is kept apart from the text because a std::string cannot be null; a null input comes
    // back as null and an empty one as "".
    explicit CW2A(LPCWSTR w) : null_(w == nullptr), text_(vnplat::WideToAnsi(w)) {}
    // CP_UTF8 is the one code page treated apart; another value converts through the ANSI page.
    CW2A(LPCWSTR w, UINT codePage)
        : null_(w == nullptr),
          text_(codePage == CP_UTF8 ? vnplat::WideToUtf8(w) : vnplat::WideToAnsi(w)) {}
    // The pointer refers to text_. From a temporary it lasts until the end of the full expression,
    // enough for a call argument but not for a stored pointer.
    operator LPSTR() { return null_ ? nullptr : &text_[0]; }
    operator LPCSTR() const { return null_ ? nullptr : text_.c_str(); }

private:
    bool null_;
    std::string text_;
};

class CA2W {
public:
    explicit CA2W(LPCSTR a) : null_(a == nullptr), text_(vnplat::AnsiToWide(a)) {}
    // A null is replaced by "" before Utf8ToWide sees it; null_ still makes the conversions return
    // null.
    CA2W(LPCSTR a, UINT codePage)
        : null_(a == nullptr),
          text_(codePage == CP_UTF8 ? vnplat::Utf8ToWide(a ? a : "") : vnplat::AnsiToWide(a)) {}
    operator LPWSTR() { return null_ ? nullptr : &text_[0]; }
    operator LPCWSTR() const { return null_ ? nullptr : text_.c_str(); }

private:
    bool null_;
    vnplat::OleString text_;
};
