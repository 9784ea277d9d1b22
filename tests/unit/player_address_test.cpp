#include "player/player_address.h"

#include <gtest/gtest.h>

using namespace tavelo;

namespace {

TEST(PlayerAddress, EscapedLinkInTheFragment) {
    struct Case {
        const char* name;
        Text link, address;
    } cases[] = {
        {"the initial hint text of the link box",
         "可输入磁力链，ED2K链接，迅雷、旋风、快车链接，http、https、mms、rtsp链接，bt种子40位"
         "Hash值，xlpan播放地址(xlpan://)，torrent种子链接，迅雷盘地址(11.14支持)",
         "http://127.0.0.1:8765/index1.php#!u="
         "%BF%C9%CA%E4%C8%EB%B4%C5%C1%A6%C1%B4%A3%ACED2K%C1%B4%BD%D3%A3%AC%D1%B8%C0%D7%A1%A2%D0"
         "%FD%B7%E7%A1%A2%BF%EC%B3%B5%C1%B4%BD%D3%A3%AChttp%A1%A2https%A1%A2mms%A1%A2rtsp%C1%B4"
         "%BD%D3%A3%ACbt%D6%D6%D7%D340%CE%BBHash%D6%B5%A3%ACxlpan%B2%A5%B7%C5%B5%D8%D6%B7%28xlp"
         "an%3A%2F%2F%29%A3%ACtorrent%D6%D6%D7%D3%C1%B4%BD%D3%A3%AC%D1%B8%C0%D7%C5%CC%B5%D8%D6%"
         "B7%2811%2E14%D6%A7%B3%D6%29"},
        {"a single space", " ", "http://127.0.0.1:8765/index1.php#!u=%20"},
        {"Chinese: one escape per GBK byte", "中文",
         "http://127.0.0.1:8765/index1.php#!u=%D6%D0%CE%C4"},
        {"a magnet link", "magnet:?xt=urn:btih:0123abcd",
         "http://127.0.0.1:8765/index1.php#!u=magnet%3A%3Fxt%3Durn%3Abtih%3A0123abcd"},
        {"empty link", "", "http://127.0.0.1:8765/index1.php#!u="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerAddress("127.0.0.1:8765", c.link), c.address) << c.name;
}

TEST(PlayerAddress, HostIsTakenAsGiven) {
    EXPECT_EQ(PlayerAddress("play.tavelo.net", "a"), "http://play.tavelo.net/index1.php#!u=a");
}

}  // namespace
