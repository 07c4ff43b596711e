// The translation file's reader and line parser.
#include "res_strings.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/win32.h"

namespace {

// Any white-space character of the C locale, as unsigned bytes: bytes above 0x7F are
// characters of the text, never blanks.
bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Cuts blanks from the end, and from the start too when front is set. A text of blanks alone
// becomes empty either way, because the last loop stops only where end meets begin.
std::string Trimmed(const std::string& s, bool front) {
    std::size_t begin = 0, end = s.size();
    if (front)
        while (begin < end && IsBlank(static_cast<unsigned char>(s[begin])))
            ++begin;
    while (end > begin && IsBlank(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

// value is written only after the last digit has passed, so a refused text leaves it alone. Blanks
// are refused as well, which is why ParseLine trims both numbers first.
BOOL CVnResStrings::ParseUInt(LPCSTR text, LONG& value) {
    if (!text || !*text) return FALSE;
    long long n = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return FALSE;
        n = n * 10 + (*c - '0');
        // Testing after every digit keeps n below about 2147483647 * 10 + 9, which long long
        // holds, so a digit string of any length cannot overflow it.
        if (n > 2147483647LL) return FALSE; // past 32 bits: not a definition
    }
    value = static_cast<LONG>(n);
    return TRUE;
}

void CVnResStrings::ParseLine(LPCSTR text) {
    if (!text) return;
    const std::string line = Trimmed(text, true);
    if (line.empty() || line[0] == ';') return;
    // The quotes are found before the minus sign, so a '-' inside the text is not taken for the
    // separator: 12 - 7 "a-b" gives the key 12 - 7 and the text a-b.
    const std::size_t open = line.find('"');
    if (open == std::string::npos) return;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return;
    const std::string key = Trimmed(line.substr(0, open), false);
    if (key.empty()) return;
    const std::size_t minus = key.find('-');
    if (minus == std::string::npos || key.find('-', minus + 1) != std::string::npos) return;
    LONG section = 0, id = 0;
    if (!ParseUInt(Trimmed(key.substr(0, minus), false).c_str(), section) ||
        !ParseUInt(Trimmed(key.substr(minus + 1), true).c_str(), id))
        return;
    // The first definition of a pair holds.
    sections_[section].emplace(id, CStringA(line.substr(open + 1, close - open - 1)));
}

BOOL CVnResStrings::Load(LPCSTR path) {
    std::unique_ptr<std::FILE, FileCloser> file(path ? _fsopen(path, "rt", _SH_DENYNO) : nullptr);
    if (!file) return FALSE;
    char line[kMaxLine + 1];
    for (;;) {
        // One line without its end ("\n" or "\r\n", as text mode reads it).
        std::size_t n = 0;
        bool ended = false;
        int c;
        while ((c = std::getc(file.get())) != EOF) {
            if (c == '\r') {
                // Looks one character ahead: a '\r' without '\n' after it stays in the line as
                // text, and the character read in its place is put back for the next round.
                const int next = std::getc(file.get());
                if (next == '\n')
                    c = '\n';
                else if (next != EOF)
                    std::ungetc(next, file.get());
            }
            if (c == '\n') {
                ended = true;
                break;
            }
            // Tested before storing, so the last array element stays free for the terminating
            // null. The line under way is dropped; the definitions before it stay.
            if (n == kMaxLine) return TRUE; // a longer line ends the reading
            line[n++] = static_cast<char>(c);
        }
        line[n] = '\0';
        // A last line without a line end still counts, while the empty rest after a final line end
        // does not.
        if (ended || n > 0) ParseLine(line);
        if (!ended) return TRUE;
    }
}

BOOL CVnResStrings::Get(LONG section, LONG id, CStringA& text) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return FALSE;
    const auto t = s->second.find(id);
    if (t == s->second.end()) return FALSE;
    text = t->second;
    return TRUE;
}
