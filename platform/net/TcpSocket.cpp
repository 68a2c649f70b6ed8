/*
 * Gives non-blocking IPv4 sockets a blocking style of call: an operation that cannot finish at
 * once waits in poll for a limited time and then reports a timeout. Each socket or listener owns
 * one descriptor, with -1 meaning none, and closes it before taking another. A socket becomes
 * usable for sending through a successful Connect, or by being handed over from a listener's
 * Accept. Failures are turned into a status plus text at the place where errno is still fresh.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>

namespace platform::net {
namespace {

std::string ErrnoText(const char* what, int code) { return std::string(what) + ": " + std::strerror(code); }

sockaddr_in ToSockaddr(Ipv4Address address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address.HostOrder);
    return sa;
}

// poll takes a negative timeout as "wait for ever", so a negative duration becomes 0, an immediate
// check. The cap of 1,000,000 ms (under 17 minutes) keeps the narrowing to int from overflowing.
int PollTimeout(std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) return 0;
    if (timeout.count() > 1'000'000) return 1'000'000;
    return static_cast<int>(timeout.count());
}

// Waits for the event, retrying on signals; 1 ready, 0 timed out, -1 error.
int WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, PollTimeout(timeout));
        if (r < 0 && errno == EINTR) continue;
        return r < 0 ? -1 : (r == 0 ? 0 : 1);
    }
}

}  // namespace

std::optional<Ipv4Address> Ipv4Address::Parse(std::string_view text) {
    uint32_t value = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        const size_t start = pos;
        while (pos < text.size() && pos - start < 4 && text[pos] >= '0' && text[pos] <= '9') ++pos;
        // The scan above takes up to four digits, so "1234" reaches this test with length 4 and is
        // refused instead of being split after "123".
        if (pos == start || pos - start > 3) return std::nullopt;
        unsigned piece = 0;
        // One to three digits are certain here, so the conversion cannot fail or overflow; the
        // largest possible piece, 999, is refused next.
        std::from_chars(text.data() + start, text.data() + pos, piece);
        if (piece > 255) return std::nullopt;
        value = (value << 8) | piece;
    }
    if (pos != text.size()) return std::nullopt;
    return Ipv4Address{value};
}

std::string Ipv4Address::ToString() const {
    return std::to_string(HostOrder >> 24) + "." + std::to_string((HostOrder >> 16) & 0xFF) + "." +
           std::to_string((HostOrder >> 8) & 0xFF) + "." + std::to_string(HostOrder & 0xFF);
}

// Closes the descriptor held so far, then leaves the source empty so that its destructor cannot
// close the one taken over. The self-check keeps an assignment to itself from closing its own
// socket.
TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        Fd_ = other.Fd_;
        Connected_ = other.Connected_;
        other.Fd_ = -1;
        other.Connected_ = false;
    }
    return *this;
}

void TcpSocket::Close() {
    if (Fd_ >= 0) ::close(Fd_);
    Fd_ = -1;
    Connected_ = false;
}

ConnectResult TcpSocket::Connect(Ipv4Address address, uint16_t port, std::chrono::milliseconds timeout,
                                 std::string& error) {
    // Reconnecting is allowed: any earlier connection is dropped first, even if the new attempt
    // then fails.
    Close();
    Fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (Fd_ < 0) {
        error = ErrnoText("socket", errno);
        return ConnectResult::Failed;
    }
    const sockaddr_in sa = ToSockaddr(address, port);
    if (::connect(Fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno != EINPROGRESS) {
            // The text is made before Close, because close may overwrite errno.
            error = ErrnoText("connect", errno);
            Close();
            return ConnectResult::Failed;
        }
        // A non-blocking connect is decided once the socket becomes writable. That happens on
        // refusal too, so SO_ERROR has to tell success (0) from failure.
        const int ready = WaitFor(Fd_, POLLOUT, timeout);
        if (ready == 0) {
            Close();
            return ConnectResult::TimedOut;
        }
        int code = 0;
        socklen_t len = sizeof code;
        if (ready < 0 || ::getsockopt(Fd_, SOL_SOCKET, SO_ERROR, &code, &len) != 0 || code != 0) {
            error = ErrnoText("connect", ready < 0 ? errno : code);
            Close();
            return ConnectResult::Failed;
        }
    }
    Connected_ = true;
    return ConnectResult::Connected;
}

// Only Ok leaves received above 0, and only Error sets the text. The buffer must not be empty:
// recv would return 0 for it, which is read as Closed.
IoStatus TcpSocket::Receive(std::span<uint8_t> buffer, size_t& received, std::chrono::milliseconds timeout,
                            std::string& error) {
    received = 0;
    if (Fd_ < 0) {
        error = "receive: the socket is not connected";
        return IoStatus::Error;
    }
    const int ready = WaitFor(Fd_, POLLIN, timeout);
    if (ready == 0) return IoStatus::TimedOut;
    if (ready < 0) {
        error = ErrnoText("poll", errno);
        return IoStatus::Error;
    }
    for (;;) {
        const ssize_t n = ::recv(Fd_, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        // Readiness is only a hint, and the data may be gone by the time of the read; this counts
        // as a timeout, not an error.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return IoStatus::TimedOut;
        if (n < 0) {
            error = ErrnoText("recv", errno);
            return IoStatus::Error;
        }
        if (n == 0) return IoStatus::Closed;
        received = static_cast<size_t>(n);
        return IoStatus::Ok;
    }
}

// Loops because send may take only part of the bytes. On false, some of them may already have gone
// out, and the caller is not told how many. The one-second wait applies to each stall, not to the
// whole call. Empty input succeeds without a system call.
bool TcpSocket::SendAll(std::span<const uint8_t> bytes, std::string& error) {
    if (!IsConnected()) {
        error = "send: the socket is not connected";
        return false;
    }
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = ::send(Fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A peer that stops reading must not stall the caller for ever.
            if (WaitFor(Fd_, POLLOUT, std::chrono::milliseconds(1000)) != 1) {
                error = "send: timed out";
                return false;
            }
            continue;
        }
        if (n < 0) {
            error = ErrnoText("send", errno);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool TcpSocket::SendAll(std::string_view text, std::string& error) {
    return SendAll(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

bool TcpListener::Listen(Ipv4Address address, uint16_t port, std::string& error) {
    Close();
    Fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (Fd_ < 0) {
        error = ErrnoText("socket", errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(Fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in sa = ToSockaddr(address, port);
    if (::bind(Fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(Fd_, 8) != 0) {
        error = ErrnoText("listen", errno);
        Close();
        return false;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(Fd_, reinterpret_cast<sockaddr*>(&bound), &len);
    // Read back from the system, since a request for port 0 leaves the choice to the kernel.
    Port_ = ntohs(bound.sin_port);
    return true;
}

// Closed listener, timeout and failed accept all give an empty result.
std::optional<TcpSocket> TcpListener::Accept(std::chrono::milliseconds timeout) {
    if (Fd_ < 0 || WaitFor(Fd_, POLLIN, timeout) != 1) return std::nullopt;
    // accept4 sets the flags itself because Linux does not pass the listener's non-blocking mode
    // on to accepted sockets, and the waits here rely on it.
    const int fd = ::accept4(Fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return std::nullopt;
    return std::optional<TcpSocket>(std::in_place, fd);
}

void TcpListener::Close() {
    if (Fd_ >= 0) ::close(Fd_);
    Fd_ = -1;
    Port_ = 0;
}

}  // namespace platform::net
