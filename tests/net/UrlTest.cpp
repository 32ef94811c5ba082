#include <gtest/gtest.h>

#include <stdexcept>

#include "base/RSSException.h"
#include "net/Url.h"

namespace {

using Scheme = Url::Scheme;

struct SplitCase {
    const wchar_t* address;
    Scheme scheme;
    const wchar_t* host;
    uint16_t port;
    const wchar_t* path;
};

TEST(Url, SplitsAddressesIntoSchemeHostPortAndPath)
{
    const SplitCase cases[] = {
        {L"http://host/feed", Scheme::Http, L"host", 80, L"/feed"},
        {L"http://host/", Scheme::Http, L"host", 80, L"/"},
        {L"http://host/a/b?x=1#y", Scheme::Http, L"host", 80, L"/a/b?x=1#y"},
        {L"host/feed", Scheme::Http, L"host", 80, L"/feed"},
        {L"/feed", Scheme::Http, L"", 80, L"/feed"},
        {L"http:///feed", Scheme::Http, L"", 80, L"/feed"},
        {L"http://h\u0105st/\u017c", Scheme::Http, L"h\u0105st", 80, L"/\u017c"},
        {L"http://host/a http://other/b", Scheme::Http, L"host", 80, L"/a http://other/b"},
        {L"https://host/feed", Scheme::Https, L"host", 443, L"/feed"},
        {L"HTTP://Host/Feed", Scheme::Http, L"Host", 80, L"/Feed"},
        {L"HtTpS://host/feed", Scheme::Https, L"host", 443, L"/feed"},
        {L"   https://host/feed", Scheme::Https, L"host", 443, L"/feed"},
        {L"\thost/feed", Scheme::Http, L"host", 80, L"/feed"},
        {L"http://host:8080/feed", Scheme::Http, L"host", 8080, L"/feed"},
        {L"https://host:8443/feed", Scheme::Https, L"host", 8443, L"/feed"},
        {L"https://host:80/feed", Scheme::Https, L"host", 80, L"/feed"},
        {L"host:8080/feed", Scheme::Http, L"host", 8080, L"/feed"},
        {L"localhost:1", Scheme::Http, L"localhost", 1, L"/"},
        {L"http://host:65535/", Scheme::Http, L"host", 65535, L"/"},
        {L"http://host", Scheme::Http, L"host", 80, L"/"},
        {L"https://host", Scheme::Https, L"host", 443, L"/"},
        {L"host", Scheme::Http, L"host", 80, L"/"},
        {L"http://host?q=1", Scheme::Http, L"host", 80, L"/?q=1"},
        {L"http://host:81#top", Scheme::Http, L"host", 81, L"/#top"},
        {L"feed://host/x", Scheme::Http, L"host", 80, L"/x"},
        {L"feed:http://host/x", Scheme::Http, L"host", 80, L"/x"},
        {L"FEED:HTTPS://host/x", Scheme::Https, L"host", 443, L"/x"},
        {L"feed:https://host:4443", Scheme::Https, L"host", 4443, L"/"},
        {L"http://[::1]/feed", Scheme::Http, L"::1", 80, L"/feed"},
        {L"https://[2001:db8::7]:8443", Scheme::Https, L"2001:db8::7", 8443, L"/"},
        {L"https://me:p%40ss:w@host:8443/f", Scheme::Https, L"host", 8443, L"/f"},
        {L"http://me@[::ffff:127.0.0.1]/", Scheme::Http, L"::ffff:127.0.0.1", 80, L"/"},
    };
    for (const SplitCase& c : cases) {
        const std::string name = testing::PrintToString(std::wstring(c.address));
        const Url url = Url::parse(c.address);
        EXPECT_EQ(url.scheme, c.scheme) << name;
        EXPECT_EQ(url.host, c.host) << name;
        EXPECT_EQ(url.port, c.port) << name;
        EXPECT_EQ(url.path, c.path) << name;
    }
}

TEST(Url, AuthorityAndTextNameThePortOnlyWhenNotTheSchemesOwn)
{
    const struct {
        const wchar_t* address;
        const wchar_t* authority;
        const wchar_t* text;
    } cases[] = {
        {L"host/feed", L"host", L"http://host/feed"},
        {L"http://host:80/feed", L"host", L"http://host/feed"},
        {L"http://host:443/feed", L"host:443", L"http://host:443/feed"},
        {L"https://host:443/feed", L"host", L"https://host/feed"},
        {L"feed:https://host:8443", L"host:8443", L"https://host:8443/"},
        {L"http://[::1]:81/f", L"[::1]:81", L"http://[::1]:81/f"},
        {L"https://u:secret@host/f", L"host", L"https://host/f"},
    };
    for (const auto& c : cases) {
        const Url url = Url::parse(c.address);
        EXPECT_EQ(url.authority(), c.authority) << testing::PrintToString(std::wstring(c.address));
        EXPECT_EQ(url.text(), c.text) << testing::PrintToString(std::wstring(c.address));
    }
}

TEST(Url, OtherSchemesAndBadPortsAreClearErrors)
{
    const std::wstring unsupported = L"Address not supported: only http:// and https:// feeds can be read";
    const std::wstring badPort = L"Address has an invalid port number (1 to 65535)";
    const struct {
        const wchar_t* address;
        const std::wstring& message;
    } cases[] = {
        {L"ftp://host/feed", unsupported},
        {L"file:///C:/feeds/a.xml", unsupported},
        {L"javascript:alert(1)", unsupported},
        {L"mailto:someone@host", unsupported},
        {L"feed:ftp://host/x", unsupported},
        {L"feed:host/x", unsupported},
        {L"http:host/x", unsupported},
        {L"http://[::1/feed", unsupported},
        {L"http://[::1]x/feed", unsupported},
        {L"http://[fe80::1%25eth0]/feed", unsupported},
        {L"http://[host]/feed", unsupported},
        {L"http://a:b:80/feed", unsupported},
        {L"https:/host/x", unsupported},
        {L"http://host:0/feed", badPort},
        {L"http://host:65536/feed", badPort},
        {L"https://host:99999999999/feed", badPort},
        {L"http://host:/feed", badPort},
        {L"http://host:8o/feed", badPort},
        {L"http://host:-1/feed", badPort},
        {L"host:0/feed", badPort},
    };
    for (const auto& c : cases) {
        const std::string name = testing::PrintToString(std::wstring(c.address));
        try {
            Url::parse(c.address);
            ADD_FAILURE() << name << " was accepted";
        } catch (const RSS::RSSException& error) {
            EXPECT_EQ(error.message, c.message) << name;
        }
    }
}

TEST(Url, CredentialsAreKeptApartAndNeverShown)
{
    EXPECT_EQ(Url::parse(L"https://me:p%40ss:w@host/f").userInfo, L"me:p%40ss:w");
    const struct {
        const wchar_t* address;
        const wchar_t* shown;
    } cases[] = {
        {L"https://me:secret@host/f?a=b@c", L"https://host/f?a=b@c"},
        {L"  feed:https://a@b:secret@host:81", L"  feed:https://host:81"},
        {L"me:secret@host/feed", L"host/feed"},
        {L"http://host/f@x", L"http://host/f@x"},
        {L"https://user:pa/ss@host/feed", L"https://host/feed"},
        {L"https://host:8080/feed/@name", L"https://host:8080/feed/@name"},
        {L"me:secret@host/f?u=http://x", L"host/f?u=http://x"},
        {L"http://host", L"http://host"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutCredentials(c.address), c.shown) << testing::PrintToString(std::wstring(c.address));
}

TEST(Url, BlankAddressOrWordsAreNoAddress)
{
    for (const wchar_t* address :
         {L"", L"   ", L"\t \t", static_cast<const wchar_t*>(nullptr), L"my feeds", L"  news\tsites "})
        EXPECT_THROW(Url::parse(address), std::out_of_range)
            << testing::PrintToString(std::wstring(address ? address : L"(null)"));
}

} // namespace
