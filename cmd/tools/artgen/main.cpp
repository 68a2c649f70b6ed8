// artgen CONTENT_DIR: writes the demo's sprite sheets below CONTENT_DIR/Art, the same bytes on
// every run.
#include <cstdio>
#include <string>

#include "ArtGen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen CONTENT_DIR\n");
        return 2;
    }
    std::string error;
    if (!artgen::WriteAll(argv[1], error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("artgen: %zu sheets written below %s/Art\n", artgen::Sheets().size(), argv[1]);
    return 0;
}
