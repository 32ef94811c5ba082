// Networks as the system sees them, through the real DLL: the current user's
// proxy (manual with a bypass entry, refusing, a configuration script), IPv6
// by literal, by name and raced against IPv4, and feeds behind credentials.
// The program runs alone (it writes the user's proxy settings in the shared
// prefix) with its names from tests/e2e/network-hosts.
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FeedDocuments.h"
#include "HostedPlugin.h"
#include "LoopbackListener.h"
#include "LoopbackServer.h"
#include "ScratchFolder.h"
#include "TestTime.h"
#include "UserProxySettings.h"
#include "devhost/FeedList.h"

namespace {

using Lines = std::vector<std::wstring>;

// A fresh load of the real DLL reading this list.
std::unique_ptr<HostedPlugin> loadedWith(const ScratchFolder& scratch, const Lines& list)
{
    auto plugin = std::make_unique<HostedPlugin>(scratch.path(L"quillFeed.cfg"));
    std::wstring error;
    EXPECT_TRUE(plugin->host.storeFeedList(FeedList::join(list), error)) << error;
    EXPECT_TRUE(plugin->load());
    return plugin;
}

Lines channels(HostedPlugin& plugin)
{
    Lines titles;
    for (const std::wstring& line : outlineOf(plugin.host.panels()))
        if (line[0] != L' ')
            titles.push_back(line);
    return titles;
}

size_t asked(const LoopbackServer& server, size_t& from)
{
    const size_t count = server.requests().size() - from;
    from = server.requests().size();
    return count;
}

TEST(SystemProxy, FeedsGoThroughTheUsersProxyUnlessBypassed)
{
    useUtc();
    LoopbackServer httpProxy("127.0.7.80", 3128);
    LoopbackServer tunnels("127.0.7.80", 3129);
    LoopbackServer bypassed("127.0.7.82");
    LoopbackServer scripts("127.0.7.83");
    bypassed.serve("/feed", rssDocument("Bypassed", {}));
    scripts.serve("/proxy.pac", "function FindProxyForURL(url, host) {"
                                " return host == '127.0.7.81' ? 'PROXY 127.0.7.80:3128' : 'DIRECT'; }");
    const std::string manual = "http=127.0.7.80:3128;https=127.0.7.80:3129";
    const Lines list = {L"http://127.0.7.81/feed", L"https://user:s3cr3t@127.0.17.1/private", L"http://127.0.7.82/feed"};
    const std::wstring refused = L"warning RSS error - ";
    const std::wstring answer = L" refused to pass the request on: HTTP/1.1 407 Proxy Authentication Required";
    const struct {
        const char* name;
        uint32_t flags;
        std::string proxy;
        std::string script;
        bool refuse;
        size_t viaHttpProxy, viaTunnel, direct;
        Lines told;
    } steps[] = {
        {"manual, one proxy a scheme, one address bypassed", UserProxySettings::kProxy, manual, "", false, 1, 1, 1, {}},
        {"the proxy refuses", UserProxySettings::kProxy, manual, "", true, 1, 1, 1,
         {refused + list[0] + L" | The proxy 127.0.7.80:3128" + answer,
          refused + L"https://127.0.17.1/private | The proxy 127.0.7.80:3129" + answer}},
        {"a script: the proxy for one host, direct for the others", UserProxySettings::kScript, "",
         "http://127.0.7.83/proxy.pac", false, 1, 0, 1, {}},
    };
    ScratchFolder scratch;
    const auto plugin = loadedWith(scratch, list);
    size_t httpFrom = 0, tunnelFrom = 0, directFrom = 0;
    for (const auto& step : steps) {
        const UserProxySettings settings(step.flags, step.proxy, "127.0.7.82", step.script);
        const ScriptedResponse refusal = rawResponse({"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"});
        httpProxy.serve("http://127.0.7.81/feed", step.refuse ? refusal : httpResponse(rssDocument("Proxied", {})));
        tunnels.serve("127.0.17.1:443", step.refuse ? refusal : tunnelResponse());
        const size_t mark = plugin->host.events().size();
        ASSERT_TRUE(plugin->refresh(false)) << step.name; // silent: warnings alone are told
        EXPECT_EQ(toldSince(*plugin, mark), step.told) << step.name;
        EXPECT_EQ(asked(httpProxy, httpFrom), step.viaHttpProxy) << step.name;
        EXPECT_EQ(asked(tunnels, tunnelFrom), step.viaTunnel) << step.name;
        EXPECT_EQ(asked(bypassed, directFrom), step.direct) << step.name;
    }
    EXPECT_EQ(httpProxy.requests().front().rfind("GET http://127.0.7.81/feed HTTP/1.1\r\nHost: 127.0.7.81\r\n", 0), 0u);
    EXPECT_EQ(tunnels.requests().front(), "CONNECT 127.0.17.1:443 HTTP/1.1\r\nHost: 127.0.17.1:443\r\n\r\n")
        << "no credentials for the proxy";
    EXPECT_EQ(channels(*plugin), (Lines{L"Proxied", L"Secure channel", L"Bypassed"}));

    // A password for plain http never passes a proxy, where it could be read.
    const UserProxySettings settings(UserProxySettings::kProxy, manual);
    httpProxy.serve("http://127.0.7.81/private", httpResponse("who?", "401 Unauthorized"));
    std::wstring error;
    ASSERT_TRUE(plugin->host.storeFeedList(L"http://user:s3cr3t@127.0.7.81/private", error)) << error;
    const size_t mark = plugin->host.events().size();
    ASSERT_TRUE(plugin->refresh(false));
    EXPECT_EQ(toldSince(*plugin, mark),
              Lines{refused + L"http://127.0.7.81/private | The feed needs its user name and password, which go "
                              L"through the network's proxy only over https: use the feed's https:// address"});
    EXPECT_EQ(httpProxy.requests().back().find("Authorization"), std::string::npos);

    // A proxy that cannot be reached is named.
    const UserProxySettings nothingThere(UserProxySettings::kProxy, "127.0.7.80:3130");
    const size_t before = plugin->host.events().size();
    ASSERT_TRUE(plugin->refresh(false));
    EXPECT_EQ(toldSince(*plugin, before),
              Lines{L"warning Network error - http://127.0.7.81/private | Could not connect (the proxy "
                    L"127.0.7.80:3130), error code 10061"});
}

TEST(Ipv6, LiteralsNamesAndADualStackHostWhoseIpv6NeverAnswers)
{
    ADDRINFOW* found = nullptr;
    ASSERT_EQ(GetAddrInfoW(L"dual.quillfeed.test", nullptr, nullptr, &found), 0) << "run through tests/scripts/with-hosts";
    const int firstFamily = found->ai_family;
    FreeAddrInfoW(found);
    ASSERT_EQ(firstFamily, AF_INET6) << "the name must offer its IPv6 address first";
    LoopbackServer v6("::1", 8633);
    v6.serve("/feed", rssDocument("Over IPv6", {}));
    const FullAcceptQueue silentV6("::1", 8634);
    LoopbackServer v4("127.0.7.92", 8634);
    v4.serve("/feed", rssDocument("Over IPv4", {}));
    ScratchFolder scratch;
    const auto plugin = loadedWith(
        scratch, {L"http://[::1]:8633/feed", L"http://v6only.quillfeed.test:8633/feed", L"http://dual.quillfeed.test:8634/feed"});
    // The product's 30 s connect limit is longer than the refresh is waited
    // for: only a race of the addresses ends it in time.
    ASSERT_TRUE(plugin->refresh(false));
    EXPECT_EQ(toldSince(*plugin, 0), Lines{});
    EXPECT_EQ(channels(*plugin), (Lines{L"Over IPv6", L"Over IPv6", L"Over IPv4"}));
    std::vector<std::string> hosts;
    for (const std::string& request : v6.requests())
        hosts.push_back(request.substr(request.find("Host: "), request.find("\r\n", request.find("Host: ")) - request.find("Host: ")));
    std::sort(hosts.begin(), hosts.end());
    EXPECT_EQ(hosts, (std::vector<std::string>{"Host: [::1]:8633", "Host: v6only.quillfeed.test:8633"}));
}

TEST(PrivateFeed, CredentialsGoToTheirOwnServerOnlyAndAreNeverShown)
{
    useUtc();
    const std::string authorization = "\r\nAuthorization: Basic dXNlcjpzM2NyM3Q=\r\n"; // user:s3cr3t
    LoopbackServer plain("127.0.7.85");
    LoopbackServer other("127.0.7.86");
    auto guarded = [authorization](ScriptedResponse allowed) {
        return [authorization, allowed](const std::string& request) {
            return request.find(authorization) != std::string::npos ? allowed : httpResponse("who?", "401 Unauthorized");
        };
    };
    plain.serve("/private", guarded(httpResponse(rssDocument("Private", {}))));
    plain.serve("/away", guarded(rawResponse({"HTTP/1.0 302 Found\r\nLocation: http://127.0.7.86/feed\r\n\r\n"})));
    other.serve("/feed", rssDocument("Elsewhere", {}));
    ScratchFolder scratch;
    const auto plugin = loadedWith(scratch, {L"https://user:s3cr3t@127.0.17.1/private", L"https://user:wrong@127.0.17.1/private",
                                             L"https://127.0.17.1/private", L"http://user:s3cr3t@127.0.7.85/private",
                                             L"http://user:s3cr3t@127.0.7.85/away"});
    ASSERT_TRUE(plugin->refresh(false)); // silent: warnings alone are told
    const std::wstring title = L"warning RSS error - https://127.0.17.1/private | ";
    EXPECT_EQ(toldSince(*plugin, 0),
              (Lines{title + L"The server refused the user name and password in the address: the feed needs other "
                             L"credentials",
                     title + L"The feed needs a user name and password: write them into its address as "
                             L"https://user:password@host/..."}));
    EXPECT_EQ(channels(*plugin), (Lines{L"Secure channel", L"Private", L"Elsewhere"}));
    // Over http only once the server asked; never to the other host.
    std::vector<std::string> asks;
    for (const std::string& request : plain.requests())
        asks.push_back(request.substr(4, request.find(' ', 4) - 4) +
                       (request.find(authorization) != std::string::npos ? " with credentials" : ""));
    std::sort(asks.begin(), asks.end());
    EXPECT_EQ(asks, (std::vector<std::string>{"/away", "/away with credentials", "/private", "/private with credentials"}));
    EXPECT_EQ(other.requests().at(0).find("Authorization"), std::string::npos);
    for (const HostEvent& event : plugin->host.events().all()) {
        const std::wstring text = event.notification.title + event.notification.text.value_or(L"") + event.news.id +
                                  event.news.link + event.log.message;
        EXPECT_EQ(text.find(L"s3cr3t"), std::wstring::npos) << testing::PrintToString(text);
        EXPECT_EQ(text.find(L"wrong"), std::wstring::npos) << testing::PrintToString(text);
    }
}

} // namespace
