#pragma once

#include <curl/curl.h>

#include <functional>
#include <optional>

namespace vx {

// The result libcurl posted for the transfer `easy` among the messages that
// nextMessage hands out one by one (curl_multi_info_read), or nothing when
// there is no completion for that very handle. A transfer counts as done, and
// a file as sent, only through its own completion: a transfer that ended
// without one has failed.
std::optional<CURLcode> TransferCompletion(CURL* easy, const std::function<const CURLMsg*()>& nextMessage);

} // namespace vx
