#pragma once
// The kit's URL escaping, on UTF-8 bytes.

#include <string>
#include <string_view>

namespace synckit {

// Names, times, search terms, logins: every byte outside printable ASCII, and the space, '"', '`' and
// # $ % & + , ; < = > ? @ [ \ ] ^ { | }, become %XX (upper-case hex). Letters, digits and ! ' ( ) * - . / : _ ~ stay.
std::string GsEscapeUrlComponent(std::string_view text);

// A whole request path: as above, except that '%' stays (components in it are escaped already) and everything
// from the first '?' or '#' on is copied unchanged.
std::string GsEscapeUrlPath(std::string_view text);

}  // namespace synckit
