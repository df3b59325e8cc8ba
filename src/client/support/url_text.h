// Showing and storing a URL without the credentials it may carry.
#pragma once

#include <string>

namespace tolvar::client {

// `url` without its user information: "http://alice:s3cret@host/p" gives
// "http://host/p". The authority is found as the request does it (after the
// first "://", up to the next "/"); everything in it up to its last "@" goes,
// so no piece of a password that holds "@" is left behind. A URL without
// "://" or without "@" in its authority comes back unchanged.
std::string UrlWithoutUserInfo(const std::string& url);

}  // namespace tolvar::client
