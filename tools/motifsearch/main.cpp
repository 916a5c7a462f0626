// Kelvora_MotifSearch FILE MOTIF: prints "start;cut" for every match of the
// motif in the file, the matches separated by carriage returns, then one
// end-of-line.
#include "tools/motifsearch/lib/motif_search.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: Kelvora_MotifSearch FILE MOTIF\n";
        return 2;
    }
    const kelvora::MotifSearch search(argv[1], argv[2]);
    std::cout << kelvora::joinMotifLines(search.Matches()) << '\n';
    return 0;
}
