#include "net/HttpClient.h"

#include <winsock2.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/RSSException.h"
#include "net/Connect.h"
#include "net/Exchange.h"
#include "net/HttpMessage.h"
#include "net/NameLookup.h"
#include "net/SystemProxy.h"
#include "net/Socket.h"
#include "net/SocketIo.h"
#include "net/TlsStream.h"
#include "net/UrlReference.h"
#include "net/WinsockSession.h"

namespace {

constexpr int kMostRedirects = 5;

const wchar_t kCredentialsNeeded[] =
    L"The feed needs a user name and password: write them into its address as https://user:password@host/...";
const wchar_t kCredentialsNotThroughProxy[] =
    L"The feed needs its user name and password, which go through the network's proxy only over https: use the "
    L"feed's https:// address";
const wchar_t kCredentialsRefused[] =
    L"The server refused the user name and password in the address: the feed needs other credentials";

// The address as it goes on the wire (the Host line, the request line, the
// name lookup): printable ASCII only, or it could end the line or name
// another host.
std::string asciiText(const std::wstring& text)
{
    const std::string wire = HttpMessage::wireText(text);
    for (unsigned char c : wire)
        if (c <= 0x20 || c >= 0x7f)
            throw RSS::RSSException(L"Address has characters that cannot be sent");
    return wire;
}

// The end of a connect: the per-call limit, never past the whole fetch's
// deadline. (A lookup has the deadline alone: the system's own gives up
// within seconds, and a thread starting late under load must not fail it.)
uint64_t connectEnd(const FetchLimits& limits, uint64_t deadline)
{
    return std::min(GetTickCount64() + limits.ioTimeoutMs, deadline);
}

// A wait cut short by the whole fetch's deadline says so, whichever wait it
// was; one cut by its own limit keeps its own text.
template <class Wait>
auto withinDeadline(uint64_t deadline, Wait wait)
{
    try {
        return wait();
    } catch (const RSS::NetException& failure) {
        if (failure.errorCode == WSAETIMEDOUT && GetTickCount64() >= deadline)
            throw RSS::NetException(L"Download took too long", WSAETIMEDOUT);
        throw;
    }
}

// A connection to the host, or to the proxy in its place: every address the
// name has, raced, within the fetch's time. Failures on the way to a proxy
// name it.
Socket reach(const Url& url, const std::optional<ProxyServer>& proxy, const FetchControl& control,
             const FetchLimits& limits, uint64_t deadline)
{
    try {
        const std::string host = proxy ? proxy->host : asciiText(url.host);
        const uint16_t port = proxy ? proxy->port : url.port;
        const std::vector<SocketAddress> addresses =
            withinDeadline(deadline, [&] { return lookUpHost(host, port, deadline, control); });
        return withinDeadline(deadline, [&] { return connectToAny(addresses, connectEnd(limits, deadline), control); });
    } catch (RSS::NetException& failure) {
        if (proxy && failure.errorCode != WSAEINTR)
            failure.message += L" (the proxy " + proxy->name() + L")";
        throw;
    }
}

[[noreturn]] void proxyRefused(const ProxyServer& proxy, const std::string& head)
{
    const std::string line = head.substr(0, head.find("\r\n"));
    throw RSS::RSSException(L"The proxy " + proxy.name() + L" refused to pass the request on: " +
                            std::wstring(line.begin(), line.end()));
}

// Asks the proxy for a tunnel to the host; TLS then runs through it, checked
// against the feed's host as on a direct connection.
void openTunnel(Stream& plain, const Url& url, const ProxyServer& proxy, const FetchLimits& limits,
                uint64_t deadline)
{
    const std::wstring host = url.host.find(L':') == std::wstring::npos ? url.host : L"[" + url.host + L"]";
    const std::string authority = asciiText(host + L":" + std::to_wstring(url.port));
    Exchange exchange(plain, limits, deadline);
    exchange.sendAll("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
    const std::string head = exchange.receiveHead();
    if (HttpMessage::statusCode(head).substr(0, 1) != "2")
        proxyRefused(proxy, head);
}

// One hop: WinSock is started and the socket opened for this exchange only;
// both are released on every path, the socket first. Every wait of the hop,
// from the name lookup to the last byte, ends by the fetch's deadline.
HttpResponse exchange(const Url& url, const std::string& request, const std::optional<ProxyServer>& proxy,
                      const FetchControl& control, const FetchLimits& limits, uint64_t deadline)
{
    WinsockSession session;
    Socket socket = reach(url, proxy, control, limits, deadline);
    SocketIo plain(socket.handle(), control);
    if (url.scheme == Url::Scheme::Http) {
        Exchange exchange(plain, limits, deadline);
        exchange.sendAll(request);
        HttpResponse response = exchange.receiveAnswer();
        if (proxy && HttpMessage::statusCode(response.head) == "407")
            proxyRefused(*proxy, response.head);
        return response;
    }
    if (proxy)
        openTunnel(plain, url, *proxy, limits, deadline);
    TlsStream tls(plain, url.host);
    Exchange exchange(tls, limits, deadline);
    exchange.run([&tls](uint64_t until) { return tls.handshake(until); }, L"Secure connection failed");
    exchange.sendAll(request);
    return exchange.receiveAnswer();
}

// The request of one hop: through a proxy an http request names the whole
// address (its absolute form); a tunnel carries the plain one.
std::string requestFor(const Url& url, const std::optional<ProxyServer>& proxy, const HttpValidators& sent,
                       const std::wstring& credentials)
{
    const std::string authority = asciiText(url.authority());
    std::string target = HttpMessage::requestTarget(url.path);
    if (proxy && url.scheme == Url::Scheme::Http)
        target = "http://" + authority + target;
    std::string request = HttpMessage::conditional(HttpMessage::request(authority, target), sent);
    if (!credentials.empty())
        request = HttpMessage::withHeader(request, "Authorization: " + HttpMessage::basicCredentials(credentials));
    return request;
}

// Where a redirect answer sends the fetch next; throws when it may not be followed.
Url redirectTarget(const Url& current, const std::string& head, int hop, std::vector<std::wstring>& visited)
{
    const auto location = HttpMessage::location(head);
    if (!location)
        throw RSS::RSSException(L"Redirect without a location");
    if (hop >= kMostRedirects)
        throw RSS::RSSException(L"Too many redirects");
    const std::wstring target = resolveReference(current.text(), HttpMessage::locationAddress(*location));
    if (target.rfind(L"http://", 0) != 0 && target.rfind(L"https://", 0) != 0)
        throw RSS::RSSException(L"Redirect to an address that is not supported");
    Url next = Url::parse(target.c_str());
    if (std::find(visited.begin(), visited.end(), next.text()) != visited.end())
        throw RSS::RSSException(L"Redirect loop");
    visited.push_back(next.text());
    return next;
}

} // namespace

namespace HttpClient {

std::string fetch(Url url, const FetchControl& control)
{
    return fetch(std::move(url), HttpValidators{}, control).body;
}

HttpAnswer fetch(Url url, const HttpValidators& known, const FetchControl& control)
{
    const FetchLimits limits = control.limits();
    const HttpValidators none;
    const uint64_t deadline = GetTickCount64() + limits.deadlineMs;
    // The address's own credentials go to its own server only, never to a
    // proxy or to another server a redirect names.
    const std::wstring credentials = url.userInfo;
    const std::wstring credentialsOrigin = url.origin();
    std::vector<std::wstring> visited{url.text()};
    std::wstring movedTo;
    bool allPermanent = true; // every hop so far moved the feed for good
    for (int hop = 0;; ++hop) {
        control.throwIfCancelled();
        // Validators go back only to the server that gave them (one that
        // does not say which belongs to the address asked).
        const bool theirs = known.origin.empty() ? hop == 0 : known.origin == url.origin();
        const HttpValidators& sent = theirs ? known : none;
        const std::optional<ProxyServer> proxy = systemProxyFor(url, connectEnd(limits, deadline), control);
        const bool ours = !credentials.empty() && url.origin() == credentialsOrigin;
        // Plain http through a proxy would hand the password to the proxy to read.
        const bool sendable = ours && !(proxy && url.scheme == Url::Scheme::Http);
        // Over https at once; over plain http only once the server asked.
        bool authorized = sendable && url.scheme == Url::Scheme::Https;
        HttpResponse response =
            exchange(url, requestFor(url, proxy, sent, authorized ? credentials : L""), proxy, control, limits, deadline);
        if (HttpMessage::statusCode(response.head) == "401" && sendable && !authorized) {
            authorized = true;
            response = exchange(url, requestFor(url, proxy, sent, credentials), proxy, control, limits, deadline);
        }
        const std::string status = HttpMessage::statusCode(response.head);
        if (status == "401")
            throw RSS::RSSException(authorized ? kCredentialsRefused
                                    : ours       ? kCredentialsNotThroughProxy
                                                 : kCredentialsNeeded);
        if (!HttpMessage::isRedirect(status)) {
            HttpAnswer answer = HttpMessage::answer(std::move(response), !sent.empty());
            answer.validators.origin = url.origin();
            answer.finalAddress = url.text();
            answer.movedTo = std::move(movedTo);
            return answer;
        }
        url = redirectTarget(url, response.head, hop, visited);
        allPermanent = allPermanent && (status == "301" || status == "308");
        if (allPermanent)
            movedTo = url.text();
    }
}

} // namespace HttpClient
