#include "network/https.hpp"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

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

std::expected<void, RequestError> check_url(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed) return std::unexpected(RequestError{"out of memory"});
  // No scheme guessing: the site address must be absolute.
  if (const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK) {
    return std::unexpected(RequestError{fmt::format("invalid address: {}", curl_url_strerror(rc))});
  }
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    return std::unexpected(RequestError{"invalid address: no scheme"});
  }
  const std::string_view name(scheme);
  const bool web = name == "https" || name == "http";
  std::string message = fmt::format("invalid address: unsupported scheme {}", name);
  curl_free(scheme);
  if (!web) return std::unexpected(RequestError{std::move(message)});
  return {};
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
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

}  // namespace

Client::Client() {
  ensure_curl_ready();
  handle_ = curl_easy_init();
}

Client::Client(Client&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Client& Client::operator=(Client&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Client::~Client() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

std::expected<Response, RequestError> Client::send(const Request& request) {
  if (handle_ == nullptr) return std::unexpected(RequestError{"the HTTPS client could not be created"});
  if (auto checked = check_url(request.url); !checked) return std::unexpected(checked.error());

  HeaderList headers;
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
  const bool added = headers.add(request.json_body ? "Content-Type: application/json" : "Content-Type:") &&
                     headers.add("Expect:");
  if (!added) return std::unexpected(RequestError{"out of memory"});

  curl_easy_reset(handle_);  // keeps the open connection for the next request
  std::string body;
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle_, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(request_timeout).count()));
  curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
  // OpenSSL's own default paths honour SSL_CERT_FILE, but curl sets its
  // compiled-in bundle instead; without this the web requests would trust
  // other roots than the game link does.
  if (const char* file = std::getenv(X509_get_default_cert_file_env()); file != nullptr && *file != '\0') {
    curl_easy_setopt(handle_, CURLOPT_CAINFO, file);
  }
  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_text);
  if (request.method == Method::Post) {
    const std::string_view payload = request.json_body ? std::string_view(*request.json_body) : "";
    curl_easy_setopt(handle_, CURLOPT_POST, 1L);
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, payload.data());
  } else {
    curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode rc = curl_easy_perform(handle_);
  long status = 0;
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
  // The buffers above die with this call: curl must not keep pointers to them.
  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, nullptr);

  if (rc != CURLE_OK) {
    std::string message = error_text[0] != '\0' ? error_text : curl_easy_strerror(rc);
    // A status line means the answer began and its body was what failed.
    if (status != 0) return Response{status, std::unexpected(BodyError{std::move(message)})};
    return std::unexpected(RequestError{std::move(message)});
  }
  return Response{status, std::move(body)};
}

std::string site_base(std::string_view site_url) {
  while (site_url.ends_with('/')) site_url.remove_suffix(1);
  return std::string(site_url);
}

std::string status_text(long status) {
  static constexpr std::pair<long, std::string_view> reasons[] = {
      {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"},
      {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non Authoritative Information"},
      {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
      {208, "Already Reported"}, {226, "IM Used"},
      {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
      {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
      {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
      {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"},
      {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"}, {418, "I'm a teapot"}, {421, "Misdirected Request"},
      {422, "Unprocessable Entity"}, {423, "Locked"}, {424, "Failed Dependency"}, {426, "Upgrade Required"},
      {428, "Precondition Required"}, {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
      {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"}, {508, "Loop Detected"},
      {510, "Not Extended"}, {511, "Network Authentication Required"},
  };
  for (const auto& [code, reason] : reasons) {
    if (code == status) return fmt::format("{} {}", code, reason);
  }
  return fmt::format("{}", status);
}

}  // namespace network::https

auto fmt::formatter<network::https::Header>::format(const network::https::Header& header,
                                                  fmt::format_context& ctx) const -> fmt::format_context::iterator {
  if (header.sensitive) return fmt::format_to(ctx.out(), "{}: Sensitive", header.name);
  return fmt::format_to(ctx.out(), "{}: {}", header.name, network::debug_quoted(header.value));
}
