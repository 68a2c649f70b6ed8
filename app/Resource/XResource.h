// Content access. So far only the digest that the table store keeps per table text.
#pragma once

#include <string>
#include <string_view>

namespace app {

class XResource {
public:
    // MD5 of the bytes as 32 lower-case hexadecimal digits.
    static std::string CalcMD5CRC(std::string_view bytes);
};

}  // namespace app
