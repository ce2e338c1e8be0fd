#include "network/https.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/x509.h>

#include "network/debug_form.hpp"

namespace network::https {
namespace {

void ensure_curl_ready() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_token_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A header value may hold visible characters, blanks and tabs only: a line
// break would let the value smuggle further headers into the request.
bool is_valid_value(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

bool is_valid_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The host as curl's parser gives it: an IPv6 literal in brackets, an IPv4
// literal in its dotted form ("127.1" is already "127.0.0.1").
bool is_loopback_host(std::string_view host) {
  if (lower(host) == "localhost") return true;
  if (host.starts_with('[') && host.ends_with(']')) {
    const std::string inner(host.substr(1, host.size() - 2));
    in6_addr v6;
    return ::inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
  }
  in_addr v4;
  const std::string text(host);
  return ::inet_pton(AF_INET, text.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// One part of a parsed address, or nothing when the address lacks it.
std::optional<std::string> part_of(CURLU* parsed, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(parsed, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// The body so far, refused once it would grow beyond its bound.
struct BodySink {
  std::string data;
  std::size_t limit = 0;
  bool too_long = false;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
  auto* sink = static_cast<BodySink*>(target);
  const std::size_t n = size * count;
  if (n > sink->limit - sink->data.size()) {
    sink->too_long = true;
    return CURL_WRITEFUNC_ERROR;
  }
  sink->data.append(data, n);
  return n;
}

// Notes when the first line of an answer arrives: the body's time starts then.
struct AnswerClock {
  std::optional<std::chrono::steady_clock::time_point> began;
};

std::size_t note_header(char*, std::size_t size, std::size_t count, void* target) {
  auto* clock = static_cast<AnswerClock*>(target);
  if (!clock->began) clock->began = std::chrono::steady_clock::now();
  return size * count;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool add(const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) return false;
    list = grown;
    return true;
  }
};

// One request's buffers and outcome, alive across its phases: curl keeps
// pointers into it from `set_options` until `collect`.
struct Transfer {
  explicit Transfer(std::size_t max_body) : body{{}, max_body, false} {}

  HeaderList headers;
  BodySink body;
  AnswerClock answer;
  char error_text[CURL_ERROR_SIZE] = {};
  std::optional<std::string> timed_out;
  std::optional<CURLcode> outcome;
  long status = 0;
  std::string content_type;
};

std::expected<void, RequestError> list_headers(const Request& request, HeaderList& headers) {
  for (const Header& header : request.headers) {
    // The value itself stays out of the error: it may be a secret.
    if (!is_valid_name(header.name)) return std::unexpected(RequestError{"invalid header name"});
    if (!is_valid_value(header.value)) {
      return std::unexpected(RequestError{fmt::format("invalid value for header {}", header.name)});
    }
    if (!headers.add(fmt::format("{}: {}", header.name, header.value))) {
      return std::unexpected(RequestError{"out of memory"});
    }
  }
  // curl would otherwise label every POST as a form, and ask larger ones to
  // wait for "100 Continue".
  const bool added =
      headers.add(request.json_body ? "Content-Type: application/json" : "Content-Type:") &&
      headers.add("Expect:");
  if (!added) return std::unexpected(RequestError{"out of memory"});
  return {};
}

void set_options(CURL* handle, const Request& request, const Limits& limits, Transfer& transfer) {
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // OpenSSL's own default paths honour SSL_CERT_FILE, but curl sets its
  // compiled-in bundle instead; without this the web requests would trust
  // other roots than the game link does.
  if (const char* file = std::getenv(X509_get_default_cert_file_env());
      file != nullptr && *file != '\0') {
    curl_easy_setopt(handle, CURLOPT_CAINFO, file);
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, transfer.headers.list);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer.body);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, note_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer.answer);
  // An announced length beyond the bound is refused before any of the body.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.error_text);
  if (request.method == Method::Post) {
    const std::string_view payload = request.json_body ? std::string_view(*request.json_body) : "";
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.data());
  } else {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
}

// Drives the transfer until it ends or its phase's deadline passes: the
// answer's first line within `limits.answer` of the start, then the body
// within `limits.body` of that line.
void run(CURLM* multi, const Limits& limits, Transfer& transfer) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  const AnswerClock& answer = transfer.answer;
  for (;;) {
    int running = 0;
    const CURLMcode step = curl_multi_perform(multi, &running);
    if (step != CURLM_OK) {
      transfer.outcome = CURLE_FAILED_INIT;
      fmt::format_to_n(transfer.error_text, CURL_ERROR_SIZE - 1, "{}", curl_multi_strerror(step));
      return;
    }
    if (running == 0) return;
    const auto deadline = answer.began ? *answer.began + limits.body : started + limits.answer;
    const auto now = Clock::now();
    if (now >= deadline) {
      transfer.timed_out =
          answer.began ? fmt::format("the body did not arrive within {}", span_text(limits.body))
                       : fmt::format("no answer within {}", span_text(limits.answer));
      return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    // curl wakes sooner by itself when its own timers need it.
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<std::int64_t>(left, 1000)),
                    nullptr);
  }
}

// Reads how the transfer ended and takes it out of curl's hands.
void collect(CURLM* multi, CURL* handle, Transfer& transfer) {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
      transfer.outcome = message->data.result;
  }
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.status);
  if (char* type = nullptr;
      curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
    transfer.content_type = type;
  }
  // An unfinished transfer closes its connection here.
  curl_multi_remove_handle(multi, handle);
  // The transfer's buffers die with the request: curl must not keep pointers to them.
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, nullptr);
}

std::expected<Response, RequestError> answer_of(Transfer&& transfer, const Limits& limits) {
  std::optional<std::string> failure = std::move(transfer.timed_out);
  if (!failure && (transfer.body.too_long || transfer.outcome == CURLE_FILESIZE_EXCEEDED)) {
    failure = fmt::format("the body is longer than {} bytes", limits.max_body);
  }
  if (!failure && transfer.outcome != CURLE_OK) {
    const CURLcode rc = transfer.outcome.value_or(CURLE_FAILED_INIT);
    failure = transfer.error_text[0] != '\0' ? std::string(transfer.error_text)
                                             : std::string(curl_easy_strerror(rc));
  }
  if (failure) {
    // An answer that began is a body that failed; otherwise no answer came.
    if (transfer.answer.began && transfer.status != 0) {
      return Response{transfer.status, std::unexpected(BodyError{std::move(*failure)}),
                      std::move(transfer.content_type)};
    }
    return std::unexpected(RequestError{std::move(*failure)});
  }
  return Response{transfer.status, std::move(transfer.body.data), std::move(transfer.content_type)};
}

}  // namespace

std::expected<void, RequestError> check_address(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed) return std::unexpected(RequestError{"out of memory"});
  // No scheme guessing: the site address must be absolute.
  if (const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
      rc != CURLUE_OK) {
    return std::unexpected(RequestError{fmt::format("invalid address: {}", curl_url_strerror(rc))});
  }
  const std::string scheme = lower(part_of(parsed.get(), CURLUPART_SCHEME).value_or(""));
  if (scheme != "https" && scheme != "http") {
    return std::unexpected(
        RequestError{fmt::format("invalid address: unsupported scheme {}", scheme)});
  }
  const std::string host = part_of(parsed.get(), CURLUPART_HOST).value_or("");
  if (host.empty() || host == "[]")
    return std::unexpected(RequestError{"invalid address: no host"});
  // The e-mail address and the password travel in the body: in clear only
  // where they never leave this machine.
  if (scheme == "http" && !is_loopback_host(host)) {
    return std::unexpected(RequestError{fmt::format(
        "refused address: plain http is allowed only to this machine, not to {}", host)});
  }
  return {};
}

Client::Client(Limits limits) : limits_(limits) {
  ensure_curl_ready();
  handle_ = curl_easy_init();
  // The transfer runs in a multi handle so that each wait is bounded by the
  // phase's own deadline; its connection cache keeps the link to the site.
  multi_ = curl_multi_init();
}

Client::Client(Client&& other) noexcept
    : limits_(other.limits_),
      handle_(std::exchange(other.handle_, nullptr)),
      multi_(std::exchange(other.multi_, nullptr)) {}

Client& Client::operator=(Client&& other) noexcept {
  if (this != &other) {
    Client gone(std::move(*this));
    limits_ = other.limits_;
    handle_ = std::exchange(other.handle_, nullptr);
    multi_ = std::exchange(other.multi_, nullptr);
  }
  return *this;
}

Client::~Client() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

std::expected<Response, RequestError> Client::send(const Request& request) {
  if (handle_ == nullptr || multi_ == nullptr) {
    return std::unexpected(RequestError{"the HTTPS client could not be created"});
  }
  if (auto checked = check_address(request.url); !checked) return std::unexpected(checked.error());
  Transfer transfer(limits_.max_body);
  if (auto listed = list_headers(request, transfer.headers); !listed)
    return std::unexpected(listed.error());

  curl_easy_reset(handle_);  // keeps the open connection for the next request
  set_options(handle_, request, limits_, transfer);
  if (curl_multi_add_handle(multi_, handle_) != CURLM_OK) {
    return std::unexpected(RequestError{"the HTTPS client could not start the request"});
  }
  run(multi_, limits_, transfer);
  collect(multi_, handle_, transfer);
  return answer_of(std::move(transfer), limits_);
}

std::string site_base(std::string_view site_url) {
  while (site_url.ends_with('/')) site_url.remove_suffix(1);
  return std::string(site_url);
}

std::string status_text(long status) {
  static constexpr std::pair<long, std::string_view> reasons[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  for (const auto& [code, reason] : reasons) {
    if (code == status) return fmt::format("{} {}", code, reason);
  }
  return fmt::format("{}", status);
}

}  // namespace network::https

auto fmt::formatter<network::https::Header>::format(const network::https::Header& header,
                                                    fmt::format_context& ctx) const
    -> fmt::format_context::iterator {
  if (header.sensitive) return fmt::format_to(ctx.out(), "{}: Sensitive", header.name);
  return fmt::format_to(ctx.out(), "{}: {}", header.name, network::debug_quoted(header.value));
}
