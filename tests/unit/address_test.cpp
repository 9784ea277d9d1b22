// The address module both HTTP clients share: splitting, the form a log
// shows, and redirect targets under each client's rule.
#include <gtest/gtest.h>

#include "net/address.h"
#include "net/location_resolve.h"
#include "net/redirect_rules.h"

using namespace tavelo;

namespace {

TEST(SplitAddress, Table) {
    const struct {
        const char* address;
        bool accepted;
        Scheme scheme;
        const char* userInfo;
        const char* hostName;
        uint16_t port;
        const char* hostPart;
        const char* path;
        const char* query;
    } cases[] = {
        {"http://127.0.0.1/Tavelo.exe", true, Scheme::kHttp, "", "127.0.0.1", 80, "127.0.0.1",
         "/Tavelo.exe", ""},
        {"HTTP://Host:8080/a/b?c=d#e", true, Scheme::kHttp, "", "Host", 8080, "Host:8080", "/a/b",
         "?c=d"},
        {"https://secure.example/x?", true, Scheme::kHttps, "", "secure.example", 443,
         "secure.example", "/x", "?"},
        {"ftp://files.example/pub/x.zip", true, Scheme::kFtp, "", "files.example", 21,
         "files.example", "/pub/x.zip", ""},
        {"Mms://media.example/live", true, Scheme::kMms, "", "media.example", 1755, "media.example",
         "/live", ""},
        {"rtsp://cam:8554/", true, Scheme::kRtsp, "", "cam", 8554, "cam:8554", "/", ""},
        {"http://u:p@host:81/f", true, Scheme::kHttp, "u:p", "host", 81, "host:81", "/f", ""},
        {"http://a@b:c@host/f", true, Scheme::kHttp, "a@b:c", "host", 80, "host", "/f", ""},
        {"http://[::1]:8765/f.bin", true, Scheme::kHttp, "", "::1", 8765, "[::1]:8765", "/f.bin",
         ""},
        {"http://host/a#frag/with?query", true, Scheme::kHttp, "", "host", 80, "host", "/a", ""},
        {"http://h/#x/y", true, Scheme::kHttp, "", "h", 80, "h", "/", ""},
        {"http://u@h:8080/x", true, Scheme::kHttp, "u", "h", 8080, "h:8080", "/x", ""},
        {"http://h/a@b?c@d", true, Scheme::kHttp, "", "h", 80, "h", "/a@b", "?c@d"},
        {"http://no-slash-after-host", false},
        {"http://h?a@evil/x", false},
        {"http://h?x", false},
        {"http://host#/x", false},
        {"http:///only/a/path", false},
        {"http://u:p@/x", false},
        {"http://h:abc/x", false},
        {"http://h:70000/x", false},
        {"http://h:0/x", false},
        {"http://h:/x", false},
        {"http://[::1/x", false},
        {"http://[::1]x/y", false},
        {"gopher://h/x", false},
        {"127.0.0.1/Tavelo.exe", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto parts = SplitAddress(c.address);
        ASSERT_EQ(parts.has_value(), c.accepted) << c.address;
        if (!parts) continue;
        EXPECT_EQ(parts->scheme, c.scheme) << c.address;
        EXPECT_EQ(parts->userInfo, c.userInfo) << c.address;
        EXPECT_EQ(parts->hostName, c.hostName) << c.address;
        EXPECT_EQ(parts->port, c.port) << c.address;
        EXPECT_EQ(parts->hostPart, c.hostPart) << c.address;
        EXPECT_EQ(parts->path, c.path) << c.address;
        EXPECT_EQ(parts->query, c.query) << c.address;
        EXPECT_EQ(parts->Target(), std::string(c.path) + c.query) << c.address;
    }
}

TEST(AddressForLog, HidesThePasswordAndTheFragment) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"http://u:secret@host/f?x#y", "http://u:***@host/f?x"},
        {"http://user@host/f", "http://user@host/f"},
        {"http://a:b@c:d@host:81/f", "http://a:***@host:81/f"},
        {"http://host/f@x:y", "http://host/f@x:y"},
        {"HTTPS://u:p@host", "HTTPS://u:***@host"},
        {"not an address", "not an address"},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressForLog(c.address), c.shown) << c.address;
}

TEST(RedirectRules, EachClientsRule) {
    for (const RedirectRule* rule : {&kTextFetchRedirects, &kDownloadRedirects}) {
        for (int status : {301, 302, 303, 307, 308}) EXPECT_TRUE(rule->Follows(status)) << status;
        for (int status : {200, 204, 300, 304, 305, 306, 404}) EXPECT_FALSE(rule->Follows(status));
        EXPECT_EQ(rule->most, 20);
    }
    EXPECT_TRUE(kTextFetchRedirects.ReachesScheme(Scheme::kHttps));
    EXPECT_FALSE(kDownloadRedirects.ReachesScheme(Scheme::kHttps));
    EXPECT_FALSE(kTextFetchRedirects.ReachesScheme(Scheme::kFtp));
}

TEST(ResolveLocation, Table) {
    const char* base = "http://h:8765/a/b/c.exe?q=1";
    const struct {
        const char* location;
        const char* resolved;  // nullptr: refused
    } cases[] = {
        {"http://other:81/x/y.exe", "http://other:81/x/y.exe"},
        {"HTTP://other/x", "http://other/x"},
        {"http://other:81", "http://other:81/"},
        {"http://other:81?z", "http://other:81/?z"},
        {"//other:82/x.exe", "http://other:82/x.exe"},
        {"//other", "http://other/"},
        {"/x/y.exe", "http://h:8765/x/y.exe"},
        {"/x/./y/../z.exe", "http://h:8765/x/z.exe"},
        {"d.exe", "http://h:8765/a/b/d.exe"},
        {"../d.exe", "http://h:8765/a/d.exe"},
        {"../../../../d.exe", "http://h:8765/d.exe"},
        {"./", "http://h:8765/a/b/"},
        {"..", "http://h:8765/a/"},
        {"?r=2", "http://h:8765/a/b/c.exe?r=2"},
        {"#frag", "http://h:8765/a/b/c.exe?q=1"},
        {"/x.exe#frag", "http://h:8765/x.exe"},
        {"d.exe?x=1#f", "http://h:8765/a/b/d.exe?x=1"},
        {"https://other/x", nullptr},
        {"ftp://other/x", nullptr},
        {"http:x", nullptr},
        {"http://:80/x", nullptr},
        {"http://h:99999/x", nullptr},
        {"/x\r\nX-Injected: 1", nullptr},
        {"/x\nX-Injected: 1", nullptr},
        {"/x\rX", nullptr},
        {"/x y", nullptr},
        {"/x\ty", nullptr},
        {"/x\x01", nullptr},
        {"/x\x7f", nullptr},
    };
    for (const auto& c : cases) {
        const auto resolved = ResolveLocation(base, c.location, kDownloadRedirects);
        if (c.resolved == nullptr) {
            EXPECT_FALSE(resolved) << c.location << " -> " << resolved.value_or("");
        } else {
            EXPECT_EQ(resolved.value_or("(refused)"), c.resolved) << c.location;
        }
    }
}

TEST(ResolveLocation, TheTextFetchMayGoToHttpsAndBack) {
    const struct {
        const char* base;
        const char* location;
        const char* resolved;  // nullptr: refused
    } cases[] = {
        {"http://h/gx.txt", "https://mirror/gx.txt", "https://mirror/gx.txt"},
        {"https://mirror/a/gx.txt", "b.txt", "https://mirror/a/b.txt"},
        {"https://mirror/gx.txt", "//other/x", "https://other/x"},
        {"https://mirror/gx.txt", "http://h/gx.txt", "http://h/gx.txt"},
        {"http://u:p@h/a/gx.txt", "b.txt", "http://h/a/b.txt"},  // credentials stay behind
        {"http://h/gx.txt", "ftp://h/gx.txt", nullptr},
    };
    for (const auto& c : cases) {
        const auto resolved = ResolveLocation(c.base, c.location, kTextFetchRedirects);
        EXPECT_EQ(resolved.value_or("(refused)"), c.resolved ? c.resolved : "(refused)")
            << c.base << " + " << c.location;
    }
}

}  // namespace
