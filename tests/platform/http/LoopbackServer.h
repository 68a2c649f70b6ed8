// A small HTTP server on 127.0.0.1 inside the test process: canned answers by path, bodies sent
// in timed pieces, and paths that take the connection and never answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// The constructor starts an acceptor thread, and that thread starts one more for each connection
// it takes, so a test can go on adding routes and making requests while answers are under way.
// Routes_ and Requests_ are shared between these threads and the test under Mutex_, while Stop_ is
// how the destructor tells them to leave. Socket reads wait in polls of 20 ms and longer pauses go
// through WaitStopped, so the flag is noticed soon.
class LoopbackServer {
public:
    struct Route {
        int Status = 200;
        std::string Body;
        size_t PieceSize = 0;   // 0: the body in one write
        // The pause comes before the first piece too, so the head goes out ahead of the first body
        // byte.
        int PieceDelayMs = 0;   // pause before each piece
        bool Silent = false;    // read the request, then never answer
        bool SendLength = true;
        // Used only while SendLength is true. A 10-byte Body with 100 here announces 100 bytes,
        // then the connection closes after 10.
        size_t ClaimedLength = 0;  // announced instead of the body's size when not 0 (a cut answer)
    };

    LoopbackServer() {
        Listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(Listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;  // the system picks a free port
        ::bind(Listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(Listen_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(Listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        // Binding to port 0 leaves the real number unknown until getsockname has filled addr, so
        // Url depends on this step.
        Port_ = ntohs(addr.sin_port);
        // Started last, when the socket is listening and all members, including those declared
        // after Acceptor_, are constructed.
        Acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackServer() {
        // The order matters: the flag lets the loops end, joining the acceptor means no more
        // threads join Connections_, and only then can the vector be walked. The listening socket
        // is closed after its last user is gone.
        Stop_ = true;
        Acceptor_.join();
        for (auto& t : Connections_) t.join();
        ::close(Listen_);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Add(const std::string& path, Route route) {
        std::lock_guard lock(Mutex_);
        // A second Add for the same path replaces the route for later requests. The key must equal
        // the request target exactly, query string included.
        Routes_[path] = std::move(route);
    }

    // Every request received so far, head and body, in arrival order.
    std::vector<std::string> Requests() {
        std::lock_guard lock(Mutex_);
        return Requests_;
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(Port_) + path;
    }

private:
    void AcceptLoop() {
        while (!Stop_) {
            pollfd p{Listen_, POLLIN, 0};
            // The timeout is what lets the loop look at Stop_ again when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(Listen_, nullptr, nullptr);
            if (fd < 0) continue;
            // Finished threads stay in the vector until the destructor joins them.
            Connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Sleeps in steps of 2 ms for up to ms and returns true as soon as the stop is seen. False
    // means the full time passed with the server still running.
    bool WaitStopped(int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (Stop_) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Stop_;
    }

    void Serve(int fd) {
        std::string request;
        char buf[1024];
        // Reads until the blank line that ends the head or until the size limit. One recv can also
        // bring the start of the body, which stays in request and is counted below.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                if (Stop_) break;
                continue;
            }
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        const size_t headEnd = request.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const size_t at = request.find("Content-Length: ");
            if (at != std::string::npos && at < headEnd) {
                // The full size is the head, its 4-byte terminator and the announced body: with
                // headEnd 50 and a length of 7 that is 61. stoul stops at the first non-digit, so
                // the rest of the request in the substring does no harm.
                const size_t want = headEnd + 4 + std::stoul(request.substr(at + 16));
                while (request.size() < want && !Stop_) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 20) <= 0) continue;
                    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    request.append(buf, static_cast<size_t>(n));
                }
            }
        }
        std::string path;
        const size_t space = request.find(' ');
        // Takes the text between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6,
        // so 2 characters from index 4 give "/a".
        if (space != std::string::npos) path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
        {
            std::lock_guard lock(Mutex_);
            // Recorded before the answer starts, so a client that has its response will find its
            // request in Requests(), and silent routes are recorded as well.
            Requests_.push_back(request);
        }
        Route route;
        bool found = false;
        {
            std::lock_guard lock(Mutex_);
            auto it = Routes_.find(path);
            if (it != Routes_.end()) {
                // Copied so that the lock is not held through the sends and pauses below.
                route = it->second;
                found = true;
            }
        }
        if (!found) route = Route{404, "not found"};
        if (route.Silent) {
            while (!WaitStopped(50)) {
            }
            ::close(fd);
            return;
        }
        std::string head = "HTTP/1.1 " + std::to_string(route.Status) + " X\r\nConnection: close\r\n";
        if (route.SendLength) head += "Content-Length: " + std::to_string(route.ClaimedLength != 0 ? route.ClaimedLength : route.Body.size()) + "\r\n";
        head += "\r\n";
        Send(fd, head);
        // An empty body makes the step 0, but then the loop below is not entered. With 10 bytes
        // and pieces of 4, substr cuts the last one short: 4, 4, 2.
        size_t piece = route.PieceSize == 0 ? route.Body.size() : route.PieceSize;
        for (size_t at = 0; at < route.Body.size() && !Stop_; at += piece) {
            if (route.PieceDelayMs > 0 && WaitStopped(route.PieceDelayMs)) break;
            Send(fd, route.Body.substr(at, piece));
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    // Repeats because send may accept only part of the data. MSG_NOSIGNAL turns a write to a
    // closed connection into an error return, where SIGPIPE would end the test process, and the
    // rest of the data is then dropped.
    static void Send(int fd, const std::string& data) {
        size_t at = 0;
        while (at < data.size()) {
            ssize_t n = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }

    int Listen_ = -1;
    int Port_ = 0;
    std::atomic<bool> Stop_{false};
    std::thread Acceptor_;
    std::vector<std::thread> Connections_;  // touched by the acceptor only, joined after it
    std::mutex Mutex_;
    std::map<std::string, Route> Routes_;
    std::vector<std::string> Requests_;
};

}  // namespace testing_support
