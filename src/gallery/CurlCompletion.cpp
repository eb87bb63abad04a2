#include "gallery/CurlCompletion.h"

namespace vx {

std::optional<CURLcode> TransferCompletion(CURL* easy, const std::function<const CURLMsg*()>& nextMessage)
{
    std::optional<CURLcode> result;
    // Every message is read, so that none is left for a later transfer.
    while (const CURLMsg* message = nextMessage()) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
        }
    }
    return result;
}

} // namespace vx
