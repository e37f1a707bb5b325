/*
 * Sorts libcurl's many result codes into the few kinds of failure that an HttpError carries to its
 * caller.
 */
#include "platform/curl_failure.h"

namespace quorvane {

HttpFailure failure_kind(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::connect;
    // One code covers the connect time-out, the low-speed rule and the total limit, so callers
    // cannot tell these apart.
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::timed_out;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    // A handshake the peer breaks off: certificate faults have codes of their own.
    case CURLE_SSL_CONNECT_ERROR:
      return HttpFailure::broken;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::name_lookup;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpFailure::tls;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpFailure::refused_url;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpFailure::too_many_redirects;
    // Write and callback aborts land here too, but fetch throws the stored exception or the
    // refusal before it asks for a kind.
    default:
      return HttpFailure::other;
  }
}

}  // namespace quorvane
