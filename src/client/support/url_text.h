// Showing and storing a URL without the credentials it may carry.
#pragma once

#include <string>

namespace tolvar::client {

// `url` without its user information, as the request finds it
// (http::FindUserInfo): "http://alice:s3cret@host/p" gives "http://host/p",
// and so does "http:\\alice:s3cret@host\p" with its backslashes kept. Only
// those bytes go, so the text reads back as the same host, port and path:
// "http://h\@other/x" has no user information (its host is h) and stays as
// it is. A host that holds an "@" of its own keeps an empty user
// information in front of it ("http://a:b@c@d/" gives "http://@c@d/"), or
// the next reading would take "c" for a user. A URL without "://" or without
// "@" in its authority comes back unchanged.
std::string UrlWithoutUserInfo(const std::string& url);

}  // namespace tolvar::client
