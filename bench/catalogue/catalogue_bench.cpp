// Times the catalogue tree build and one link lookup on a catalogue of the
// size the service publishes, and reports medians and the peak memory.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/text_between.h"
#include "catalogue/tree_build.h"

using namespace tavelo;

namespace {

// Generates the catalogue texts in memory from these sizes, then times two operations on them
// through one median helper: building the tree and finding one entry's link. Results are checked
// before any figure is printed, so a wrong one ends in an error and exit code 1.
constexpr int kCategories = 200;
constexpr int kEntriesPerCategory = 100;
constexpr size_t kLinkFileBytes = 2 * 1024 * 1024;

struct Catalogue {
    Text categories, entries, links;
    Text lastEntryName;
};

Text EntryName(int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return Text("影片") + digits + "第一集";
}

Catalogue MakeCatalogue() {
    Catalogue c;
    std::vector<Text> names;
    for (int k = 0; k < kCategories; ++k) {
        c.categories += "分类" + std::to_string(k) + "\r\n";
        // An empty line opens each category's group of entries, the first included, so the text
        // has 200 * 101 = 20 200 lines.
        c.entries += "\r\n";
        for (int e = 0; e < kEntriesPerCategory; ++e) {
            names.push_back(EntryName(k * kEntriesPerCategory + e));
            c.entries += names.back() + "\r\n";
        }
    }
    // Records of equal length, padded so that the file reaches its size.
    const size_t recordCount = names.size();
    // Rounded up so that the file reaches its target: 2 097 152 / 20 000 is 104.86, giving 105
    // bytes a record and 2 100 000 in all.
    const size_t recordBytes = (kLinkFileBytes + recordCount - 1) / recordCount;
    for (const Text& name : names) {
        Text record = name + "http://media.tavelo.net/vod/" + name + "/index.m3u8?t=";
        const Text tail = "[结束]\r\n";
        // The sizes are unsigned, so without this test a record already over the target would ask
        // for a huge padding.
        if (record.size() + tail.size() < recordBytes)
            record.append(recordBytes - record.size() - tail.size(), 'x');
        c.links += record + tail;
    }
    // Index 19 990 of 20 000, the tenth name from the end; at least ten names must exist.
    c.lastEntryName = names[names.size() - 10];
    return c;
}

// The monotonic clock, read directly.
double NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Needs at least one run. An even count yields the upper of the two middle times: 4 runs give the
// third smallest.
template <typename Work>
double MedianMicroseconds(int runs, Work work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double begin = NowMicroseconds();
        work();
        times.push_back(NowMicroseconds() - begin);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 51;
    if (runs < 1) runs = 1;
    Catalogue c = MakeCatalogue();

    size_t itemCount = 0;
    double build = MedianMicroseconds(runs, [&] {
        // The tree is destroyed before the work returns, so the time includes freeing it.
        CatalogueTree tree = BuildCatalogueTree(c.entries, c.categories);
        itemCount = tree.items.size();
    });
    Text link;
    double lookup = MedianMicroseconds(
        runs, [&] { link = TextBetween(c.links, c.lastEntryName, "[结束]", 0, false); });
    // Each category is an item besides its 100 entries, hence 200 * 101 = 20 200 items.
    if (itemCount != kCategories * (kEntriesPerCategory + 1) || link.empty()) {
        std::fprintf(stderr, "wrong result: %zu items, link \"%s\"\n", itemCount, link.c_str());
        return 1;
    }

    // Linux reports ru_maxrss in KiB, and as a peak it also covers generating the texts.
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("catalogue: %d categories, %d entries, link file %zu bytes, %d runs\n", kCategories,
                kCategories * kEntriesPerCategory, c.links.size(), runs);
    std::printf("tree build median: %.3f ms (%zu items)\n", build / 1000, itemCount);
    std::printf("lookup median:     %.3f ms (entry near the end, link %zu bytes)\n", lookup / 1000,
                link.size());
    std::printf("peak memory:       %.1f MiB (resident)\n", usage.ru_maxrss / 1024.0);
    return 0;
}
