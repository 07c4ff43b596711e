// Writes the sheet with one dimension of each of the fourteen kinds (dimkinds::Design) to
// the file given, for a person or a test to load.
#include <cstdio>
#include <fstream>
#include <vector>

#include "dimension_kinds.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: dgn_dimension_kinds OUT.dgn\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = dimkinds::Design().PadToBlock().ToBytes();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (out) return 0;
    std::fprintf(stderr, "dgn_dimension_kinds: cannot write %s\n", argv[1]);
    return 1;
}
