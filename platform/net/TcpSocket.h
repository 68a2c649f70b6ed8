// A minimal blocking IPv4 TCP layer with a deadline on every wait, so that no caller can hang on
// a silent peer. Nothing here throws; failures come back as a status and a text.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::net {

struct Ipv4Address {
    uint32_t HostOrder = 0;

    // Dotted quad only ("127.0.0.1"); no name lookup, so a setting can never make us resolve a host.
    static std::optional<Ipv4Address> Parse(std::string_view text);
    static Ipv4Address Loopback() { return {0x7F000001u}; }
    bool IsLoopback() const { return (HostOrder >> 24) == 127u; }
    std::string ToString() const;
};

enum class ConnectResult { Connected, TimedOut, Failed };
enum class IoStatus { Ok, Closed, TimedOut, Error };

class TcpSocket {
public:
    TcpSocket() = default;
    // Takes an already connected descriptor (an accepted one).
    explicit TcpSocket(int fd) : Fd_(fd), Connected_(fd >= 0) {}
    ~TcpSocket() { Close(); }
    TcpSocket(TcpSocket&& other) noexcept : Fd_(other.Fd_), Connected_(other.Connected_) {
        other.Fd_ = -1;
        other.Connected_ = false;
    }
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    ConnectResult Connect(Ipv4Address address, uint16_t port, std::chrono::milliseconds timeout, std::string& error);
    // At most buffer.size() bytes; Closed is the peer's orderly end (a read of 0 bytes).
    IoStatus Receive(std::span<uint8_t> buffer, size_t& received, std::chrono::milliseconds timeout,
                     std::string& error);
    bool SendAll(std::span<const uint8_t> bytes, std::string& error);
    bool SendAll(std::string_view text, std::string& error);
    bool IsOpen() const { return Fd_ >= 0; }
    bool IsConnected() const { return IsOpen() && Connected_; }
    void Close();

private:
    int Fd_ = -1;
    bool Connected_ = false;
};

// The listening side, for local tools and tests.
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener() { Close(); }
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Port 0 picks a free port; Port() tells which.
    bool Listen(Ipv4Address address, uint16_t port, std::string& error);
    uint16_t Port() const { return Port_; }
    std::optional<TcpSocket> Accept(std::chrono::milliseconds timeout);
    void Close();

private:
    int Fd_ = -1;
    uint16_t Port_ = 0;
};

}  // namespace platform::net
