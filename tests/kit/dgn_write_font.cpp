// Writes the test kit's sample font resource to a file, for designs to be looked at with
// a font of their own: dgn_write_font OUT.rsc [FORMAT [FONT-NUMBER...]].
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "font_builder.h"

namespace {

// Accepts a whole decimal number from 0 to max; on anything else *out keeps its old value.
bool ParseNumber(const char* text, unsigned long max, unsigned long* out) {
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an older error would
    // reject a good number.
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    // end == text catches text without digits and *end a tail, as in "10x". The minus sign needs
    // its own test, since strtoul takes it and wraps the value round.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > max) return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s OUT.rsc [FORMAT [FONT-NUMBER...]]\n"
                     "  FORMAT 1, 6, 10 (default) or 20; font numbers default to 1\n",
                     argv[0]);
        return 2;
    }
    unsigned long format = 10;
    // FontResource throws on other formats, so they are turned away here with a message.
    if (argc > 2 && (!ParseNumber(argv[2], 20, &format) ||
                     (format != 1 && format != 6 && format != 10 && format != 20))) {
        std::fprintf(stderr, "%s: format must be 1, 6, 10 or 20, not \"%s\"\n", argv[0], argv[2]);
        return 2;
    }
    std::vector<std::uint32_t> numbers;
    for (int i = 3; i < argc; ++i) {
        unsigned long n = 0;
        if (!ParseNumber(argv[i], 0xFFFFFFFFul, &n)) {
            std::fprintf(stderr, "%s: \"%s\" is not a font number\n", argv[0], argv[i]);
            return 2;
        }
        numbers.push_back(static_cast<std::uint32_t>(n));
    }
    if (numbers.empty()) numbers.push_back(1);

    // Built before the file is opened: an exception from the builder leaves an existing file as it
    // was.
    const std::vector<std::uint8_t> bytes =
        dgntest::SampleFont(static_cast<std::uint32_t>(format), numbers).ToBytes();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first so that it runs even after a short write; buffered bytes may fail only
    // here.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
