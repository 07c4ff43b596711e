// CStringA: an 8-bit string in the ANSI code page, with the members the module uses.
// Case operations and comparisons ignoring case treat ASCII letters only.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/codepage.h"

// Wraps a std::string behind an int-based interface in which null text mostly counts as empty.
// Positions and lengths pass through Start and Clamp, which force them into the string, while
// Index turns std::string's npos into -1; GetAt and SetAt are stricter and throw for a bad index.
// Both formatting methods share VFormat, which builds the whole result before the string changes.
// Direct writing goes through GetBuffer or GetBufferSetLength, followed by ReleaseBuffer to set
// the final length.
class CStringA {
public:
    CStringA() = default;
    CStringA(const char* s) : s_(s ? s : "") {}
    // Copies exactly length characters, embedded nulls included, so s must have that many. A null
    // s or a length of 0 or less gives an empty string.
    CStringA(const char* s, int length) : s_(s ? s : "", s && length > 0 ? length : 0) {}
    CStringA(char ch, int repeat = 1) : s_(repeat > 0 ? repeat : 0, ch) {}
    // From UTF-16, converted to the ANSI code page.
    explicit CStringA(const OLECHAR* w) : s_(vnplat::WideToAnsi(w)) {}
    CStringA(const std::string& s) : s_(s) {}

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    const char* GetString() const { return s_.c_str(); }
    // The pointer belongs to this object and is valid only until the string is next changed or
    // destroyed.
    operator const char*() const { return s_.c_str(); }
    const std::string& str() const { return s_; }

    // at() throws std::out_of_range for an index at or past the end. A negative index becomes a
    // huge unsigned value and throws too.
    char GetAt(int i) const { return s_.at(static_cast<std::size_t>(i)); }
    void SetAt(int i, char ch) { s_.at(static_cast<std::size_t>(i)) = ch; }
    char operator[](int i) const { return GetAt(i); }

    CStringA& operator=(const char* s) {
        s_ = s ? s : "";
        return *this;
    }
    CStringA& operator+=(const CStringA& o) {
        s_ += o.s_;
        return *this;
    }
    CStringA& operator+=(const char* s) {
        if (s) s_ += s;
        return *this;
    }
    CStringA& operator+=(char ch) {
        s_ += ch;
        return *this;
    }
    void Append(const char* s, int n) {
        if (s && n > 0) s_.append(s, static_cast<std::size_t>(n));
    }
    void AppendChar(char ch) { s_ += ch; }

    // Stops at the first null character, unlike operator== between two CStringA objects, which
    // compares the full lengths.
    int Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }
    int CompareNoCase(const char* s) const {
        const char* a = s_.c_str();
        const char* b = s ? s : "";
        for (;; ++a, ++b) {
            // The unsigned char step keeps bytes above 127 positive, so they sort after ASCII.
            // "Abc" against "abD" differs at the third letter and gives 99 - 100 = -1.
            const int ca = Lower(static_cast<unsigned char>(*a));
            const int cb = Lower(static_cast<unsigned char>(*b));
            if (ca != cb || ca == 0) return ca - cb;
        }
    }

    // Positions as indexes; -1 when not found.
    int Find(char ch, int start = 0) const { return Index(s_.find(ch, Start(start))); }
    // A start past the end is pulled back to the end, so an ordinary search fails with -1 but an
    // empty sub is found at the string's length.
    int Find(const char* sub, int start = 0) const {
        return sub ? Index(s_.find(sub, Start(start))) : -1;
    }
    int ReverseFind(char ch) const { return Index(s_.rfind(ch)); }
    int FindOneOf(const char* chars) const { return chars ? Index(s_.find_first_of(chars)) : -1; }

    CStringA Left(int n) const { return s_.substr(0, Clamp(n)); }
    CStringA Right(int n) const {
        // Clamping first keeps the subtraction from wrapping: Right(2) of "hello" starts at 3 and
        // gives "lo", Right(9) gives the whole text.
        const std::size_t k = Clamp(n);
        return s_.substr(s_.size() - k);
    }
    CStringA Mid(int first) const { return s_.substr(Start(first)); }
    // A start beyond the end gives an empty string where substr alone would throw; substr itself
    // shortens an n that is too large.
    CStringA Mid(int first, int n) const { return s_.substr(Start(first), n > 0 ? n : 0); }

    CStringA& MakeLower() {
        for (char& c : s_)
            c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
        return *this;
    }
    CStringA& MakeUpper() {
        for (char& c : s_)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return *this;
    }

    // White space: space, tab, new line, carriage return, vertical tab, form feed.
    CStringA& TrimRight(const char* chars = " \t\n\r\v\f") {
        // When every character is in chars, the search answers npos, and npos + 1 wraps to 0, so
        // the whole string is erased.
        s_.erase(s_.find_last_not_of(chars) + 1);
        return *this;
    }
    CStringA& TrimLeft(const char* chars = " \t\n\r\v\f") {
        s_.erase(0, s_.find_first_not_of(chars) == std::string::npos ? s_.size()
                                                                     : s_.find_first_not_of(chars));
        return *this;
    }
    CStringA& Trim(const char* chars = " \t\n\r\v\f") { return TrimRight(chars).TrimLeft(chars); }

    int Replace(const char* from, const char* to) {
        // An empty search text would match at every position, so it is refused.
        if (!from || !*from) return 0;
        // Copies are taken because from or to may point into this very string, which changes
        // during the loop.
        const std::string f = from, t = to ? to : "";
        int count = 0;
        // The search resumes behind the inserted text, so replacements are not searched again: "a"
        // to "aa" turns "aba" into "aabaa" with count 2 and ends.
        for (std::size_t pos = s_.find(f); pos != std::string::npos;
             pos = s_.find(f, pos + t.size())) {
            s_.replace(pos, f.size(), t);
            ++count;
        }
        return count;
    }
    int Delete(int index, int count = 1) {
        // A count that runs past the end is cut by erase: deleting 10 characters from index 3 of
        // "hello" leaves "hel" and answers 3.
        if (index >= 0 && static_cast<std::size_t>(index) < s_.size() && count > 0)
            s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
        return GetLength();
    }
    int Insert(int index, const char* s) {
        // An index outside the string is clamped, so a negative one inserts in front and a large
        // one appends.
        s_.insert(Start(index), s ? s : "");
        return GetLength();
    }

    // printf formatting (the C library's, which this program leaves in the "C" locale).
    void Format(const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        // The result is complete before it is assigned, so an argument may point into this
        // string's own text.
        s_ = VFormat(fmt, args);
        va_end(args);
    }
    void AppendFormat(const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        s_ += VFormat(fmt, args);
        va_end(args);
    }

    // A writable buffer of at least minLength characters; ReleaseBuffer(-1) takes the
    // length up to the first null character.
    char* GetBuffer(int minLength = 0) {
        // Growing pads with null characters, and GetLength reports the larger size until
        // ReleaseBuffer corrects it.
        if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength));
        return &s_[0];
    }
    char* GetBufferSetLength(int length) {
        s_.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        return &s_[0];
    }
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0)
            s_.resize(std::strlen(s_.c_str()));
        else
            s_.resize(static_cast<std::size_t>(newLength));
    }

    friend CStringA operator+(const CStringA& a, const CStringA& b) { return a.s_ + b.s_; }
    friend CStringA operator+(const CStringA& a, const char* b) { return a.s_ + (b ? b : ""); }
    friend CStringA operator+(const char* a, const CStringA& b) { return (a ? a : "") + b.s_; }
    friend CStringA operator+(const CStringA& a, char b) { return a.s_ + b; }
    friend bool operator==(const CStringA& a, const CStringA& b) { return a.s_ == b.s_; }
    friend bool operator==(const CStringA& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CStringA& a, const CStringA& b) { return a.s_ != b.s_; }
    friend bool operator!=(const CStringA& a, const char* b) { return a.Compare(b) != 0; }
    friend bool operator<(const CStringA& a, const CStringA& b) { return a.s_ < b.s_; }

private:
    static int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
    static int Index(std::size_t pos) {
        return pos == std::string::npos ? -1 : static_cast<int>(pos);
    }
    std::size_t Start(int i) const {
        // Limits a position to 0..size: for "hello", -3 becomes 0 and 99 becomes 5.
        return i <= 0 ? 0 : (static_cast<std::size_t>(i) > s_.size() ? s_.size() : i);
    }
    std::size_t Clamp(int n) const { return Start(n); }
    static std::string VFormat(const char* fmt, va_list args) {
        if (!fmt) return {};
        va_list copy;
        // The measuring call uses up its va_list, so it works on a copy and args stays fresh for
        // the second call.
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, fmt, copy);
        va_end(copy);
        if (n <= 0) return {};
        // One extra byte for the terminator vsnprintf writes; the resize afterwards removes it
        // from the length.
        std::string out(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(&out[0], out.size(), fmt, args);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }

    std::string s_;
};
