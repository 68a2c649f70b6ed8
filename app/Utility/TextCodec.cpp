// UTF-8 is checked by hand (glibc's converter stops at the first bad byte); other encodings go
// through iconv, restarted after each bad sequence.
#include "app/Utility/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace app {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Walks the bytes once: ASCII is copied, a lead byte fixes the sequence's length and the range of
// its second byte, and the sequence is then copied whole or replaced.
std::string SanitizeUtf8(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // Stays 0 for bytes that cannot start a sequence: 80 to BF, C0, C1 and F5 to FF.
        size_t length = 0;
        // Four lead bytes narrow this range: E0 and F0 raise the low end to refuse overlong forms,
        // ED lowers the high end to refuse surrogates, and F4 lowers it to stop at U+10FFFF.
        uint8_t secondLow = 0x80, secondHigh = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b == 0xE0) {
            length = 3;
            secondLow = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            length = 3;
        } else if (b == 0xED) {
            length = 3;
            secondHigh = 0x9F;
        } else if (b == 0xF0) {
            length = 4;
            secondLow = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            length = 4;
        } else if (b == 0xF4) {
            length = 4;
            secondHigh = 0x8F;
        }
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t good = 1;
        if (i + 1 < n && bytes[i + 1] >= secondLow && bytes[i + 1] <= secondHigh) {
            good = 2;
            while (good < length && i + good < n && IsContinuation(bytes[i + good])) ++good;
        }
        // Only the valid start is passed over: E2 82 41 gives good = 2 and one U+FFFD, then 41 is
        // read afresh as the letter A.
        if (good < length) {
            out += kReplacement;
            i += good;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        i += length;
    }
    return out;
}

std::optional<std::string> ConvertToUtf8(std::span<const uint8_t> bytes, const char* encoding, size_t errorUnit,
                                         std::string& error) {
    iconv_t cd = iconv_open("UTF-8", encoding);
    // iconv_open reports failure as -1 cast to the handle type, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        error = std::string("Cannot convert from ") + encoding + " to UTF-8: " + std::strerror(errno);
        return std::nullopt;
    }
    std::string out;
    char buffer[4096];
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        // iconv advances in and to and lowers both counts itself. A full buffer (E2BIG) is no
        // error: its content is appended and the next round goes on with the buffer empty.
        size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
        out.append(buffer, static_cast<size_t>(to - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        out += kReplacement;
        if (errno == EILSEQ) {
            // iconv leaves in at the start of the bad sequence, so the skip is made by hand; the
            // cap keeps inLeft from wrapping when fewer than errorUnit bytes remain.
            const size_t skip = errorUnit < inLeft ? errorUnit : inLeft;
            in += skip;
            inLeft -= skip;
            // Null buffers return the converter to its initial shift state before it goes on.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            break;  // EINVAL: the text ends inside a sequence
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace app
