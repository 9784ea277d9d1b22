// A generated catalogue of the size the service publishes: 200 categories of
// 100 entries with GBK names, CR LF lines, and a 2 MB link file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

constexpr int kCategories = 200;
constexpr int kEntriesPerCategory = 100;
constexpr size_t kLinkFileBytes = 2 * 1024 * 1024;

struct Catalogue {
    std::string categories, entries, links;
    std::vector<std::string> names;
};

inline std::string EntryName(int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return std::string("影片") + digits + "第一集";
}

// GBK names, CR LF lines; link records of equal length, padded to the size.
inline Catalogue MakeCatalogue() {
    Catalogue c;
    for (int k = 0; k < kCategories; ++k) {
        c.categories += "分类" + std::to_string(k) + "\r\n";
        c.entries += "\r\n";
        for (int e = 0; e < kEntriesPerCategory; ++e) {
            c.names.push_back(EntryName(k * kEntriesPerCategory + e));
            c.entries += c.names.back() + "\r\n";
        }
    }
    const size_t recordBytes = (kLinkFileBytes + c.names.size() - 1) / c.names.size();
    const std::string tail = "[结束]\r\n";
    for (const std::string& name : c.names) {
        std::string record = name;
        record.append("http://media.tavelo.net/vod/").append(name).append("/index.m3u8?t=");
        if (record.size() + tail.size() < recordBytes)
            record.append(recordBytes - record.size() - tail.size(), 'x');
        c.links += record + tail;
    }
    return c;
}
