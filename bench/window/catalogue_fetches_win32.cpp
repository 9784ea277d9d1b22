// The catalogue's three fetches from the generated catalogue of 20 000
// entries, for fetch_bench.sh, which times them from the service's side.
// Usage: catalogue_fetches write DIR         writes the three files
//        catalogue_fetches fetch BASE RUNS   fetches BASE + each path, RUNS times
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>
#include <string>

#include "bench_timing_win32.h"
#include "generated_catalogue.h"
#include "net/remote_text_win32.h"

using namespace tavelo;

namespace {

constexpr const char* kPaths[] = {"/zaixian.txt", "/zaixian1.txt", "/liebiao.txt"};

bool Write(const std::string& dir) {
    const Catalogue c = MakeCatalogue();
    const std::string* texts[] = {&c.categories, &c.entries, &c.links};
    for (int i = 0; i < 3; ++i) {
        std::ofstream out(dir + kPaths[i], std::ios::binary | std::ios::trunc);
        out << *texts[i];
        if (!out) return false;
    }
    return true;
}

// Each run's three fetches, timed inside the process too; false when a body
// is not the whole file.
bool Fetch(const std::string& base, int runs) {
    const Catalogue c = MakeCatalogue();
    const size_t sizes[] = {c.categories.size(), c.entries.size(), c.links.size()};
    std::vector<double> inside;
    for (int run = 0; run < runs; ++run) {
        const double begin = NowMs();
        for (int i = 0; i < 3; ++i) {
            if (FetchRemoteText(base + kPaths[i]).size() != sizes[i]) {
                std::fprintf(stderr, "run %d: %s came short\n", run, kPaths[i]);
                return false;
            }
        }
        inside.push_back(NowMs() - begin);
        Sleep(200);  // the service tells runs apart by the pause
    }
    std::printf("%-44s %8.1f %8.1f %8.1f  ms  (n=%zu)\n", "same, timed inside the process",
                Smallest(inside), Median(inside), Largest(inside), inside.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "write") return Write(argv[2]) ? 0 : 1;
    if (argc == 4 && std::string(argv[1]) == "fetch")
        return Fetch(argv[2], std::atoi(argv[3])) ? 0 : 1;
    std::fprintf(stderr, "usage: catalogue_fetches write DIR | fetch BASE RUNS\n");
    return 2;
}
