// The failure texts of the binary serializer, byte for byte as callers log them (the misspelling
// and the double blank of the read texts included: tools match on them).
#pragma once

#include <string_view>

namespace app::SerializerErrors {

inline constexpr std::string_view IndexOverflow =
    "<<<!!!!! data buffer read exception accured! [index overflow] !!!!!>>>";
inline constexpr std::string_view EmptyBuffer =
    "<<<!!!!! data buffer read exception accured! [empty buffer]  !!!!!>>>";
inline constexpr std::string_view TypeError = "type error";
// On a write the type's name follows directly.
inline constexpr std::string_view InvalidType = "invalid type";
inline constexpr std::string_view ReaderCanNotWrite = "reader can not do write";
inline constexpr std::string_view WriterCanNotRead = "writer can not do read";
inline constexpr std::string_view ReaderCanNotGetBuffer = "buffer reader can not get buffer";

}  // namespace app::SerializerErrors
