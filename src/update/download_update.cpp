#include "update/download_update.hpp"

namespace orvane::update {

UpdateResult<std::vector<uint8_t>> download_update(const UpdateOffer& offer) {
    host::Headers headers = offer.headers;
    if (!headers.get("Accept")) headers.add("Accept", "application/octet-stream");

    const HttpClientSettings settings{offer.client,
                                      offer.settings.dangerous_insecure_transport_protocol};
    HttpExchange answer = http_get(offer.download_url, headers, settings);
    if (answer.failure != HttpExchange::Failure::None) {
        return UpdateError{UpdateErrorKind::Client, answer.message};
    }
    if (answer.status < 200 || answer.status > 299) {
        return network_error(
            "Download request failed with status: " + std::to_string(answer.status) + " " +
            std::string(status_reason(answer.status)));
    }
    return std::move(answer.body);
}

}  // namespace orvane::update
